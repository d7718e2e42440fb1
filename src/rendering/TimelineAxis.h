#pragma once
// The horizontal axis of the timeline: output time laid out over the drawn width, and
// the small rules the timeline's views build on it.

#include "models/VideoSegment.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct TimelineAxis {
    std::vector<VideoSegment> segments;
    double width = 0; // points
    double outputDuration = 0;

    // Where a kept time lies on the axis; none while the axis has no output length.
    std::optional<double> positionForKeptTime(double keptTime) const;
    // The content seconds that a horizontal distance covers inside a slice of this speed.
    double sourceDuration(double distance, SegmentSpeed speed) const;

    bool operator==(const TimelineAxis&) const = default;
};

struct HorizontalExtent {
    double left = 0;
    double right = 0;
};

enum class SegmentHitZone { none, startEdge, endEdge, body };

struct SegmentHit {
    std::size_t index = 0;
    SegmentHitZone zone = SegmentHitZone::none;

    bool operator==(const SegmentHit&) const = default;
};

// Which slice lies under x (extents in timeline order) and whether x is on one of its
// edges: a quarter of the slice's width, at most 16 points; the start edge wins ties.
SegmentHit segmentEdgeHitTest(const std::vector<HorizontalExtent>& extents, double x);

// The kept duration that makes a new zoom frame starting at `start` at least 80 points
// wide (and at least 0.5 s long); none when the `available` kept time cannot hold it.
std::optional<double> minimumZoomBarDuration(const std::vector<VideoSegment>& slices, double start, double available,
                                             double width, double outputDuration);

// The caption of the timeline's zoom control for the seconds it shows, or for the whole
// recording when there is no value.
std::string timelineZoomLabel(std::optional<double> visibleSeconds);

} // namespace tavren
