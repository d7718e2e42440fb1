#pragma once
// One stretch of recorded media that the export plays: a span of recording time, where
// it starts on the output axis, how fast it plays and how loud its microphone is.
// The audio merger stitches these together in order.

namespace tavren {

struct ExportSourceRange {
    double sourceStart = 0; // recording seconds
    double sourceEnd = 0;
    double outputStart = 0; // output seconds
    float speed = 1;        // the slice's multiplier, as the slice stores it
    float microphoneVolume = 1; // 0 for a muted slice

    bool operator==(const ExportSourceRange&) const = default;
};

} // namespace tavren
