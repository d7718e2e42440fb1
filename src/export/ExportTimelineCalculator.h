#pragma once
// Lays the edited timeline out on the export's frame axis. Slices (content time, paused
// spans already removed) are placed back to back on the output axis, each lasting its
// length divided by its speed; cut-out time between slices is simply not placed.
//
//   recording time  the media files' clock, pauses included
//   content time    recording time without the paused spans (slice bounds)
//   display time    content time without the cuts, at normal speed (zoom frames, smoothers)
//   output time     display time with each slice's speed applied; frame = output time × rate
//
// Built once per export and read once per frame; a plain value without input or output.
// Slices are expected not to overlap and to end no earlier than they start.

#include "models/PauseTimeline.h"
#include "models/VideoSegment.h"
#include "export/ExportSourceRange.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavren {

struct ExportTimelineCalculator {
    struct Placement {
        VideoSegment segment;
        double displayStart = 0;    // display seconds before the slice
        double outputStart = 0;     // output seconds before the slice
        std::int64_t firstFrame = 0;
        std::int64_t endFrame = 0;  // exclusive; equal to firstFrame when the slice shows no frame

        bool operator==(const Placement&) const = default;
    };

    struct SourceTime {
        MediaTime mediaTime;        // the recording time on timescale 600, for frame reads
        double recordingTime = 0;   // pointer, click, key and face lookups
        double displayTime = 0;     // zoom frames and the smoothers' clocks
        bool hideCursor = false;

        bool operator==(const SourceTime&) const = default;
    };

    struct ClickInterval {
        double start = 0;
        double length = 0;

        bool operator==(const ClickInterval&) const = default;
    };

    ExportTimelineCalculator(const std::vector<VideoSegment>& slices, PauseTimeline pauses, int frameRate);

    std::vector<Placement> placements; // ascending slice start
    PauseTimeline pauses;
    int frameRate = 30;
    std::int64_t totalFrames = 1;      // at least 1
    std::vector<ExportSourceRange> sourceRanges; // output order

    // What output frame `frame` shows; none when no slice shows it (before 0, at or past
    // the end, or a slice too short to get a frame).
    std::optional<SourceTime> sourceTime(std::int64_t frame) const;

    // Each click sound plays from its time for `longestLength`, cut short where the next
    // click starts; times at or past `endTime` are dropped. Ascending by start; of clicks
    // at the same instant only the last one sounds.
    static std::vector<ClickInterval> clickIntervals(std::vector<double> times, double longestLength,
                                                     double endTime);
};

} // namespace tavren
