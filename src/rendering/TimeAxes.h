#pragma once
// The clocks of an edited recording and the conversions between them:
//   recording time  seconds since the recording started (media files, pointer log)
//   content time    recording time without the paused spans (slice bounds)
//   kept time       content time without the cut-out spans, at normal speed (zoom frames)
//   output time     kept time with every slice's speed applied (the finished video)
// Recording and content time are converted by PauseTimeline. Every function here is pure
// and walks its own copy of the slices sorted by start, so callers may pass them in any
// order; the lists are short, so nothing is indexed.

#include "models/PausePeriod.h"
#include "models/TimeRange.h"
#include "models/VideoSegment.h"
#include "models/ZoomKeyframe.h"

#include <algorithm>
#include <vector>

namespace tavren {

// Ascending by startTime; items with equal starts keep their order.
template <typename Item>
std::vector<Item> sortByStartTime(std::vector<Item> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.startTime < b.startTime; });
    return items;
}

// The content spans that the slices keep, sorted, neither overlapping nor touching.
// Empty and reversed slices keep nothing; overlapping or touching slices merge.
std::vector<TimeRange> keptSourceRanges(const std::vector<VideoSegment>& slices);
// The slices as they play, sorted by start: a slice that overlaps the ones before it
// starts where their content ends, so each moment of content plays once, at the speed of
// the earliest-starting slice that holds it; slices left without content are dropped.
// Edge drags may leave slices overlapping; the kept ranges, the output clock, the
// durations shown and the export all go through this one rule so they agree.
std::vector<VideoSegment> playedSlices(const std::vector<VideoSegment>& slices);
double keptLength(const std::vector<TimeRange>& ranges);

// The kept ranges with their running lengths, for conversions by halving rather than by
// walking the ranges: the same answers as the two functions below.
class KeptAxis {
public:
    KeptAxis() = default;
    // Ranges as keptSourceRanges gives them: sorted, neither overlapping nor touching.
    explicit KeptAxis(std::vector<TimeRange> ranges);
    const std::vector<TimeRange>& ranges() const { return ranges_; }
    // keptLength of the ranges.
    double length() const { return before_.empty() ? 0 : before_.back(); }
    // The kept length before range i.
    double before(std::size_t i) const { return i == 0 ? 0 : before_[i - 1]; }
    // The index of the first range whose kept end lies past the kept time; the number of
    // ranges when none does.
    std::size_t rangeEndingAfter(double keptTime) const;
    double contentTime(double keptTime) const;
    double keptTime(double contentTime) const;

private:
    std::vector<TimeRange> ranges_;
    std::vector<double> before_; // kept length up to the end of each range
};

// A kept time on the boundary between two ranges maps to the start of the later one;
// times before the first range or past the kept length stay on the first range's start
// or the last range's end. Without ranges the time is returned unchanged.
double sourceTimeForKeptTime(const std::vector<TimeRange>& ranges, double keptTime);
// A content time inside a cut maps to where the next range begins in kept time.
double keptTimeForSourceTime(const std::vector<TimeRange>& ranges, double contentTime);

// Without slices both return their input (the second no earlier than 0).
double outputTimeForKeptTime(const std::vector<VideoSegment>& slices, double keptTime);
// outputTimeForKeptTime for many times over the same slices, which it sorts once.
class OutputClock {
public:
    explicit OutputClock(const std::vector<VideoSegment>& slices);
    double outputTime(double keptTime) const;

private:
    bool hasSlices_;
    std::vector<VideoSegment> played_;
};
double keptTimeForOutputTime(const std::vector<VideoSegment>& slices, double outputTime);
// The two above for a list that has slices, from what playedSlices makes of it.
double outputTimeOfPlayed(const std::vector<VideoSegment>& played, double keptTime);
double keptTimeOfPlayed(const std::vector<VideoSegment>& played, double outputTime);

// Moves the zoom frames so that they cover the same content after the slices changed,
// in their list order; a frame left covering less than 0.1 s is dropped.
std::vector<ZoomKeyframe> retimedZoomKeyframes(const std::vector<ZoomKeyframe>& frames,
                                               const std::vector<VideoSegment>& oldSlices,
                                               const std::vector<VideoSegment>& newSlices);
// The same from the kept ranges of the old and the new slices.
std::vector<ZoomKeyframe> retimedZoomKeyframes(const std::vector<ZoomKeyframe>& frames,
                                               const std::vector<TimeRange>& oldRanges,
                                               const std::vector<TimeRange>& newRanges);

// The recording time `amount` kept seconds before the end of the kept content, where the
// pointer stops moving; plus infinity when it never stops (no amount or nothing kept).
// The pauses are in ascending order.
double recordingTimeBeforeKeptEnd(const std::vector<VideoSegment>& slices, const std::vector<PausePeriod>& pauses,
                                  double amount);

} // namespace tavren
