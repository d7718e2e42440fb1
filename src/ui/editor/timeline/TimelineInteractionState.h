#pragma once
// What the pointer is doing over the timeline: what it hovers, what it drags and where the
// drag began, and the two times of hover scrubbing. Only the timeline reads and writes it.

#include "ui/editor/timeline/TimelineHitTarget.h"

#include <optional>

namespace tavren {

struct TimelinePoint {
    double x = 0;
    double y = 0;
    bool operator==(const TimelinePoint&) const = default;
};

struct TimelineInteractionState {
    TimelineHitTarget hoveredTarget;
    // Taken from the drag's start location.
    TimelineHitTarget draggedTarget;
    bool isDragging = false;
    double dragStartX = 0;
    // The dragged slice's (content seconds) or zoom frame's (kept seconds) range when the
    // drag began.
    double dragStartTime = 0;
    double dragStartEndTime = 0;
    double dragStartDisplayDuration = 0;
    double dragStartOutputDuration = 0;
    // The kept time the preview returns to when hovering ends.
    double anchorTime = 0;
    std::optional<double> hoverTime;
    bool isHovering = false;
    std::optional<TimelinePoint> hoverLocation;

    // An edge of a slice (or a trim edge) is being dragged: the axis keeps the output
    // duration it had when the drag began.
    bool isDraggingHandle() const
    {
        return isDragging && (draggedTarget.isSegmentEdge() || draggedTarget.isTrimEdge());
    }

    bool operator==(const TimelineInteractionState&) const = default;
};

} // namespace tavren
