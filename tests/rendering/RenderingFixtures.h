#pragma once
// Small builders for the rendering tests: slices, zoom frames and pointer logs.

#include "models/CursorData.h"
#include "models/VideoSegment.h"
#include "models/ZoomKeyframe.h"

#include <vector>

namespace tavren::testing {

// The worked examples are exact in decimal, their doubles nearly so.
inline constexpr double tolerance = 1e-9;

inline VideoSegment slice(double start, double end, SegmentSpeed speed = SegmentSpeed::x1)
{
    VideoSegment segment;
    segment.id = Uuid::random();
    segment.startTime = start;
    segment.endTime = end;
    segment.speed = speed;
    return segment;
}

inline ZoomKeyframe zoomFrame(double start, double end, double level, bool disabled = false)
{
    ZoomKeyframe frame;
    frame.id = Uuid::random();
    frame.startTime = start;
    frame.endTime = end;
    frame.zoomLevel = level;
    frame.isDisabled = disabled;
    return frame;
}

inline CursorEvent pointerEvent(double time, double x, double y, CursorEventType type = CursorEventType::move)
{
    CursorEvent event;
    event.timestamp = time;
    event.eventType = type;
    event.relativeX = x;
    event.relativeY = y;
    event.globalX = x;
    event.globalY = y;
    return event;
}

inline CursorEvent click(double time, double x, double y)
{
    return pointerEvent(time, x, y, CursorEventType::leftClickDown);
}

// A log of a recorded area of the given size (points), at the origin of its display.
inline CursorData pointerLog(std::vector<CursorEvent> events, double width = 1000, double height = 800)
{
    return CursorData(CursorData::currentVersion, Date{700000000}, 0, 0, width, height, 2, 60, std::move(events));
}

} // namespace tavren::testing
