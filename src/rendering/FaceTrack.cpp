#include "rendering/FaceTrack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavren {

namespace {

// The last face seen stays in place this long after it was last found.
constexpr double faceHoldSeconds = 2.0;
// Movements this small (or smaller) leave the output where it was.
constexpr double deadBand = 0.05;
constexpr double averagingHalfWindow = 0.75;
const QPointF noFacePosition(0.5, 0.5);

// Hold and dead band: one output per sample.
std::vector<QPointF> heldPoints(const std::vector<double>& times, const std::vector<std::optional<QPointF>>& raw)
{
    std::vector<QPointF> held;
    held.reserve(times.size());
    std::optional<QPointF> lastFace;
    double lastFaceTime = 0;
    for (std::size_t j = 0; j < times.size(); ++j) {
        if (raw[j]) {
            lastFace = raw[j];
            lastFaceTime = times[j];
        }
        const QPointF candidate =
            lastFace && times[j] - lastFaceTime <= faceHoldSeconds ? *lastFace : noFacePosition;
        if (held.empty()) {
            held.push_back(candidate);
            continue;
        }
        const QPointF previous = held.back();
        const QPointF step = candidate - previous;
        held.push_back(std::hypot(step.x(), step.y()) > deadBand ? candidate : previous);
    }
    return held;
}

// The mean of every held point within ±0.75 s of each sample, as one pass of a sliding
// window over the ascending times.
std::vector<QPointF> averaged(const std::vector<double>& times, const std::vector<QPointF>& held)
{
    std::vector<QPointF> means;
    means.reserve(times.size());
    std::size_t first = 0; // the window is [first, end)
    std::size_t end = 0;
    QPointF sum;
    for (std::size_t k = 0; k < times.size(); ++k) {
        while (end < times.size() && times[end] <= times[k] + averagingHalfWindow) {
            sum += held[end++];
        }
        while (times[first] < times[k] - averagingHalfWindow) {
            sum -= held[first++];
        }
        means.push_back(sum / static_cast<double>(end - first));
    }
    return means;
}

} // namespace

std::optional<FaceTrack> FaceTrack::smoothed(const std::vector<double>& times,
                                             const std::vector<std::optional<QPointF>>& raw)
{
    if (times.size() != raw.size() || std::none_of(raw.begin(), raw.end(), [](const auto& p) { return p.has_value(); })) {
        return std::nullopt;
    }
    return FaceTrack{times, averaged(times, heldPoints(times, raw))};
}

QPointF FaceTrack::point(double t) const
{
    const auto after = std::find_if(times.begin(), times.end(), [t](double time) { return t <= time; });
    if (after == times.end()) {
        return points.back();
    }
    const auto i = static_cast<std::size_t>(after - times.begin());
    if (i == 0) {
        return points.front();
    }
    const double u = (t - times[i - 1]) / (times[i] - times[i - 1]);
    return points[i - 1] + u * (points[i] - points[i - 1]);
}

bool operator==(const FaceTrack& a, const FaceTrack& b)
{
    const auto samePoint = [](QPointF p, QPointF q) { return p.x() == q.x() && p.y() == q.y(); };
    return a.times == b.times
        && std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(), samePoint);
}

} // namespace tavren
