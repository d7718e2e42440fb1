#pragma once
// What a point of the timeline content hits. The slice and zoom-frame cases carry the id
// of the item; the zoom lane in slice mode carries the zoom frame under the point, if any.

#include "platform/Uuid.h"

#include <optional>

namespace tavren {

struct TimelineHitTarget {
    enum class Kind {
        segmentBody,
        segmentStartHandle,
        segmentEndHandle,
        zoomFrameBody,
        zoomFrameStartHandle,
        zoomFrameEndHandle,
        sliceZoom,
        none,
        ruler,
        trimStartHandle,
        trimEndHandle,
        zoomEmptySpace,
        sliceMode,
    };

    Kind kind = Kind::none;
    // Set for the slice and zoom-frame cases, optional for sliceZoom, unset otherwise.
    std::optional<Uuid> id;

    bool is(Kind k, const Uuid& item) const { return kind == k && id == item; }
    bool isSegmentEdge() const { return kind == Kind::segmentStartHandle || kind == Kind::segmentEndHandle; }
    bool isTrimEdge() const { return kind == Kind::trimStartHandle || kind == Kind::trimEndHandle; }
    bool isZoomFrame() const
    {
        return kind == Kind::zoomFrameBody || kind == Kind::zoomFrameStartHandle || kind == Kind::zoomFrameEndHandle;
    }

    bool operator==(const TimelineHitTarget&) const = default;
};

} // namespace tavren
