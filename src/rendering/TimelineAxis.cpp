/*
 * Maps kept time to points on the timeline's drawn width and back to durations, and builds the
 * slice hit test, the smallest zoom bar and the zoom caption on that footing. Positions pass
 * through output time first, so slice speeds count, and are then scaled by width over output
 * duration. The guards are written as !(x > 0), which turns away NaN as well as zero and negative
 * sizes. Nothing is cached: each result depends only on the arguments and the axis's fields.
 */
#include "rendering/TimelineAxis.h"

#include "rendering/TimeAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavren {
namespace {

constexpr double edgeZoneLimit = 16;
constexpr double minimumZoomBarWidth = 80;
constexpr double shortestNewZoomFrame = 0.5;

// A whole number of any size, without going through an integer type.
std::string wholeNumberText(double value)
{
    // The largest double prints as 309 digits, so 400 characters hold any finite value with its
    // sign and terminator.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

} // namespace

std::optional<double> TimelineAxis::positionForKeptTime(double keptTime) const
{
    if (!(outputDuration > 0)) {
        return std::nullopt;
    }
    return width * outputTimeForKeptTime(segments, keptTime) / outputDuration;
}

double TimelineAxis::sourceDuration(double distance, SegmentSpeed speed) const
{
    if (!(width > 0)) {
        return 0;
    }
    // Points become output seconds, and the speed turns those into content seconds: 50 of 500
    // points on a 60 s axis are 6 s of output, or 12 s of content at a multiplier of 2.
    return distance / width * outputDuration * static_cast<double>(speedMultiplier(speed));
}

SegmentHit segmentEdgeHitTest(const std::vector<HorizontalExtent>& extents, double x)
{
    for (std::size_t i = 0; i < extents.size(); ++i) {
        const HorizontalExtent& extent = extents[i];
        // Both ends count as inside and the first match wins, so a point on the border of two
        // touching slices belongs to the earlier one.
        if (!(extent.left <= x && x <= extent.right)) {
            continue;
        }
        // A 40-point slice gets 10-point zones and a 200-point slice 16-point ones; the quarter
        // leaves half of a narrow slice as body.
        const double zone = std::min((extent.right - extent.left) * 0.25, edgeZoneLimit);
        if (x - extent.left <= zone) {
            return {i, SegmentHitZone::startEdge};
        }
        if (extent.right - x <= zone) {
            return {i, SegmentHitZone::endEdge};
        }
        return {i, SegmentHitZone::body};
    }
    return {};
}

std::optional<double> minimumZoomBarDuration(const std::vector<VideoSegment>& slices, double start, double available,
                                             double width, double outputDuration)
{
    if (!(outputDuration > 0)) {
        return std::nullopt;
    }
    auto position = [&](double keptTime) { return outputTimeForKeptTime(slices, keptTime) / outputDuration * width; };
    const double x0 = position(start);
    const double fraction = width > 0 ? std::clamp((x0 + minimumZoomBarWidth) / width, 0.0, 1.0) : 0.0;
    // The bar's end is found in points and converted back, because 80 points cover more kept time
    // in a fast slice than in a slow one.
    const double targetKeptTime = keptTimeForOutputTime(slices, fraction * outputDuration);
    // A hair of tolerance so that exactly 80 points of room still counts.
    if (position(start + available) - x0 < minimumZoomBarWidth - 0.01) {
        return std::nullopt;
    }
    const double duration = std::max(targetKeptTime - start, shortestNewZoomFrame);
    // The tolerance means the returned duration can exceed the available time by up to a
    // millisecond.
    if (available >= duration - 0.001) {
        return duration;
    }
    return std::nullopt;
}

std::string timelineZoomLabel(std::optional<double> visibleSeconds)
{
    // An unbounded span is the whole recording as well.
    if (!visibleSeconds || !std::isfinite(*visibleSeconds)) {
        return "Whole recording visible";
    }
    const double seconds = *visibleSeconds;
    // 59.5 would round to 60, so from there on the caption counts in minutes.
    if (seconds < 59.5) {
        return wholeNumberText(std::round(seconds)) + " seconds visible";
    }
    // Rounds to tenths of a minute: 100 s gives round(16.67) / 10 = 1.7, and 59.5 s gives
    // round(9.92) / 10 = 1, the singular case.
    const double minutes = std::round(seconds / 6) / 10;
    if (minutes == 1) {
        return "1 minute visible";
    }
    if (minutes != std::trunc(minutes)) {
        char text[400];
        std::snprintf(text, sizeof text, "%.1f", minutes);
        return std::string(text) + " minutes visible";
    }
    return wholeNumberText(minutes) + " minutes visible";
}

} // namespace tavren
