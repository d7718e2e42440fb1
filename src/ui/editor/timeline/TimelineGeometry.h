#pragma once
// The arithmetic of the timeline's lanes: where slices, zoom frames, their handle marks,
// the cut markers and the waveform bars stand on the content, in points from the start of
// the content. Pure functions of the slices, the content width W and the output duration D
// the axis shows; nothing here reads the editor.
//
// Slices that overlap (an edge drag may leave them so) are laid out as they play: each
// takes only the content the earlier ones have not played, so the ranges follow one
// another and end at the output duration.

#include "models/SharedList.h"
#include "models/VideoSegment.h"
#include "models/ZoomKeyframe.h"
#include "rendering/TimelineAxis.h"

#include <optional>
#include <vector>

namespace tavren {

// One range per slice, in the given order (callers pass the slices sorted by start).
std::vector<HorizontalExtent> segmentDisplayRanges(const std::vector<VideoSegment>& sorted, double width,
                                                   double outputDuration);
// Where each range's slice meets the next: the end of every range but the last.
std::vector<double> cutPositions(const std::vector<VideoSegment>& segments, double width, double outputDuration);

// The kept time reached by moving the point at kept time t by dx points, held within the
// output's two ends.
double zoomDragTime(const std::vector<VideoSegment>& segments, double keptTime, double width, double outputDuration,
                    double dx);

// The drawn slice bars: 3 points narrower than their range, but a slice at least
// `minVisibleWidth` wide keeps that much. `left` is the range start (the bar is drawn
// 1.5 points after it).
struct SliceBar {
    double left = 0;
    double width = 0;
    bool operator==(const SliceBar&) const = default;
};
std::vector<SliceBar> sliceBarRanges(const std::vector<VideoSegment>& sorted, double width, double outputDuration,
                                     double minVisibleWidth = 2);

// Each slice's share of the waveform samples, which cover `keptLength` seconds of kept
// content at normal speed in slice start order: [first, last) indices, one span per slice
// of `sorted` (sorted by start).
struct SampleSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const SampleSpan&) const = default;
};
std::vector<SampleSpan> waveformSpans(const std::vector<VideoSegment>& sorted, std::size_t sampleCount,
                                      double keptLength);

// The level bars of a slice's waveform drawn in a w by h box, standing on its bottom edge:
// samples gathered into buckets by root mean square, at most about one bar per 6 points
// (30 to 200 bars below 1,200 points).
struct WaveformBar {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const WaveformBar&) const = default;
};
std::vector<WaveformBar> waveformBars(const std::vector<float>& samples, double w, double h);

// Where the zoom frames stand on the lane, in their order.
std::vector<HorizontalExtent> zoomFrameRanges(const std::vector<VideoSegment>& segments,
                                              const SharedList<ZoomKeyframe>& frames, double width,
                                              double outputDuration);
// The bar is 3 points narrower than its range but never below 20 points; 0 without output.
double zoomBarWidth(const HorizontalExtent& range, double outputDuration);
// The highlight behind a selected, hovered or dragged frame: at least 30 points.
double zoomHighlightWidth(const HorizontalExtent& range, double outputDuration);
// Highlight and pills are drawn only on a frame wider than 3 points on screen.
bool zoomFrameShowsMarks(const HorizontalExtent& range, double outputDuration);

// Centre x of the two pills of a slice range (or of the trim marks, from 0 to the output's
// width), `inset` points inside its ends.
struct PillCentres {
    double left = 0;
    double right = 0;
    bool operator==(const PillCentres&) const = default;
};
PillCentres pillCentres(double startX, double endX, double inset, double pillWidth);

} // namespace tavren
