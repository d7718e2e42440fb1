#include "models/VideoSegment.h"

#include "platform/JsonMembers.h"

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

namespace {

VideoSegment readSlice(JsonMembers members)
{
    VideoSegment segment;
    bool hasId = false;
    bool hasStart = false;
    bool hasEnd = false;
    while (const std::optional<std::string_view> key = members.next()) {
        if (*key == "id") {
            segment.id = members.uuid("id");
            hasId = true;
        } else if (*key == "startTime") {
            segment.startTime = members.number("startTime");
            hasStart = true;
        } else if (*key == "endTime") {
            segment.endTime = members.number("endTime");
            hasEnd = true;
        } else if (*key == "speed") {
            // Missing and null alike leave the default.
            if (const Json speed = members.value(); !speed.is_null()) {
                segment.speed = toSpeed(speed);
            }
        } else if (*key == "hideCursor") {
            if (const Json hide = members.value(); !hide.is_null()) {
                segment.hideCursor = json::toBool(hide, "hideCursor");
            }
        } else if (*key == "microphoneVolume") {
            if (const Json volume = members.value(); !volume.is_null()) {
                segment.microphoneVolume = json::toFloat(volume, "microphoneVolume");
            }
        } else if (*key == "microphoneMuted") {
            if (const Json muted = members.value(); !muted.is_null()) {
                segment.microphoneMuted = json::toBool(muted, "microphoneMuted");
            }
        }
    }
    for (const auto& [present, key] : {std::pair{hasId, "id"}, {hasStart, "startTime"}, {hasEnd, "endTime"}}) {
        if (!present) {
            json::missingMember(key);
        }
    }
    return segment;
}

} // namespace

// A slice that is no object is refused as a document would be.
VideoSegment VideoSegment::fromJson(const Json& value) { return readSlice(JsonMembers(value, "the document")); }

VideoSegment VideoSegment::read(JsonReader& reader) { return readSlice(JsonMembers(reader, "the document")); }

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
