/*
 * Checks the mapping from output frame numbers to moments of a recording. Slices in content time,
 * pauses in recording time and a frame rate go in; placements on the frame axis and source ranges
 * in recording time come out, and sourceTime answers for one frame. Dividing by a slice's speed
 * leads from content to output time, and adding the pauses passed so far leads from content to
 * recording time. The two expect helpers compare with a small tolerance, while tests about exact
 * values compare directly.
 */
#include "export/ExportTimelineCalculator.h"
#include "rendering/RenderingFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;
using tavren::testing::slice;

namespace {

using Calculator = ExportTimelineCalculator;

PauseTimeline pauses(std::vector<PausePeriod> periods) { return PauseTimeline{std::move(periods)}; }

// The display axis closes up cuts but ignores speed, while the output axis also divides by speed:
// 12 s at speed 1.2 put the next slice at display 12 and output about 10. The end frame is
// exclusive, so it equals the next placement's first frame.
struct ExpectedPlacement {
    double displayStart;
    double outputStart;
    std::int64_t firstFrame;
    std::int64_t endFrame;
};

void expectPlacements(const Calculator& timeline, const std::vector<ExpectedPlacement>& expected)
{
    // The size has to be asserted first, because the loop indexes placements by the expected
    // count. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(timeline.placements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& p = timeline.placements[i];
        EXPECT_NEAR(p.displayStart, expected[i].displayStart, 1e-9) << i;
        EXPECT_NEAR(p.outputStart, expected[i].outputStart, 1e-9) << i;
        EXPECT_EQ(p.firstFrame, expected[i].firstFrame) << i;
        EXPECT_EQ(p.endFrame, expected[i].endFrame) << i;
    }
}

// Recording time includes cuts and pauses, display time has neither. With 5 to 12 s cut at 10
// frames a second, frame 50 is recording 12 s but display 5 s.
struct ExpectedFrame {
    std::int64_t frame;
    double recordingTime;
    double displayTime;
};

void expectFrames(const Calculator& timeline, const std::vector<ExpectedFrame>& expected)
{
    for (const auto& e : expected) {
        const auto time = timeline.sourceTime(e.frame);
        ASSERT_TRUE(time) << "frame " << e.frame;
        EXPECT_NEAR(time->recordingTime, e.recordingTime, 1e-9) << "frame " << e.frame;
        EXPECT_NEAR(time->displayTime, e.displayTime, 1e-9) << "frame " << e.frame;
        EXPECT_EQ(time->mediaTime, MediaTime::fromSeconds(e.recordingTime, 600)) << "frame " << e.frame;
        EXPECT_EQ(time->mediaTime.timescale, 600);
    }
}

TEST(ExportTimelineCalculator, SlicesWithSpeedsTileTheFrameAxis)
{
    const Calculator timeline({slice(0, 10), slice(10, 20, SegmentSpeed::x2)}, {}, 30);
    expectPlacements(timeline, {{0, 0, 0, 300}, {10, 10, 300, 450}});
    EXPECT_EQ(timeline.totalFrames, 450);
    // Frame 375 is 12.5 s of output: 2.5 s into the double-speed slice, 5 s of content.
    expectFrames(timeline, {{0, 0, 0}, {299, 299.0 / 30, 299.0 / 30}, {300, 10, 10}, {375, 15, 15}, {449, 19 + 14.0 / 15, 19 + 14.0 / 15}});
    // Valid frames run from 0 to totalFrames - 1. Outside them the result is empty rather than
    // clamped to the nearest frame.
    EXPECT_FALSE(timeline.sourceTime(450));
    EXPECT_FALSE(timeline.sourceTime(-1));
    // The values are source start, source end, output start, speed and microphone volume. The
    // first two are recording times, and the third is where the piece begins in the finished
    // movie.
    EXPECT_EQ(timeline.sourceRanges, (std::vector<ExportSourceRange>{{0, 10, 0, 1, 1}, {10, 20, 10, 2, 1}}));
}

TEST(ExportTimelineCalculator, CutsAreNotPlaced)
{
    // 5 to 12 s of content is cut: the frame after the first slice shows the second one's start.
    const Calculator timeline({slice(0, 5), slice(12, 14)}, {}, 10);
    expectPlacements(timeline, {{0, 0, 0, 50}, {5, 5, 50, 70}});
    expectFrames(timeline, {{49, 4.9, 4.9}, {50, 12, 5}, {69, 13.9, 6.9}});
    EXPECT_EQ(timeline.sourceRanges, (std::vector<ExportSourceRange>{{0, 5, 0, 1, 1}, {12, 14, 5, 1, 1}}));
}

TEST(ExportTimelineCalculator, PausesSplitSourceRangesAndShiftRecordingTime)
{
    // The pause is given in recording time. Content from 5 s on is shifted by its 3 s, so frame
    // 180, at 6 s of content, reads 9 s of the recording.
    const Calculator timeline({slice(0, 10)}, pauses({{5, 8}}), 30);
    EXPECT_EQ(timeline.sourceRanges, (std::vector<ExportSourceRange>{{0, 5, 0, 1, 1}, {8, 13, 5, 1, 1}}));
    EXPECT_EQ(timeline.totalFrames, 300);
    expectFrames(timeline, {{149, 149.0 / 30, 149.0 / 30}, {150, 8, 5}, {180, 9, 6}});

    // At double speed each piece lasts half as long on the output axis.
    const Calculator fast({slice(0, 10, SegmentSpeed::x2)}, pauses({{5, 8}}), 30);
    EXPECT_EQ(fast.sourceRanges, (std::vector<ExportSourceRange>{{0, 5, 0, 2, 1}, {8, 13, 2.5, 2, 1}}));
    // Frame 90 is 3 s of output, which is 6 s of content at double speed and 9 s of the recording
    // once the pause is added.
    expectFrames(fast, {{90, 9, 6}});
}

TEST(ExportTimelineCalculator, ContentTimeOnAPauseStartMapsPastThePause)
{
    const Calculator timeline({slice(5, 7)}, pauses({{1, 2}, {6, 9}}), 10);
    // Content 5 s is recording 6 s, exactly where the second pause begins: it reads 9 s.
    expectFrames(timeline, {{0, 9, 0}, {5, 9.5, 0.5}});
    // Both pauses, 4 s together, lie before the slice, so content 5 to 7 becomes 9 to 11. No empty
    // range may remain at 6 s.
    EXPECT_EQ(timeline.sourceRanges, (std::vector<ExportSourceRange>{{9, 11, 0, 1, 1}}));
}

TEST(ExportTimelineCalculator, SliceTooShortForAFrameStillListsItsSource)
{
    const Calculator timeline({slice(0, 10), slice(10, 10.01), slice(20, 30)}, {}, 30);
    // The middle slice ends at 10.01 s, which is 300.3 frames and becomes 300. Its frame span is
    // therefore empty, yet it still takes 0.01 s of output and keeps its source range.
    expectPlacements(timeline, {{0, 0, 0, 300}, {10, 10, 300, 300}, {10.01, 10.01, 300, 600}});
    EXPECT_EQ(timeline.totalFrames, 600);
    ASSERT_EQ(timeline.sourceRanges.size(), 3U);
    EXPECT_DOUBLE_EQ(timeline.sourceRanges[1].sourceStart, 10);
    EXPECT_DOUBLE_EQ(timeline.sourceRanges[1].sourceEnd, 10.01);
    // Frame 300 lies at 10.0 s, before the third slice's output start of 10.01 s: the
    // offset is clamped to the slice's start rather than reading before it.
    expectFrames(timeline, {{300, 20, 10.01}});
}

TEST(ExportTimelineCalculator, NoSlicesOrLessThanTwoFramesGiveOneFrame)
{
    const Calculator empty({}, pauses({{1, 2}}), 30);
    EXPECT_TRUE(empty.placements.empty());
    EXPECT_TRUE(empty.sourceRanges.empty());
    // The total is at least 1 even when there is nothing to show, so a frame number below the
    // total does not guarantee a source time.
    EXPECT_EQ(empty.totalFrames, 1);
    EXPECT_FALSE(empty.sourceTime(0));

    const Calculator blink({slice(3, 3.04)}, {}, 30); // 1.2 frames
    EXPECT_EQ(blink.totalFrames, 1);
    expectFrames(blink, {{0, 3, 0}});
}

TEST(ExportTimelineCalculator, SlicesArePlacedByStartAndOverlapsPlayOnce)
{
    // Two slices starting together: the one listed first keeps the shared moment, the
    // other plays only what lies beyond it, as the editor plays them.
    VideoSegment first = slice(4, 5);
    first.hideCursor = true;
    const VideoSegment second = slice(4, 6);
    // Sorted by start, the slices give 0 to 2, 4 to 5 from the first, 5 to 6 left over from the
    // second, and 10 to 12. The slice from 10.5 to 11 lies wholly inside the last one and
    // disappears, leaving 6 s or 60 frames.
    const Calculator timeline({slice(10, 12), first, second, slice(0, 2), slice(10.5, 11)}, {}, 10);
    ASSERT_EQ(timeline.placements.size(), 4U);
    EXPECT_EQ(timeline.placements[0].segment.startTime, 0);
    EXPECT_EQ(timeline.placements[1].segment.id, first.id);
    EXPECT_EQ(timeline.placements[2].segment.id, second.id);
    EXPECT_EQ(timeline.placements[2].segment.startTime, 5);
    EXPECT_EQ(timeline.placements[3].segment.startTime, 10);
    expectPlacements(timeline, {{0, 0, 0, 20}, {2, 2, 20, 30}, {3, 3, 30, 40}, {4, 4, 40, 60}});
    EXPECT_TRUE(timeline.sourceTime(20)->hideCursor);
    EXPECT_FALSE(timeline.sourceTime(30)->hideCursor);
    EXPECT_EQ(timeline.totalFrames, 60);
}

TEST(ExportTimelineCalculator, SpeedsDivideAsTheirSinglePrecisionValues)
{
    const Calculator timeline({slice(0, 12, SegmentSpeed::x1_2), slice(12, 13)}, {}, 30);
    EXPECT_EQ(timeline.placements[1].outputStart, 12 / 1.2000000476837158);
    EXPECT_NE(timeline.placements[1].outputStart, 10.0);
    // The slice ends at about 299.99999 frames, because 1.2 in single precision is slightly more
    // than 1.2. The end must round to 300; cutting off the fraction would lose a frame.
    EXPECT_EQ(timeline.placements[0].endFrame, 300);
    EXPECT_EQ(timeline.sourceRanges[0].speed, 1.2F);
    // Frame 150 is 5 s of output, 6.000000238... s of content.
    EXPECT_EQ(timeline.sourceTime(150)->recordingTime, 5.0 * 1.2000000476837158);
}

TEST(ExportTimelineCalculator, MicrophoneVolumesAndHiddenPointer)
{
    VideoSegment muted = slice(0, 2);
    muted.microphoneVolume = 0.7F;
    muted.microphoneMuted = true;
    muted.hideCursor = true;
    VideoSegment quiet = slice(2, 4);
    quiet.microphoneVolume = 0.5F;
    const Calculator timeline({muted, quiet}, pauses({{1, 1.5}}), 10);
    // Muting wins over the stored volume of 0.7, and both pieces of the slice split by the pause
    // carry 0. The second slice starts at recording 2.5 s because of the half second paused.
    EXPECT_EQ(timeline.sourceRanges, (std::vector<ExportSourceRange>{
                                          {0, 1, 0, 1, 0}, {1.5, 2.5, 1, 1, 0}, {2.5, 4.5, 2, 1, 0.5F}}));
    EXPECT_TRUE(timeline.sourceTime(0)->hideCursor);
    EXPECT_TRUE(timeline.sourceTime(19)->hideCursor);
    EXPECT_FALSE(timeline.sourceTime(20)->hideCursor);
}

TEST(ExportTimelineCalculator, ClickIntervalsEndAtTheNextClick)
{
    using Interval = Calculator::ClickInterval;
    // Each interval is a start and a length, the length being the gap to the next click but at
    // most the longest allowed. Times are sorted first; duplicates, NaN and clicks at or after the
    // end are dropped. A dropped click shortens nothing: 7.9 keeps its full 0.5 although 8.0
    // follows and the interval runs past the end.
    const struct {
        std::vector<double> times;
        double longest;
        double end;
        std::vector<Interval> intervals;
    } cases[] = {
        {{5.0, 1.0, 1.25, 9.0}, 0.5, 8, {{1.0, 0.25}, {1.25, 0.5}, {5.0, 0.5}}},
        {{2.0, 2.0}, 0.5, 8, {{2.0, 0.5}}},
        {{7.9, 8.0}, 0.5, 8, {{7.9, 0.5}}},
        {{std::numeric_limits<double>::quiet_NaN(), 1.0}, 0.3, 8, {{1.0, 0.3}}},
        {{}, 0.5, 8, {}},
        {{1.0, 2.0}, 0, 8, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Calculator::clickIntervals(c.times, c.longest, c.end), c.intervals);
    }
}

} // namespace
