// The axis of the timeline and what each point of it hits.

#include "TimelineFixtures.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

using Kind = TimelineHitTarget::Kind;

// Checks how a point on the timeline becomes a time and then a target. The axis tests go from an x
// through output seconds and slice speeds to kept time, which counts the kept source seconds back
// to back. The hit tests put fixed points through hit() and compare both the kind and the id of
// the result. The two meet in the zoom lane, where the kept time under the point also decides
// whether there is a frame or room for a new one.
TEST(TimelineAxis, XMapsToKeptTimeThroughTheSliceSpeeds)
{
    // 0-10 s at 2x (5 s of output), then 20-30 s at 1x (10 s): 15 s over 1500 points.
    Timeline t(40, {slice(0, 10, SegmentSpeed::x2), slice(20, 30)}, {}, 1500);
    struct Case {
        double x;
        double kept;
    };
    // At 100 points per output second, x 250 is output 2.5 s but kept 5 s, since the first slice
    // plays twice as fast. x 1000 is output 10 s, which is 5 s into the second slice, so kept 10 +
    // 5 = 15; the dropped 10-20 s do not count. An x outside the content is held to 0 or 20.
    const Case cases[] = {
        {0, 0}, {250, 5}, {500, 10}, {1000, 15}, {1500, 20}, {-40, 0}, {2000, 20},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(t.timeline().keptTimeAtX(c.x, 1500), c.kept, 1e-9) << c.x;
    }
    EXPECT_EQ(t.timeline().keptTimeAtX(700, 0), 0) << "a zero width maps everything to the start";
}

TEST(TimelineAxis, ContentWidthFollowsTheVisibleSeconds)
{
    Timeline t(60, {slice(0, 60)}, {}, 600);
    struct Case {
        std::optional<double> visible;
        double width;
    };
    // The width is viewport * output / visible seconds: 600 * 60 / 30 = 1200 and 600 * 60 / 2 =
    // 18000. Without a value, or with one that is zero, negative or no shorter than the output,
    // the content is as wide as the viewport.
    const Case cases[] = {
        {std::nullopt, 600}, {30, 1200}, {2, 18000}, {60, 600}, {90, 600}, {0, 600}, {-5, 600},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(t.timeline().contentWidth(c.visible), c.width) << c.visible.value_or(-1);
    }
}

TEST(TimelineAxis, ScrollOffsetIsReadClampedToTheContent)
{
    const VideoSegment second = slice(30, 60);
    Timeline t(60, {slice(0, 30), second}, {}, 600);
    t.model.selection().setTimelineVisibleSeconds(30); // 1200 points of content
    // A negative delta moves toward the end, and the offset stops at content minus viewport, 1200
    // - 600.
    t.timeline().handleScroll(-10000);
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 600);
    // Deleting half the output shrinks the content under the stored offset.
    t.model.deleteSegment(second.id);
    // The remaining 30 s at 30 visible seconds are 600 points wide, which leaves nothing to
    // scroll. The stored offset stays as it was, so code that places things has to read the
    // clamped one.
    EXPECT_DOUBLE_EQ(t.timeline().scrollX(), 600);
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 0);
}

// The duration behind the scale is held from press to release. Taken from the shortened 80 s
// output instead, x 300 would slip from kept 30 s to 24 s while the pointer stands still, and the
// edge would run away from it.
TEST(TimelineAxis, AnEdgeDragKeepsTheScaleItBeganWith)
{
    Timeline t(100, {slice(0, 50), slice(50, 100)}, {}, 1000);
    const double before = t.timeline().keptTimeAtX(300, 1000);
    t.press({500, sliceLaneY}); // the first slice's end edge
    ASSERT_TRUE(t.timeline().interaction().isDraggingHandle());
    t.moveTo({300, sliceLaneY}); // the slice is now 30 s long, the output 80 s
    EXPECT_DOUBLE_EQ(t.model.outputDuration(), 80);
    EXPECT_DOUBLE_EQ(t.timeline().effectiveOutputDuration(), 100);
    EXPECT_DOUBLE_EQ(t.timeline().keptTimeAtX(300, 1000), before);
    t.release();
    EXPECT_DOUBLE_EQ(t.timeline().effectiveOutputDuration(), 80);
}

TEST(TimelineHitTest, LanesAndBands)
{
    // Two slices of 10 s over 1000 points; one zoom frame over kept 4-8 s (200-400 points).
    const VideoSegment a = slice(0, 10);
    const VideoSegment b = slice(10, 20);
    const ZoomKeyframe z = frame(4, 8);
    Timeline t(20, {a, b}, {z});
    struct Case {
        const char* name;
        double x;
        double y;
        TimelineHitTarget expected;
    };
    // Neighbouring cases pin which side owns a bound: y 30 already belongs to the slice lane, the
    // band includes both 88 and 128, and a distance of exactly 16 points still counts as an edge.
    // A zoom frame's edge can also be caught from outside: 200 - 16 = 184 hits it, 400 + 20 = 420
    // does not.
    const Case cases[] = {
        {"ruler", 300, 29.9, {Kind::ruler, {}}},
        {"top of the slice lane", 300, 30, {Kind::segmentBody, a.id}},
        {"start edge: a quarter of a narrow bar, 16 points of a wide one", 16, 55, {Kind::segmentStartHandle, a.id}},
        {"just past the start edge", 16.5, 55, {Kind::segmentBody, a.id}},
        {"where two bars meet: the earlier one's end", 500, 55, {Kind::segmentEndHandle, a.id}},
        {"just after the meeting point", 500.5, 55, {Kind::segmentStartHandle, b.id}},
        {"top of the zoom lane, above the bars", 300, 80, {}},
        {"below the band", 300, 128.1, {}},
        {"just above the band", 300, 87.9, {}},
        {"top of the band", 300, 88, {Kind::zoomFrameBody, z.id}},
        {"bottom of the band", 300, 128, {Kind::zoomFrameBody, z.id}},
        {"zoom frame start edge", 210, zoomBarY, {Kind::zoomFrameStartHandle, z.id}},
        {"zoom frame end edge", 390, zoomBarY, {Kind::zoomFrameEndHandle, z.id}},
        {"10 points outside the end edge", 410, zoomBarY, {Kind::zoomFrameEndHandle, z.id}},
        {"16 points outside the start edge", 184, zoomBarY, {Kind::zoomFrameStartHandle, z.id}},
        {"20 points outside: room for a new frame", 420, zoomBarY, {Kind::zoomEmptySpace, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.hit(c.x, c.y), c.expected) << c.name;
    }
}

TEST(TimelineHitTest, OneSliceIsTrimmedFromTheEndsOfTheContent)
{
    const VideoSegment only = slice(0, 20);
    Timeline t(20, {only}, {}, 400);
    struct Case {
        double x;
        TimelineHitTarget expected;
    };
    // Both handle zones include their inner bound, at 16 and at 400 - 16 = 384. The trim handles
    // carry no slice id, unlike the edge handles of a timeline with several slices.
    const Case cases[] = {
        {0, {Kind::trimStartHandle, {}}},   {16, {Kind::trimStartHandle, {}}}, {16.5, {Kind::segmentBody, only.id}},
        {383.9, {Kind::segmentBody, only.id}}, {384, {Kind::trimEndHandle, {}}}, {400, {Kind::trimEndHandle, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.hit(c.x, sliceLaneY), c.expected) << c.x;
    }
}

TEST(TimelineHitTest, NothingToHitWithoutSlicesOrOutput)
{
    // A recording of no length gets no first slice: the lane is empty and D is 0.
    Timeline t(0);
    ASSERT_TRUE(t.model.videoSegments().empty());
    EXPECT_EQ(t.hit(300, sliceLaneY), TimelineHitTarget{});
    // The width is usable here; it is the zero output duration that must not be divided by.
    EXPECT_EQ(t.timeline().keptTimeAtX(300, 1000), 0);
}

TEST(TimelineHitTest, ZoomLaneWithoutRoomHitsNothing)
{
    // Past the content's end the kept time is the end, inside the last frame.
    const ZoomKeyframe last = frame(15, 20);
    Timeline t(20, {slice(0, 20)}, {last});
    // The frame's bar ends at x 1000, so 1030 is out of reach of its end handle, while 10 points
    // out is still within it.
    EXPECT_EQ(t.hit(1030, zoomBarY), TimelineHitTarget{});
    EXPECT_EQ(t.hit(1010, zoomBarY), (TimelineHitTarget{Kind::zoomFrameEndHandle, last.id}));
}

TEST(TimelineHitTest, SliceModeTargets)
{
    const ZoomKeyframe z = frame(4, 8);
    Timeline t(20, {slice(0, 10), slice(10, 20)}, {z});
    t.model.selection().setIsSliceModeEnabled(true);
    EXPECT_EQ(t.hit(300, rulerY), (TimelineHitTarget{Kind::ruler, {}}));
    EXPECT_EQ(t.hit(500, sliceLaneY), (TimelineHitTarget{Kind::sliceMode, {}})) << "over a bar's edge";
    // x 300 is kept 6 s, inside the frame. x 600 is kept 12 s, outside it, which gives the same
    // kind but no id.
    EXPECT_EQ(t.hit(300, 80), (TimelineHitTarget{Kind::sliceZoom, z.id})) << "no bar band in slice mode";
    EXPECT_EQ(t.hit(300, 400), (TimelineHitTarget{Kind::sliceZoom, z.id})) << "nor a lower bound";
    EXPECT_EQ(t.hit(600, zoomBarY), (TimelineHitTarget{Kind::sliceZoom, std::nullopt}));
    // Equality has to look at the id as well, or the checks above would pass with the wrong frame.
    EXPECT_NE((TimelineHitTarget{Kind::sliceZoom, std::nullopt}), (TimelineHitTarget{Kind::sliceZoom, z.id}));
}

TEST(TimelineHitTest, SeekGoesThroughThePlayersRanges)
{
    // Content 0-10 and 20-30 kept; the players play only those ranges back to back.
    Timeline t(30, {slice(0, 10), slice(20, 30)});
    probe(t.model).setPlayerRanges(std::vector<TimeRange>{{0, 10}, {20, 30}});
    // Kept 12 s uses up the 10 s of the first slice and lands 2 s into the second.
    t.timeline().seekToKeptTime(12);
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 12); // content 22, player 12
    // Without ranges the seek goes out in recording time, so the same kept time arrives as 22.
    probe(t.model).setPlayerRanges(std::nullopt);
    t.timeline().seekToKeptTime(12);
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 22);
}

} // namespace
} // namespace tavren::test
