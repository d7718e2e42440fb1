/*
 * Converts between content, kept and output time and carries zoom frames over from one set of
 * slices to another. Slices are first reduced to played ones, without overlaps, and these merge
 * into kept ranges; the conversions run over either form. The plain functions walk their lists,
 * while KeptAxis answers the same questions by binary search over running lengths. Zoom retiming
 * goes from old kept time to content time and on to new kept time, because content time is what
 * both sets of slices share.
 */
#include "rendering/TimeAxes.h"

#include "models/PauseTimeline.h"

#include <cmath>
#include <limits>

namespace tavren {
namespace {

double multiplier(const VideoSegment& slice) { return static_cast<double>(speedMultiplier(slice.speed)); }

} // namespace

std::vector<VideoSegment> playedSlices(const std::vector<VideoSegment>& slices)
{
    std::vector<VideoSegment> played;
    for (const VideoSegment& slice : sortByStartTime(slices)) {
        // The end of the last played slice is also the furthest one so far, because a slice is
        // added only if it ends beyond it. The same rule stands in SliceTimeline's constructor,
        // and the two must stay alike.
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
        // Played slices never overlap, so this condition holds only when one starts exactly where
        // the last range ends.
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
        // The strict comparison sends a boundary to the later range: with ranges 0–4 and 6–10,
        // kept time 4 gives content time 6. The clamp below holds negative times at the range's
        // start.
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
        // With ranges 0–4 and 6–10, content time 5 lies in the cut and gives 4, while 7 gives 4 +
        // 1 = 5.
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

// Ranges 0–4 and 6–10 give running lengths 4 and 8. They ascend, as the binary search in
// rangeEndingAfter needs.
KeptAxis::KeptAxis(std::vector<TimeRange> ranges) : ranges_(std::move(ranges))
{
    double before = 0;
    before_.reserve(ranges_.size());
    for (const TimeRange& range : ranges_) {
        before += range.duration();
        before_.push_back(before);
    }
}

double KeptAxis::contentTime(double keptTime) const
{
    if (ranges_.empty()) {
        return keptTime;
    }
    const std::size_t index = rangeEndingAfter(keptTime);
    if (index == ranges_.size()) {
        return ranges_.back().end;
    }
    // Only a negative kept time makes the difference negative, and that lands on the first range's
    // start.
    return ranges_[index].start + std::max(keptTime - before(index), 0.0);
}

std::size_t KeptAxis::rangeEndingAfter(double keptTime) const
{
    // upper_bound skips an end equal to the time, matching the strict comparison in
    // sourceTimeForKeptTime.
    return static_cast<std::size_t>(std::upper_bound(before_.begin(), before_.end(), keptTime) - before_.begin());
}

double KeptAxis::keptTime(double contentTime) const
{
    if (ranges_.empty()) {
        return contentTime;
    }
    // NaN fails each comparison, so the search would stop at the first range and return NaN. The
    // walk in keptTimeForSourceTime passes over the ranges and returns their whole length; this
    // keeps the two equal.
    if (std::isnan(contentTime)) {
        return length();
    }
    // The first range that ends at or after the time; the time lies in it or before it.
    const auto reaching = std::lower_bound(ranges_.begin(), ranges_.end(), contentTime,
                                           [](const TimeRange& range, double t) { return range.end < t; });
    if (reaching == ranges_.end()) {
        return length();
    }
    const double kept = before(static_cast<std::size_t>(reaching - ranges_.begin()));
    return reaching->start > contentTime ? kept : kept + (contentTime - reaching->start);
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
    // played_ can be empty although there were slices, when none has content; the answer is then 0
    // rather than the input.
    return hasSlices_ ? outputTimeOfPlayed(played_, keptTime) : keptTime;
}

// Uses up the kept time slice by slice, dividing each piece by its speed. With 0–4 at double speed
// and 6–10 at normal speed, kept time 5 gives 4 / 2 + 1 = 3. Past the last slice the result stays
// at the full output length.
double outputTimeOfPlayed(const std::vector<VideoSegment>& played, double keptTime)
{
    double remaining = keptTime;
    double output = 0;
    for (const VideoSegment& slice : played) {
        // The negated test also stops at once for NaN, giving 0.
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
    return slices.empty() ? std::max(outputTime, 0.0) : keptTimeOfPlayed(playedSlices(slices), outputTime);
}

// The inverse walk: for the same two slices, output time 3 uses 2 s on the first, leaving 1 s in
// the second, so 4 + 1 = 5. Times past the end give the whole kept length.
double keptTimeOfPlayed(const std::vector<VideoSegment>& played, double outputTime)
{
    double remaining = std::max(outputTime, 0.0);
    double kept = 0;
    for (const VideoSegment& slice : played) {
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
    return retimedZoomKeyframes(frames, keptSourceRanges(oldSlices), keptSourceRanges(newSlices));
}

std::vector<ZoomKeyframe> retimedZoomKeyframes(const std::vector<ZoomKeyframe>& frames,
                                               const std::vector<TimeRange>& oldRanges,
                                               const std::vector<TimeRange>& newRanges)
{
    // A change of speed alone leaves the ranges equal and ends here, with the frames untouched
    // however short they are.
    if (oldRanges == newRanges) {
        return frames;
    }
    const KeptAxis oldAxis(oldRanges);
    const KeptAxis newAxis(newRanges);
    constexpr double shortestFrame = 0.1;
    std::vector<ZoomKeyframe> result;
    for (const ZoomKeyframe& frame : frames) {
        // The frame's content, piece by piece through the old ranges it covers, located in
        // the new ones it meets. The ranges are found by halving: a project may have a
        // hundred thousand of them.
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        // The first old range whose kept end lies past the frame's start.
        std::size_t i = oldAxis.rangeEndingAfter(frame.startTime);
        // Stops at the first old range that begins, in kept time, at or after the frame's end.
        for (; i < oldRanges.size() && oldAxis.before(i) < frame.endTime; ++i) {
            const TimeRange& old = oldRanges[i];
            const double before = oldAxis.before(i);
            // The frame may begin before this range or end after it, so both ends are clamped to
            // the range. For an old range 0–10, a frame at 2–6 covers content 2–6.
            const double pieceStart = old.start + std::max(frame.startTime - before, 0.0);
            const double pieceEnd = old.start + std::min(frame.endTime - before, old.duration());
            // Starts at the first new range ending after the piece begins; earlier ones cannot
            // overlap it.
            auto kept = std::upper_bound(newRanges.begin(), newRanges.end(), pieceStart,
                                         [](double t, const TimeRange& range) { return t < range.end; });
            for (; kept != newRanges.end() && kept->start < pieceEnd; ++kept) {
                const double overlapStart = std::max(kept->start, pieceStart);
                const double overlapEnd = std::min(kept->end, pieceEnd);
                if (overlapEnd > overlapStart) {
                    // The frame spans from the first surviving moment to the last. If new ranges
                    // 0–3 and 5–10 replace 0–10, content 2–6 survives as 2–3 and 5–6, and the
                    // frame moves to kept time 2–4.
                    lo = std::min(lo, newAxis.keptTime(overlapStart));
                    hi = std::max(hi, newAxis.keptTime(overlapEnd));
                }
            }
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
    // The negated test treats a NaN amount like none.
    if (!(amount > 0) || ranges.empty()) {
        return std::numeric_limits<double>::infinity();
    }
    // An amount longer than the kept content gives the start of the first range. With ranges 0–4
    // and 6–10, an amount of 3 gives kept time 5 and content time 7, to which the pauses are then
    // added back.
    const double keptTime = std::max(keptLength(ranges) - amount, 0.0);
    return PauseTimeline{pauses}.recordingTime(sourceTimeForKeptTime(ranges, keptTime));
}

} // namespace tavren
