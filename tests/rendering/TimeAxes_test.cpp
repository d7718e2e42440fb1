/*
 * Pins down the conversions between three clocks: content time, kept time with the cuts closed up,
 * and output time with slice speeds applied as well. Slices are first reduced to merged kept
 * ranges, which link content and kept time; output conversions take the slices themselves because
 * ranges carry no speed. Fixed tables give worked numbers, and random lists check that conversions
 * undo each other. The remaining tests build on these clocks: overlapping slices, stable sorting,
 * zoom frames carried over an edit, and the recording time a given distance before the kept end.
 */
#include "rendering/TimeAxes.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

using namespace tavren;
using namespace tavren::testing;

namespace {

using Ranges = std::vector<TimeRange>;
using Slices = std::vector<VideoSegment>;

// [0, 10) at 1x and [20, 30) at 2x, listed out of order.
const Slices cutAndFast{slice(20, 30, SegmentSpeed::x2), slice(0, 10)};

TEST(TimeAxes, KeptRangesMergeTouchingAndOverlappingSlicesAndSkipEmptyOnes)
{
    struct Case {
        const char* what;
        Slices slices;
        Ranges expected;
    };
    // The first list has its later slice in front, so ranges must come out sorted by start. When
    // slices overlap, the merged end is the larger one: 0-10 with 2-4 inside still ends at 10, not
    // 4.
    const Case cases[] = {
        {"a cut between slices", cutAndFast, {{0, 10}, {20, 30}}},
        {"touching slices", {slice(0, 5), slice(5, 8)}, {{0, 8}}},
        {"an empty slice", {slice(0, 5), slice(3, 3), slice(6, 8)}, {{0, 5}, {6, 8}}},
        {"a reversed slice", {slice(4, 2), slice(6, 8)}, {{6, 8}}},
        {"a short slice reaching past its neighbour", {slice(0, 6), slice(5, 8)}, {{0, 8}}},
        {"a slice inside another", {slice(0, 10), slice(2, 4)}, {{0, 10}}},
        {"no slices", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keptSourceRanges(c.slices), c.expected) << c.what;
    }
    // Both slices count with their full 10 s of content; the 2x speed shortens only output time.
    EXPECT_DOUBLE_EQ(keptLength(keptSourceRanges(cutAndFast)), 20);
}

TEST(TimeAxes, ConversionsOnACutAndAFastSlice)
{
    const Ranges ranges = keptSourceRanges(cutAndFast);
    struct Case {
        const char* what;
        double got;
        double expected;
    };
    // Kept 15 is the whole first range plus 5 s of the second, so content 20 + 5 = 25. In output
    // time those 5 s take 5 / 2 = 2.5 s, which gives 10 + 2.5 = 12.5. Every content time inside
    // the cut falls on the one kept time where the ranges meet, 10, and kept 10 leads back to 20,
    // the start of the later range.
    const Case cases[] = {
        {"kept 15 is content 25", sourceTimeForKeptTime(ranges, 15), 25},
        {"kept 10 is the start of the range after the cut", sourceTimeForKeptTime(ranges, 10), 20},
        {"kept time before 0 is the first range's start", sourceTimeForKeptTime(ranges, -3), 0},
        {"the kept length is the last range's end", sourceTimeForKeptTime(ranges, 20), 30},
        {"beyond the kept length too", sourceTimeForKeptTime(ranges, 99), 30},
        {"content 15 lies in the cut", keptTimeForSourceTime(ranges, 15), 10},
        {"content 25 is kept 15", keptTimeForSourceTime(ranges, 25), 15},
        {"content before the first range", keptTimeForSourceTime(Ranges{{5, 10}}, 2), 0},
        {"content past the last range", keptTimeForSourceTime(ranges, 40), 20},
        {"kept 15 is output 12.5", outputTimeForKeptTime(cutAndFast, 15), 12.5},
        {"output 12.5 is kept 15", keptTimeForOutputTime(cutAndFast, 12.5), 15},
        {"the output length", outputTimeForKeptTime(cutAndFast, 20), 15},
        {"kept time past the end gives the output length", outputTimeForKeptTime(cutAndFast, 50), 15},
        {"output past the end gives the kept length", keptTimeForOutputTime(cutAndFast, 40), 20},
        {"kept time below 0 gives output 0", outputTimeForKeptTime(cutAndFast, -2), 0},
        {"negative output gives kept 0", keptTimeForOutputTime(cutAndFast, -2), 0},
        {"half speed", outputTimeForKeptTime({slice(0, 10, SegmentSpeed::x0_5)}, 4), 8},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.got, c.expected, tolerance) << c.what;
    }
}

TEST(TimeAxes, WithoutSlicesOrRangesTimesPassThrough)
{
    // Only the conversion from output to kept time limits negative input: -4 gives 0 there, while
    // the other three return -4.
    for (double t : {-4.0, 0.0, 7.5}) {
        EXPECT_EQ(sourceTimeForKeptTime({}, t), t);
        EXPECT_EQ(keptTimeForSourceTime({}, t), t);
        EXPECT_EQ(outputTimeForKeptTime({}, t), t);
        EXPECT_EQ(keptTimeForOutputTime({}, t), std::max(t, 0.0));
    }
}

// Random non-overlapping slices with gaps, touching neighbours and every speed, listed in
// random order: output -> kept -> output and kept -> content -> kept come back.
TEST(TimeAxes, RoundTripsOverRandomSliceLists)
{
    std::mt19937 random(20240611);
    // A minimum length above 0 and gaps that are never negative keep the slices non-empty and free
    // of overlaps.
    std::uniform_real_distribution<double> length(0.05, 12);
    std::uniform_real_distribution<double> gap(0, 5);
    std::uniform_int_distribution<std::size_t> speed(0, segmentSpeedCases.size() - 1);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int list = 0; list < 300; ++list) {
        Slices slices;
        double t = gap(random);
        // At least one slice is needed, as an empty list would only pass times through.
        const int count = 1 + list % 9;
        for (int i = 0; i < count; ++i) {
            const double end = t + length(random);
            slices.push_back(slice(t, end, segmentSpeedCases[speed(random)].speed));
            t = end + (unit(random) < 0.3 ? 0 : gap(random));
        }
        std::shuffle(slices.begin(), slices.end(), random);
        const Ranges ranges = keptSourceRanges(slices);
        const double kept = keptLength(ranges);
        // Converting the full kept length gives the output length, so the samples below cover the
        // output from its start to its very end.
        const double output = outputTimeForKeptTime(slices, kept);
        for (int sample = 0; sample <= 50; ++sample) {
            const double o = output * sample / 50;
            EXPECT_NEAR(outputTimeForKeptTime(slices, keptTimeForOutputTime(slices, o)), o, tolerance)
                << "list " << list << " output " << o;
            const double k = kept * unit(random);
            // The trip starts from kept time because content time can't always come back: content
            // 15 in a cut from 10 to 20 becomes kept 10 and then content 20.
            EXPECT_NEAR(keptTimeForSourceTime(ranges, sourceTimeForKeptTime(ranges, k)), k, tolerance)
                << "list " << list << " kept " << k;
        }
    }
}

// Slices left overlapping by an edge drag: each moment of content plays once, at the speed
// of the earliest-starting slice that holds it, so the output clock covers the kept
// length exactly once.
TEST(TimeAxes, OverlappingSlicesPlayEachMomentOnce)
{
    const VideoSegment first = slice(0, 4);
    const VideoSegment overlapping = slice(3.7, 4.2, SegmentSpeed::x2);
    // This slice lies wholly within the first one, which starts earlier, so it never plays and its
    // 4x speed must not shorten the output.
    const VideoSegment inside = slice(1, 2, SegmentSpeed::x4);
    const Slices slices{overlapping, inside, first};

    const Slices played = playedSlices(slices);
    ASSERT_EQ(played.size(), 2U);
    EXPECT_EQ(played[0], first);
    // Only the id is compared here, because the slice has lost its start: 3.7 to 4.0 already plays
    // in the first slice.
    EXPECT_EQ(played[1].id, overlapping.id);
    EXPECT_DOUBLE_EQ(played[1].startTime, 4.0);
    EXPECT_DOUBLE_EQ(played[1].endTime, 4.2);

    EXPECT_DOUBLE_EQ(keptLength(keptSourceRanges(slices)), 4.2);
    // The first slice takes 4 s at 1x and the remaining 0.2 s take 0.1 s at 2x, together 4.1.
    // Backwards, output 4.05 is 0.05 s into the fast part, so kept 4 + 0.05 * 2 = 4.1.
    EXPECT_DOUBLE_EQ(outputTimeForKeptTime(slices, 4.2), 4.1);
    EXPECT_DOUBLE_EQ(outputTimeForKeptTime(slices, 4.0), 4.0);
    EXPECT_DOUBLE_EQ(keptTimeForOutputTime(slices, 4.05), 4.1);
    EXPECT_TRUE(playedSlices({slice(3, 2), slice(5, 5)}).empty());
}

TEST(TimeAxes, SortByStartTimeIsStable)
{
    // Two frames start at 5 and two at 1. Each pair must keep its list order, which gives levels
    // 2.0 and 4.0, then 1.5 and 3.0.
    const std::vector<ZoomKeyframe> frames{zoomFrame(5, 6, 1.5), zoomFrame(1, 2, 2.0), zoomFrame(5, 9, 3.0),
                                           zoomFrame(1, 4, 4.0)};
    const std::vector<ZoomKeyframe> sorted = sortByStartTime(frames);
    const std::array<double, 4> levels{2.0, 4.0, 1.5, 3.0};
    ASSERT_EQ(sorted.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(sorted[i].zoomLevel, levels[i]) << i;
    }
}

TEST(TimeAxes, RetimedZoomFramesKeepCoveringTheirContent)
{
    const Slices before{slice(0, 10), slice(20, 30)};
    struct Case {
        const char* what;
        ZoomKeyframe frame;
        Slices after;
        std::optional<TimeRange> expected; // none: dropped
    };
    // Zoom frames are stored in kept time, so their edges are followed through the content: kept 8
    // to 12 is content 8 to 22 before the edit. With the first slice trimmed to 0-9, content 22 is
    // kept 9 + 2 = 11. A frame from 9.95 keeps only 0.05 s once the second slice is gone, so it is
    // dropped.
    const Case cases[] = {
        {"a frame inside a deleted slice disappears", zoomFrame(12, 15, 2), {slice(0, 10)}, std::nullopt},
        {"a frame spanning a cut that is closed grows in kept time", zoomFrame(8, 12, 2), {slice(0, 30)},
         TimeRange{8, 22}},
        {"a frame after a slice that got shorter moves back", zoomFrame(12, 15, 2), {slice(2, 10), slice(20, 30)},
         TimeRange{10, 13}},
        {"a frame left with less than 0.1 s disappears", zoomFrame(9.95, 12, 2), {slice(0, 10)}, std::nullopt},
        {"a frame left with exactly its content in a trimmed slice", zoomFrame(8, 12, 2), {slice(0, 9), slice(20, 30)},
         TimeRange{8, 11}},
        {"with no slices left every frame disappears", zoomFrame(1, 5, 2), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::vector<ZoomKeyframe> got = retimedZoomKeyframes({c.frame}, before, c.after);
        if (!c.expected) {
            EXPECT_TRUE(got.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(got.size(), 1U) << c.what;
        EXPECT_NEAR(got[0].startTime, c.expected->start, tolerance) << c.what;
        EXPECT_NEAR(got[0].endTime, c.expected->end, tolerance) << c.what;
        EXPECT_EQ(got[0].id, c.frame.id) << c.what;
        EXPECT_EQ(got[0].zoomLevel, c.frame.zoomLevel) << c.what;
    }
}

TEST(TimeAxes, RetimingKeepsListOrderAndLeavesFramesAloneWhenTheKeptContentIsTheSame)
{
    // The frame that starts later is listed first, so a result sorted by start would show up as a
    // difference. Slices 0-4 and 4-10 touch and merge into the same kept range as 0-10, which is
    // why the frames come back unchanged.
    const std::vector<ZoomKeyframe> frames{zoomFrame(12, 15, 2, true), zoomFrame(1, 3, 3)};
    // A new speed or splitting a slice in two keeps the same content.
    EXPECT_EQ(retimedZoomKeyframes(frames, {slice(0, 10), slice(20, 30)},
                                   {slice(0, 4), slice(4, 10, SegmentSpeed::x3), slice(20, 30)}),
              frames);
    // With no old ranges there is nothing to follow.
    EXPECT_TRUE(retimedZoomKeyframes(frames, {}, {slice(0, 10)}).empty());

    // Trimming 2 s off the front moves kept 12 to 10. The other frame covered content 1 to 3, of
    // which only 2 to 3 is left, so it now runs from 0 to 1.
    const std::vector<ZoomKeyframe> moved = retimedZoomKeyframes(frames, {slice(0, 10), slice(20, 30)},
                                                                 {slice(2, 10), slice(20, 30)});
    ASSERT_EQ(moved.size(), 2U);
    EXPECT_EQ(moved[0].id, frames[0].id);
    EXPECT_TRUE(moved[0].isDisabled);
    EXPECT_NEAR(moved[0].startTime, 10, tolerance);
    EXPECT_EQ(moved[1].id, frames[1].id);
    EXPECT_NEAR(moved[1].startTime, 0, tolerance);
    EXPECT_NEAR(moved[1].endTime, 1, tolerance);
}

TEST(TimeAxes, RecordingTimeBeforeKeptEnd)
{
    const double never = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Slices slices;
        std::vector<PausePeriod> pauses;
        double amount;
        double expected;
    };
    // The amount is measured in kept seconds, not output seconds: 5 before the kept end of 20 is
    // kept 15, content 25, whatever the 2x speed. Pauses are then added back, since the result is
    // recording time: content 8 lies after the 3 s pause at 5 and becomes 11.
    const Case cases[] = {
        {"no amount: the pointer never stops", {slice(0, 10)}, {}, 0, never},
        {"a negative amount", {slice(0, 10)}, {}, -1, never},
        {"nothing kept", {}, {}, 2, never},
        {"two seconds before the end", {slice(0, 10)}, {}, 2, 8},
        {"the end falls in the later of two slices", cutAndFast, {}, 5, 25},
        {"more than the kept length gives the first kept time", {slice(2, 10)}, {}, 12, 2},
        {"a pause before the stop shifts it", {slice(0, 10)}, {{5, 8}}, 2, 11},
        {"a stop on the start of a pause lies after it", {slice(0, 10)}, {{5, 8}}, 5, 8},
        {"a pause after the stop changes nothing", {slice(0, 10)}, {{9, 12}}, 2, 8},
    };
    for (const auto& c : cases) {
        const double got = recordingTimeBeforeKeptEnd(c.slices, c.pauses, c.amount);
        // Infinity minus infinity is NaN, so a check on the difference can't be relied on here;
        // equal infinities do compare equal directly.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(got, c.expected) << c.what;
        } else {
            EXPECT_NEAR(got, c.expected, tolerance) << c.what;
        }
    }
}

} // namespace
