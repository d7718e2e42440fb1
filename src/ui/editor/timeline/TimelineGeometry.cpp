/*
 * Turns slices and zoom frames into horizontal places by scaling output seconds to the content
 * width. Kept seconds are counted once even where slices overlap, then divided by slice speed to
 * give output seconds; the slice ranges come from that running sum, and the cuts and the drawn
 * bars are derived from those ranges. The waveform shares use the same kept lengths but ignore
 * speed, because the samples cover content at normal speed. Functions that take `sorted` rely on
 * the caller's order, while cutPositions sorts for itself. An output duration of zero is checked
 * before it is used as a divisor.
 */
#include "ui/editor/timeline/TimelineGeometry.h"

#include "rendering/TimeAxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavren {
namespace {

constexpr double sliceGap = 3;
constexpr double zoomBarNarrowing = 3;
constexpr double shortestZoomBar = 20;
constexpr double narrowestHighlight = 30;
constexpr double zoomBarInset = 1.5;

double multiplier(const VideoSegment& slice) { return static_cast<double>(speedMultiplier(slice.speed)); }

// The kept seconds each slice plays, in the given order: what the slices before it have
// not played already.
std::vector<double> playedLengths(const std::vector<VideoSegment>& sorted)
{
    // Slices 0 to 10 and 8 to 12 give lengths 10 and 2; a slice from 3 to 5 after the first would
    // give 0, since its seconds have already played.
    std::vector<double> lengths;
    // Minus infinity lets the first slice keep its own start, whatever that is.
    double playedUntil = -std::numeric_limits<double>::infinity();
    for (const VideoSegment& slice : sorted) {
        const double start = std::max(slice.startTime, playedUntil);
        lengths.push_back(std::max(slice.endTime - start, 0.0));
        // The maximum matters for a slice lying inside an earlier one: its smaller end must not
        // move the mark back and let content count twice.
        playedUntil = std::max(playedUntil, slice.endTime);
    }
    return lengths;
}

} // namespace

std::vector<HorizontalExtent> segmentDisplayRanges(const std::vector<VideoSegment>& sorted, double width,
                                                   double outputDuration)
{
    std::vector<HorizontalExtent> ranges;
    const std::vector<double> lengths = playedLengths(sorted);
    double before = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double output = lengths[i] / multiplier(sorted[i]);
        if (outputDuration > 0) {
            // One range's right end and the next one's left end come from the same sum, so
            // neighbours meet exactly. Lengths 10 and 2 at normal speed, over 12 output seconds
            // and 600 points, give 0 to 500 and 500 to 600.
            ranges.push_back({before / outputDuration * width, (before + output) / outputDuration * width});
        } else {
            // An empty range is still added, so that ranges[i] keeps belonging to sorted[i].
            ranges.push_back({0, 0});
        }
        before += output;
    }
    return ranges;
}

std::vector<double> cutPositions(const std::vector<VideoSegment>& segments, double width, double outputDuration)
{
    const std::vector<HorizontalExtent> ranges = segmentDisplayRanges(sortByStartTime(segments), width, outputDuration);
    std::vector<double> cuts;
    // Written as i + 1 because size() - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
        cuts.push_back(ranges[i].right);
    }
    return cuts;
}

double zoomDragTime(const std::vector<VideoSegment>& segments, double keptTime, double width, double outputDuration,
                    double dx)
{
    const double x0 = outputDuration > 0 ? outputTimeForKeptTime(segments, keptTime) / outputDuration * width : 0.0;
    if (!(width > 0)) {
        return keptTimeForOutputTime(segments, 0);
    }
    // With 600 points for 12 seconds, a point at 500 moved by 200 reaches 700, is held at fraction
    // 1 and lands on the output's end.
    const double fraction = std::clamp((x0 + dx) / width, 0.0, 1.0);
    return keptTimeForOutputTime(segments, fraction * outputDuration);
}

std::vector<SliceBar> sliceBarRanges(const std::vector<VideoSegment>& sorted, double width, double outputDuration,
                                     double minVisibleWidth)
{
    std::vector<SliceBar> bars;
    for (const HorizontalExtent& range : segmentDisplayRanges(sorted, width, outputDuration)) {
        const double full = range.right - range.left;
        // The inner minimum stops a bar from outgrowing its range. With a minimum of 2, a range of
        // 100 gives 97, one of 4 gives 2 and one of 1 stays 1.
        bars.push_back({range.left, outputDuration > 0 ? std::max(full - sliceGap, std::min(full, minVisibleWidth)) : 0.0});
    }
    return bars;
}

std::vector<SampleSpan> waveformSpans(const std::vector<VideoSegment>& sorted, std::size_t sampleCount,
                                      double keptLength)
{
    std::vector<SampleSpan> spans(sorted.size());
    if (sampleCount == 0 || !(keptLength > 0)) {
        return spans;
    }
    const auto n = static_cast<double>(sampleCount);
    // Truncated, as an index; a share past the samples (the total is frozen during an
    // edge drag) is held inside them.
    auto index = [&](double kept) { return std::clamp(std::trunc(kept / keptLength * n), 0.0, n); };
    const std::vector<double> lengths = playedLengths(sorted);
    double before = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // For 1,000 samples over 10 kept seconds, slices of 4 and 6 seconds take [0, 400) and
        // [400, 1000). Each end is computed from the same sum as the next start, so no sample is
        // skipped or shared.
        const double first = index(before);
        const double last = index(before + lengths[i]);
        if (last > first) {
            spans[i] = {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
        }
        before += lengths[i];
    }
    return spans;
}

std::vector<WaveformBar> waveformBars(const std::vector<float>& samples, double w, double h)
{
    const std::size_t n = samples.size();
    if (n < 2 || !(w > 0) || !(h > 0)) {
        return {};
    }
    const auto half = static_cast<long long>(w / 2);
    const auto sixth = static_cast<long long>(w / 6);
    // The bar count aimed for: a width of 1,500 gives 250, 600 gives 200 (half is 300, held at
    // 200) and 40 gives 30.
    const long long target = sixth >= 200 ? sixth : std::clamp(half, 30LL, 200LL);
    const std::size_t bucket = static_cast<std::size_t>(target) <= n ? n / static_cast<std::size_t>(target) : 1;

    std::vector<float> levels;
    for (std::size_t first = 0; first < n; first += bucket) {
        const std::size_t last = std::min(first + bucket, n);
        float sum = 0;
        for (std::size_t i = first; i < last; ++i) {
            sum += samples[i] * samples[i];
        }
        // The last bucket may be short, so the mean divides by its own sample count.
        levels.push_back(std::sqrt(sum / static_cast<float>(last - first)));
    }
    const auto count = static_cast<double>(levels.size());
    // The bars and the one-point gaps between them fill w: 200 bars in 600 points are 2.005 wide.
    // Where the 1.5 minimum applies, the row can run past w and the caller has to clip it.
    const double barWidth = std::max(1.5, (w - (count - 1)) / count);
    std::vector<WaveformBar> bars;
    bars.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Levels are raised by half, so a root mean square of about 0.67 already gives the tallest
        // bar, nine tenths of h.
        const double level = std::min(1.0, static_cast<double>(levels[i]) * 1.5);
        const double height = std::max(2.0, level * 0.9 * h);
        bars.push_back({static_cast<double>(i) * (barWidth + 1), h - height, barWidth, height});
    }
    return bars;
}

std::vector<HorizontalExtent> zoomFrameRanges(const std::vector<VideoSegment>& segments,
                                              const SharedList<ZoomKeyframe>& frames, double width,
                                              double outputDuration)
{
    std::vector<HorizontalExtent> ranges(frames.size());
    if (!(outputDuration > 0)) {
        return ranges;
    }
    const OutputClock clock(segments);
    auto x = [&](double kept) { return clock.outputTime(kept) / outputDuration * width; };
    std::size_t i = 0;
    for (const ZoomKeyframe& frame : frames) {
        ranges[i++] = {x(frame.startTime), x(frame.endTime)};
    }
    return ranges;
}

double zoomBarWidth(const HorizontalExtent& range, double outputDuration)
{
    const double w = range.right - range.left;
    // Tested before the minimum below, which would otherwise give an empty range a 20-point bar.
    if (!(outputDuration > 0) || !(w > 0)) {
        return 0;
    }
    return std::max(w - zoomBarNarrowing, shortestZoomBar);
}

double zoomHighlightWidth(const HorizontalExtent& range, double outputDuration)
{
    if (!(outputDuration > 0)) {
        return narrowestHighlight;
    }
    return std::max(narrowestHighlight, (range.right - zoomBarInset) - (range.left + zoomBarInset));
}

bool zoomFrameShowsMarks(const HorizontalExtent& range, double outputDuration)
{
    return outputDuration > 0 && range.right - zoomBarInset > range.left + zoomBarInset;
}

PillCentres pillCentres(double startX, double endX, double inset, double pillWidth)
{
    return {startX + inset + pillWidth / 2, endX - inset - pillWidth / 2};
}

} // namespace tavren
