// Where bars, marks, markers and waveform bars stand on the timeline content.

#include "../../../rendering/RenderingFixtures.h"
#include "ui/editor/timeline/TimelineGeometry.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

using testing::slice;

TEST(TimelineGeometry, DisplayRangesFollowEachOtherAtTheirSpeeds)
{
    const std::vector<VideoSegment> slices{slice(0, 10, SegmentSpeed::x2), slice(20, 30), slice(30, 32, SegmentSpeed::x0_5)};
    // Output: 5 + 10 + 4 = 19 s.
    const std::vector<HorizontalExtent> ranges = segmentDisplayRanges(slices, 1900, 19);
    ASSERT_EQ(ranges.size(), 3U);
    EXPECT_DOUBLE_EQ(ranges[0].left, 0);
    EXPECT_DOUBLE_EQ(ranges[0].right, 500);
    EXPECT_DOUBLE_EQ(ranges[1].left, 500);
    EXPECT_DOUBLE_EQ(ranges[1].right, 1500);
    EXPECT_DOUBLE_EQ(ranges[2].right, 1900);
    for (const HorizontalExtent& range : segmentDisplayRanges(slices, 1900, 0)) {
        EXPECT_EQ(range.left, 0);
        EXPECT_EQ(range.right, 0);
    }
    EXPECT_TRUE(segmentDisplayRanges({}, 1900, 19).empty());
    // Overlapping slices are laid out as they play: the later one only from where the
    // earlier one ends, so the ranges still end at the output duration.
    const std::vector<HorizontalExtent> overlapping = segmentDisplayRanges({slice(0, 10), slice(8, 20)}, 200, 20);
    EXPECT_DOUBLE_EQ(overlapping[1].left, 100);
    EXPECT_DOUBLE_EQ(overlapping[1].right, 200);
}

TEST(TimelineGeometry, CutMarkersStandWhereSlicesMeet)
{
    EXPECT_TRUE(cutPositions({}, 1000, 20).empty());
    EXPECT_TRUE(cutPositions({slice(0, 20)}, 1000, 20).empty());
    // Stored out of order: markers still run in start order.
    const std::vector<double> cuts = cutPositions({slice(10, 15), slice(0, 5), slice(15, 20)}, 1000, 15);
    ASSERT_EQ(cuts.size(), 2U);
    EXPECT_NEAR(cuts[0], 1000.0 / 3, 1e-9);
    EXPECT_NEAR(cuts[1], 2000.0 / 3, 1e-9);
}

TEST(TimelineGeometry, SliceBars)
{
    struct Case {
        const char* name;
        std::vector<VideoSegment> slices;
        double width;
        double duration;
        std::vector<SliceBar> bars;
    };
    const Case cases[] = {
        {"one slice over 1000 points", {slice(0, 10)}, 1000, 10, {{0, 997}}},
        {"a 4-point share keeps 2 points", {slice(0, 4), slice(4, 1000)}, 1000, 1000, {{0, 2}, {4, 993}}},
        {"a 1-point share keeps its width", {slice(0, 1), slice(1, 1000)}, 1000, 1000, {{0, 1}, {1, 996}}},
        {"no output", {slice(0, 10), slice(10, 20)}, 1000, 0, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sliceBarRanges(c.slices, c.width, c.duration), c.bars) << c.name;
    }
}

TEST(TimelineGeometry, ZoomBarsHighlightsAndPills)
{
    struct Case {
        const char* name;
        HorizontalExtent range;
        double duration;
        double bar;
        double highlight;
        bool marks;
    };
    const Case cases[] = {
        {"wide", {100, 300}, 10, 197, 197, true},
        {"10 points wide", {100, 110}, 10, 20, 30, true},
        {"3 points wide", {100, 103}, 10, 20, 30, false},
        {"empty", {100, 100}, 10, 0, 30, false},
        {"no output", {0, 0}, 0, 0, 30, false},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(zoomBarWidth(c.range, c.duration), c.bar) << c.name;
        EXPECT_DOUBLE_EQ(zoomHighlightWidth(c.range, c.duration), c.highlight) << c.name;
        EXPECT_EQ(zoomFrameShowsMarks(c.range, c.duration), c.marks) << c.name;
    }
    // On a narrow frame the pills are placed from its own ends, so they cross over.
    EXPECT_EQ(pillCentres(100, 110, 5.5, 6), (PillCentres{108.5, 101.5}));
    EXPECT_EQ(pillCentres(0, 400, 6, 5), (PillCentres{8.5, 391.5}));
}

TEST(TimelineGeometry, ZoomFrameRangeIsOnTheOutputAxis)
{
    // Kept 0-10 at 2x is output 0-5, kept 10-20 at 1x is output 5-15.
    const std::vector<VideoSegment> slices{slice(0, 10, SegmentSpeed::x2), slice(30, 40)};
    const std::vector<HorizontalExtent> ranges =
        zoomFrameRanges(slices, {testing::zoomFrame(4, 12, 2), testing::zoomFrame(12, 20, 2)}, 1500, 15);
    EXPECT_DOUBLE_EQ(ranges[0].left, 200);
    EXPECT_DOUBLE_EQ(ranges[0].right, 700);
    EXPECT_DOUBLE_EQ(ranges[1].right, 1500);
    EXPECT_EQ(zoomFrameRanges(slices, {testing::zoomFrame(4, 12, 2)}, 1500, 0)[0].right, 0);
    // A drag past either end stops at the output's ends.
    EXPECT_DOUBLE_EQ(zoomDragTime(slices, 4, 1500, 15, 1e6), 20);
    EXPECT_DOUBLE_EQ(zoomDragTime(slices, 4, 1500, 15, -1e6), 0);
    EXPECT_DOUBLE_EQ(zoomDragTime(slices, 4, 1500, 15, 100), 6);
    EXPECT_DOUBLE_EQ(zoomDragTime(slices, 4, 0, 15, 100), 0);
}

TEST(TimelineGeometry, WaveformSpansOfTheSlices)
{
    // 100 samples over 20 s of kept content: 5 s, then 15 s.
    const std::vector<VideoSegment> sorted{slice(0, 5), slice(50, 65)};
    EXPECT_EQ(waveformSpans(sorted, 100, 20), (std::vector<SampleSpan>{{0, 25}, {25, 100}}));
    // During an edge drag the total stays the drag-start length: a share may run past the
    // samples, and is held to them.
    EXPECT_EQ(waveformSpans(sorted, 100, 16), (std::vector<SampleSpan>{{0, 31}, {31, 100}}));
    EXPECT_EQ(waveformSpans(sorted, 0, 20), (std::vector<SampleSpan>(2)));
    EXPECT_EQ(waveformSpans(sorted, 100, 0), (std::vector<SampleSpan>(2)));
}

TEST(TimelineGeometry, WaveformBars)
{
    struct Case {
        const char* name;
        std::size_t samples;
        double width;
        std::size_t bars;
        double barWidth;
    };
    const Case cases[] = {
        {"fewer samples than wanted bars", 100, 300, 100, 2.01},
        {"buckets of six, the last shorter", 1000, 300, 167, 1.5},
        {"a wide bar wants one per six points", 6000, 1800, 300, (1800.0 - 299) / 300},
        {"one sample", 1, 300, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<WaveformBar> bars = waveformBars(std::vector<float>(c.samples, 0.5F), c.width, 20);
        ASSERT_EQ(bars.size(), c.bars) << c.name;
        if (!bars.empty()) {
            EXPECT_NEAR(bars[0].width, c.barWidth, 1e-9) << c.name;
            EXPECT_NEAR(bars[1].x, c.barWidth + 1, 1e-9) << c.name;
        }
    }
    // Levels: root mean square times 1.5, capped at 1, 90 % of the height, at least 2 points.
    const std::vector<WaveformBar> bars = waveformBars({0.4F, 0.4F, 1.0F, 1.0F, 0.0F, 0.0F}, 60, 20);
    ASSERT_EQ(bars.size(), 6U);
    EXPECT_NEAR(bars[0].height, 0.6 * 0.9 * 20, 1e-6);
    EXPECT_NEAR(bars[0].y, 20 - 0.6 * 0.9 * 20, 1e-6);
    EXPECT_NEAR(bars[2].height, 18, 1e-6);
    EXPECT_NEAR(bars[4].height, 2, 1e-6);
}

} // namespace
} // namespace tavren::test
