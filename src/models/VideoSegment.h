#pragma once
// One slice of the edited timeline: a span of content time played at its own speed,
// with its own microphone gain and mute, optionally with the pointer hidden.
// Spans that no slice covers are cut out of the result.

#include "models/SegmentSpeed.h"
#include "platform/JsonReader.h"
#include "platform/StrictJson.h"
#include "platform/Uuid.h"

#include <string>

namespace tavren {

struct VideoSegment {
    Uuid id;
    double startTime = 0.0; // content time, seconds
    double endTime = 0.0;
    SegmentSpeed speed = SegmentSpeed::x1;
    bool hideCursor = false;
    float microphoneVolume = 1.0F; // 1.0 leaves the microphone unchanged
    bool microphoneMuted = false;

    // How long the slice lasts in the output, cut as the editor's clocks cut the total:
    // tenths below a second ("0.9s"), else whole seconds ("59s") and from a minute on "1m 0s".
    std::string durationLabel() const;

    // Throws FormatError; times are taken as they stand, without order or range checks.
    static VideoSegment fromJson(const Json& value);
    // The same, straight from the text: the slice that starts where `reader` stands.
    static VideoSegment read(JsonReader& reader);
    Json toJson() const;

    bool operator==(const VideoSegment&) const = default;
};

} // namespace tavren
