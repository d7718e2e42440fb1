#include "models/VideoSegment.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tavren {
namespace {

// Narrowing a double outside the single-precision range is undefined behaviour, and an
// infinite volume could never be written back, so such numbers are refused on reading.
float toFloat(const Json& value, std::string_view key)
{
    const double wide = json::toDouble(value, key);
    if (std::fabs(wide) > std::numeric_limits<float>::max()) {
        throw FormatError("\"" + std::string(key) + "\" is too large");
    }
    return static_cast<float>(wide);
}

// Writes the shortest decimal that narrows back to `value` ("1.2", not "1.2000000476837158").
Json floatToJson(float value)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    double wide = value;
    std::from_chars(digits, end, wide);
    return wide;
}

SegmentSpeed toSpeed(const Json& value)
{
    const float multiplier = toFloat(value, "speed");
    if (auto speed = segmentSpeedForMultiplier(multiplier)) {
        return *speed;
    }
    throw FormatError("\"speed\" has an unknown value " + value.dump());
}

} // namespace

std::string VideoSegment::durationLabel() const
{
    const double seconds = (endTime - startTime) / static_cast<double>(speedMultiplier(speed));
    char text[64];
    if (seconds < 0.95) {
        std::snprintf(text, sizeof text, "%.1fs", seconds);
        return text;
    }
    // Kept in floating point: a huge slice must not overflow an integer conversion.
    const double whole = std::round(seconds);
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
    const std::string idText = json::requireString(value, "id");
    const auto id = Uuid::parse(idText);
    if (!id) {
        throw FormatError("\"id\" is not a valid UUID: \"" + idText + "\"");
    }
    segment.id = *id;
    segment.startTime = json::requireDouble(value, "startTime");
    segment.endTime = json::requireDouble(value, "endTime");
    if (const Json* speed = json::optional(value, "speed")) {
        segment.speed = toSpeed(*speed);
    }
    segment.hideCursor = json::optionalBool(value, "hideCursor").value_or(false);
    if (const Json* volume = json::optional(value, "microphoneVolume")) {
        segment.microphoneVolume = toFloat(*volume, "microphoneVolume");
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
        {"microphoneVolume", floatToJson(microphoneVolume)},
        {"speed", floatToJson(speedMultiplier(speed))},
        {"startTime", startTime},
    };
}

} // namespace tavren
