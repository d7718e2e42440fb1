#include "rendering/FaceTrack.h"

#include <algorithm>
#include <iterator>

namespace tavren {

QPointF FaceTrack::point(double t) const
{
    const auto later = std::upper_bound(times.begin(), times.end(), t);
    if (later == times.begin()) {
        return points.front();
    }
    if (later == times.end()) {
        return points.back();
    }
    const auto i = static_cast<std::size_t>(std::distance(times.begin(), later));
    const double span = times[i] - times[i - 1];
    const double u = span > 0 ? (t - times[i - 1]) / span : 0.0;
    return points[i - 1] + (points[i] - points[i - 1]) * u;
}

bool operator==(const FaceTrack& a, const FaceTrack& b)
{
    auto samePoint = [](const QPointF& p, const QPointF& q) { return p.x() == q.x() && p.y() == q.y(); };
    return a.times == b.times && std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(), samePoint);
}

} // namespace tavren
