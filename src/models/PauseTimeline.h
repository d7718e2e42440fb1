#pragma once
// Turns the paused spans of a recording into the pieces of recording time that are kept.
// Content time is recording time with every paused span removed.

#include "models/PausePeriod.h"
#include "models/TimeRange.h"

#include <vector>

namespace tavren {

struct PauseTimeline {
    // Ascending by pauseTime, not overlapping (overlaps do no harm to activeRanges).
    std::vector<PausePeriod> pauses;

    struct RecordingRanges {
        std::vector<TimeRange> ranges;
        double end = 0; // recording time reached at the end of the content span
    };

    // The pieces of [0, t) outside every pause, in time order; no piece is empty.
    std::vector<TimeRange> activeRanges(double t) const;
    // The recording-time pieces that hold the content span [contentStart, contentEnd).
    RecordingRanges recordingRanges(double contentStart, double contentEnd) const;

    // A content time on the very start of a pause maps to its end.
    double recordingTime(double contentTime) const;
    // Recording time less the paused time before it; a time inside a pause maps to where
    // that pause began.
    double contentTime(double recordingTime) const;
};

} // namespace tavren
