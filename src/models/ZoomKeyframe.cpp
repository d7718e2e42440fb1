#include "models/ZoomKeyframe.h"

#include <cmath>
#include <cstdio>

namespace tavren {

std::string ZoomKeyframe::zoomLabel() const
{
    // Truncated in floating point and printed without conversion to an integer type, so
    // a hand-edited huge or non-finite level gives a text rather than undefined behaviour.
    // Adding 0.0 turns the -0 of levels just below zero into 0.
    const double percent = std::trunc(zoomLevel * 100.0) + 0.0;
    char text[400];
    std::snprintf(text, sizeof text, "%.0f%%", percent);
    return text;
}

ZoomKeyframe ZoomKeyframe::fromJson(const Json& value)
{
    ZoomKeyframe frame;
    frame.id = json::requireUuid(value, "id");
    frame.startTime = json::requireDouble(value, "startTime");
    frame.endTime = json::requireDouble(value, "endTime");
    frame.zoomLevel = json::optionalDouble(value, "zoomLevel").value_or(frame.zoomLevel);
    frame.isDisabled = json::optionalBool(value, "isDisabled").value_or(frame.isDisabled);
    return frame;
}

Json ZoomKeyframe::toJson() const
{
    return Json{
        {"endTime", endTime},
        {"id", id.toString()},
        {"isDisabled", isDisabled},
        {"startTime", startTime},
        {"zoomLevel", zoomLevel},
    };
}

} // namespace tavren
