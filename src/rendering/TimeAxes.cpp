#include "rendering/TimeAxes.h"

#include "models/PauseTimeline.h"

#include <limits>

namespace tavren {
namespace {

double multiplier(const VideoSegment& slice) { return static_cast<double>(speedMultiplier(slice.speed)); }

} // namespace

std::vector<VideoSegment> playedSlices(const std::vector<VideoSegment>& slices)
{
    std::vector<VideoSegment> played;
    for (const VideoSegment& slice : sortByStartTime(slices)) {
        const double start = played.empty() ? slice.startTime : std::max(slice.startTime, played.back().endTime);
        if (slice.endTime > start) {
            played.push_back(slice);
            played.back().startTime = start;
        }
    }
    return played;
}

std::vector<TimeRange> keptSourceRanges(const std::vector<VideoSegment>& slices)
{
    std::vector<TimeRange> ranges;
    for (const VideoSegment& slice : playedSlices(slices)) {
        if (!ranges.empty() && ranges.back().end >= slice.startTime) {
            ranges.back().end = slice.endTime;
        } else {
            ranges.push_back({slice.startTime, slice.endTime});
        }
    }
    return ranges;
}

double keptLength(const std::vector<TimeRange>& ranges)
{
    double length = 0;
    for (const TimeRange& range : ranges) {
        length += range.duration();
    }
    return length;
}

double sourceTimeForKeptTime(const std::vector<TimeRange>& ranges, double keptTime)
{
    if (ranges.empty()) {
        return keptTime;
    }
    double before = 0;
    for (const TimeRange& range : ranges) {
        if (before + range.duration() > keptTime) {
            return range.start + std::max(keptTime - before, 0.0);
        }
        before += range.duration();
    }
    return ranges.back().end;
}

double keptTimeForSourceTime(const std::vector<TimeRange>& ranges, double contentTime)
{
    double before = 0;
    for (const TimeRange& range : ranges) {
        if (range.start > contentTime) {
            return before;
        }
        if (range.end >= contentTime) {
            return before + (contentTime - range.start);
        }
        before += range.duration();
    }
    return ranges.empty() ? contentTime : before;
}

double outputTimeForKeptTime(const std::vector<VideoSegment>& slices, double keptTime)
{
    return OutputClock(slices).outputTime(keptTime);
}

OutputClock::OutputClock(const std::vector<VideoSegment>& slices)
    : hasSlices_(!slices.empty()), played_(playedSlices(slices))
{
}

double OutputClock::outputTime(double keptTime) const
{
    if (!hasSlices_) {
        return keptTime;
    }
    double remaining = keptTime;
    double output = 0;
    for (const VideoSegment& slice : played_) {
        if (!(remaining > 0)) {
            break;
        }
        const double piece = std::min(slice.endTime - slice.startTime, remaining);
        remaining -= piece;
        output += piece / multiplier(slice);
    }
    return output;
}

double keptTimeForOutputTime(const std::vector<VideoSegment>& slices, double outputTime)
{
    double remaining = std::max(outputTime, 0.0);
    if (slices.empty()) {
        return remaining;
    }
    double kept = 0;
    for (const VideoSegment& slice : playedSlices(slices)) {
        const double length = slice.endTime - slice.startTime;
        if (length / multiplier(slice) >= remaining) {
            return kept + remaining * multiplier(slice);
        }
        kept += length;
        remaining -= length / multiplier(slice);
    }
    return kept;
}

std::vector<ZoomKeyframe> retimedZoomKeyframes(const std::vector<ZoomKeyframe>& frames,
                                               const std::vector<VideoSegment>& oldSlices,
                                               const std::vector<VideoSegment>& newSlices)
{
    const std::vector<TimeRange> oldRanges = keptSourceRanges(oldSlices);
    const std::vector<TimeRange> newRanges = keptSourceRanges(newSlices);
    if (oldRanges == newRanges) {
        return frames;
    }
    constexpr double shortestFrame = 0.1;
    std::vector<ZoomKeyframe> result;
    for (const ZoomKeyframe& frame : frames) {
        // The frame's content, piece by piece through the old ranges, located in the new ones.
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        double before = 0;
        for (const TimeRange& old : oldRanges) {
            const double pieceStart = old.start + std::max(frame.startTime - before, 0.0);
            const double pieceEnd = old.start + std::min(frame.endTime - before, old.duration());
            for (const TimeRange& kept : newRanges) {
                const double overlapStart = std::max(kept.start, pieceStart);
                const double overlapEnd = std::min(kept.end, pieceEnd);
                if (overlapEnd > overlapStart) {
                    lo = std::min(lo, keptTimeForSourceTime(newRanges, overlapStart));
                    hi = std::max(hi, keptTimeForSourceTime(newRanges, overlapEnd));
                }
            }
            before += old.duration();
        }
        if (hi - lo >= shortestFrame) {
            ZoomKeyframe moved = frame;
            moved.startTime = lo;
            moved.endTime = hi;
            result.push_back(moved);
        }
    }
    return result;
}

double recordingTimeBeforeKeptEnd(const std::vector<VideoSegment>& slices, const std::vector<PausePeriod>& pauses,
                                  double amount)
{
    const std::vector<TimeRange> ranges = keptSourceRanges(slices);
    if (!(amount > 0) || ranges.empty()) {
        return std::numeric_limits<double>::infinity();
    }
    const double keptTime = std::max(keptLength(ranges) - amount, 0.0);
    return PauseTimeline{pauses}.recordingTime(sourceTimeForKeptTime(ranges, keptTime));
}

} // namespace tavren
