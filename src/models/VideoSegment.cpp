#include "models/VideoSegment.h"

#include <cmath>
#include <cstdio>

namespace tavren {
namespace {

SegmentSpeed toSpeed(const Json& value)
{
    const float multiplier = json::toFloat(value, "speed");
    if (auto speed = segmentSpeedForMultiplier(multiplier)) {
        return *speed;
    }
    throw FormatError("\"speed\" has an unknown value " + value.dump());
}

} // namespace

std::string VideoSegment::durationLabel() const
{
    // Cut to whole seconds as the editor's clocks cut the total, so that slices never add
    // up to more than the whole; first rounded to the millisecond, as the single-precision
    // speeds leave 3.6 s at 1.2x a hair under 3 s.
    const double output = (endTime - startTime) / static_cast<double>(speedMultiplier(speed));
    const double seconds = std::abs(output) < 1e12 ? std::round(output * 1000) / 1000 : output;
    char text[64];
    if (seconds < 1.0) {
        std::snprintf(text, sizeof text, "%.1fs", std::trunc(seconds * 10) / 10);
        return text;
    }
    // Kept in floating point: a huge slice must not overflow an integer conversion.
    const double whole = std::trunc(seconds);
    if (whole < 60.0) {
        std::snprintf(text, sizeof text, "%.0fs", whole);
    } else {
        std::snprintf(text, sizeof text, "%.0fm %.0fs", std::floor(whole / 60.0), std::fmod(whole, 60.0));
    }
    return text;
}

VideoSegment VideoSegment::fromJson(const Json& value)
{
    VideoSegment segment;
    segment.id = json::requireUuid(value, "id");
    segment.startTime = json::requireDouble(value, "startTime");
    segment.endTime = json::requireDouble(value, "endTime");
    if (const Json* speed = json::optional(value, "speed")) {
        segment.speed = toSpeed(*speed);
    }
    segment.hideCursor = json::optionalBool(value, "hideCursor").value_or(false);
    if (const Json* volume = json::optional(value, "microphoneVolume")) {
        segment.microphoneVolume = json::toFloat(*volume, "microphoneVolume");
    }
    segment.microphoneMuted = json::optionalBool(value, "microphoneMuted").value_or(false);
    return segment;
}

Json VideoSegment::toJson() const
{
    return Json{
        {"endTime", endTime},
        {"hideCursor", hideCursor},
        {"id", id.toString()},
        {"microphoneMuted", microphoneMuted},
        {"microphoneVolume", json::floatNumber(microphoneVolume)},
        {"speed", json::floatNumber(speedMultiplier(speed))},
        {"startTime", startTime},
    };
}

} // namespace tavren
