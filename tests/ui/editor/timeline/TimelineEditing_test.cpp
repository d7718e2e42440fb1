// Drags, clicks, splits, new zoom frames and deletion: what each leaves in the view model
// and whether it is one undo step.

#include "TimelineFixtures.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

using Kind = TimelineHitTarget::Kind;

// Drags one edge of the 2x slice per case and checks the content time it lands on. Where no limit
// applies, 100 points move the edge by 12 s: 50 becomes 62 or 38, and a start of 10 becomes 22.
// The other cases overshoot: 50 + 72 is held at 100, 10 - 24 at 0, and 10 + 48 at 49.5, half a
// second before the end.
TEST(TimelineEditing, SliceEdgeDeltaFollowsTheSliceSpeed)
{
    // A 2x slice of 40 s (20 s of output) and a 1x slice of 40 s: 60 s over 1000 points.
    // 100 points of drag show 6 s of output, which a 2x slice plays in 12 s of content.
    struct Case {
        const char* name;
        double dx;
        bool endEdge;
        double expected; // the edited edge
    };
    const Case cases[] = {
        {"end edge right", 100, true, 62},
        {"end edge left", -100, true, 38},
        {"end edge stops at the next slice", 600, true, 100},
        {"start edge right", 100, false, 22},
        {"start edge stops at zero", -200, false, 0},
        {"start edge keeps half a second", 400, false, 49.5},
    };
    for (const Case& c : cases) {
        const VideoSegment fast = slice(10, 50, SegmentSpeed::x2);
        Timeline t(200, {fast, slice(100, 140)});
        // Presses 5 points inside the slice, within its trim zone. The slice's 20 s of output end
        // at a third of the 1000 points, about 333.
        const double edge = c.endEdge ? 1000.0 / 3 - 5 : 5;
        t.drag({edge, sliceLaneY}, {edge + c.dx, sliceLaneY});
        const VideoSegment& edited = t.sliceAt(0);
        EXPECT_NEAR(c.endEdge ? edited.endTime : edited.startTime, c.expected, 1e-9) << c.name;
        EXPECT_EQ(t.undoSteps(), 1U) << c.name;
        // The slices remembered for the resize must be dropped once the drag is over.
        EXPECT_EQ(t.model.selection().segmentsBeforeResize(), std::nullopt) << c.name;
    }
}

TEST(TimelineEditing, ClickOrDragIsDecidedByTwoPoints)
{
    struct Case {
        double dx;
        double dy;
        bool isDrag;
    };
    // Each axis is measured on its own: 1.9 points both ways is about 2.7 points of distance, yet
    // still a click. Exactly 2 points on either axis is a drag.
    const Case cases[] = {{0, 0, false}, {1.9, -1.9, false}, {2, 0, true}, {0, 2, true}, {-2, 0, true}};
    for (const Case& c : cases) {
        // 20 s of output over 1000 points, a gap of 2 s of content after the first slice.
        const VideoSegment a = slice(0, 10);
        // The gap gives the first slice's end room to move right; with no gap it would be held at
        // 10 s and the drag of 2 points would change nothing.
        const VideoSegment b = slice(12, 22);
        Timeline t(22, {a, b});
        // Starts on another panel, so that the switch to the segment panel after a click can be
        // seen.
        t.model.selection().setSidebarPanel(SidebarPanel::cursor);
        t.drag({495, sliceLaneY}, {495 + c.dx, sliceLaneY + c.dy});
        if (c.isDrag) {
            // A drag that is purely vertical counts as a drag but leaves the times alone, so it
            // records no step.
            EXPECT_EQ(t.undoSteps(), c.dx != 0 ? 1U : 0U) << c.dx << "," << c.dy;
            EXPECT_NEAR(t.sliceAt(0).endTime, 10 + c.dx / 50, 1e-9);
            EXPECT_EQ(t.model.selection().segmentId(), std::nullopt);
            EXPECT_FALSE(t.lastSeek());
        } else {
            // The slices are exactly as before; the slice is selected; the preview moved.
            EXPECT_EQ(t.model.videoSegments(), (std::vector{a, b})) << c.dx << "," << c.dy;
            EXPECT_EQ(t.undoSteps(), 0U);
            EXPECT_EQ(t.model.selection().segmentId(), a.id);
            EXPECT_EQ(t.model.selection().sidebarPanel(), SidebarPanel::segment);
            // At 50 points a second, 495 points are 9.9 s. The slice starts at 0 and plays at 1x,
            // so output time and player time agree here.
            EXPECT_NEAR(t.lastSeek().value(), (495 + c.dx) / 50, 1e-9);
            EXPECT_NEAR(t.timeline().interaction().anchorTime, (495 + c.dx) / 50, 1e-9);
        }
        EXPECT_FALSE(t.timeline().interaction().isDragging);
        // The finished gesture must leave no target behind, whether it was a click or a drag.
        EXPECT_EQ(t.timeline().interaction().draggedTarget, TimelineHitTarget{});
    }
}

TEST(TimelineEditing, TrimmingTheOnlySliceIsOneStep)
{
    Timeline t(20, {slice(0, 20)});
    // 250 points to the left on an axis of 20 s are 5 s, so the end goes from 20 to 15.
    t.drag({995, sliceLaneY}, {745, sliceLaneY});
    EXPECT_NEAR(t.sliceAt(0).endTime, 15, 1e-9);
    t.drag({5, sliceLaneY}, {105, sliceLaneY}); // the axis shows 15 s now: 100 points are 1.5 s
    EXPECT_NEAR(t.sliceAt(0).startTime, 1.5, 1e-9);
    EXPECT_EQ(t.undoSteps(), 2U);
    // Takes back only the second trim: the start returns to 0 while the end stays at 15.
    t.model.undo();
    EXPECT_NEAR(t.sliceAt(0).startTime, 0, 1e-9);
    EXPECT_NEAR(t.sliceAt(0).endTime, 15, 1e-9);

    // A click on a trim zone puts the slice back and selects it.
    const VideoSegment before = t.sliceAt(0);
    t.click({3, sliceLaneY});
    EXPECT_EQ(t.model.videoSegments(), std::vector{before});
    EXPECT_EQ(t.model.selection().segmentId(), before.id);
    // One of the two steps was undone above, and the click has added none.
    EXPECT_EQ(t.undoSteps(), 1U);
    EXPECT_NEAR(t.lastSeek().value(), 3.0 / 1000 * 15, 1e-9);
}

// At 50 points a second, 100 points move the frame or its edge by 2 s. The 5000-point drags ask
// for 100 s, which shows the limits: a moved body stops with its 4 s intact, while a dragged end
// edge stretches the frame up to 20 s.
TEST(TimelineEditing, ZoomFrameDragsMoveAndResizeWithinTheContent)
{
    // 20 s over 1000 points; the frame covers 4-8 s (200-400 points).
    struct Case {
        const char* name;
        double from;
        double dx;
        double start;
        double end;
    };
    const Case cases[] = {
        {"body moves", 300, 100, 6, 10},
        {"body stops at the end, keeping its length", 300, 5000, 16, 20},
        {"body stops at the start", 300, -5000, 0, 4},
        {"start edge", 205, -100, 2, 8},
        {"end edge", 395, 100, 4, 10},
        {"end edge beyond the content", 395, 5000, 4, 20},
    };
    for (const Case& c : cases) {
        const ZoomKeyframe z = frame(4, 8);
        Timeline t(20, {slice(0, 20)}, {z});
        t.drag({c.from, zoomBarY}, {c.from + c.dx, zoomBarY});
        EXPECT_NEAR(t.frameAt(0).startTime, c.start, 1e-9) << c.name;
        EXPECT_NEAR(t.frameAt(0).endTime, c.end, 1e-9) << c.name;
        // The edit changes the frame in place; a new id would break whatever refers to the frame,
        // such as the selection.
        EXPECT_EQ(t.frameAt(0).id, z.id) << c.name;
        EXPECT_EQ(t.undoSteps(), 1U) << c.name;
    }
}

TEST(TimelineEditing, AClickOnAZoomFrameLeavesItExactlyAndRecordsNothing)
{
    // A frame whose ends do not survive the trip through output time and back exactly.
    const ZoomKeyframe z = frame(0.1 + 0.2, 2.7 + 0.6);
    // Ends a hair before the other frame starts, so even a tiny shift of that start by rounding
    // could run into this neighbour.
    const ZoomKeyframe previous = frame(0, 0.3 - 1e-12);
    struct Case {
        const char* name;
        double x;
        double dx;
    };
    const Case cases[] = {
        {"body, still", 150, 0},
        {"body, moved under two points", 150, 1.5},
        {"start edge", 35, -1.9},
        {"end edge", 325, 1},
    };
    for (const Case& c : cases) {
        // The 7 s of content fill 700 points whatever the speed, so a second of content is 100
        // points wide. The frame from 0.3 to 3.3 s spans 30 to 330, which puts 35 and 325 just
        // inside its edges.
        Timeline t(7, {slice(0, 7, SegmentSpeed::x1_2)}, {previous, z}, 700);
        t.model.selection().setSidebarPanel(SidebarPanel::camera);
        t.drag({c.x, zoomBarY}, {c.x + c.dx, zoomBarY});
        // Compared exactly, not within a tolerance: a click that wrote back recomputed times would
        // fail here even if they differed only in the last digit.
        EXPECT_EQ(t.model.zoomKeyframes(), (std::vector{previous, z})) << c.name;
        EXPECT_EQ(t.undoSteps(), 0U) << c.name;
        EXPECT_EQ(t.model.selection().zoomKeyframeId(), z.id) << c.name;
        EXPECT_EQ(t.model.selection().sidebarPanel(), SidebarPanel::zoom) << c.name;
        // The panel that was open is remembered, which is what lets a deletion return to it.
        EXPECT_EQ(t.model.selection().previousSidebarPanel(), SidebarPanel::camera) << c.name;
        EXPECT_TRUE(t.lastSeek()) << c.name;
    }
}

// The click sets the start, and the frame is added only if its full width fits before the next
// frame or the end. From 420 it reaches exactly 500, which is allowed; 421 would need 501, and 921
// would need 1001 of 1000 points.
TEST(TimelineEditing, ClickInEmptyZoomLaneAddsAFrameEightyPointsWide)
{
    // 20 s over 1000 points: 80 points are 1.6 s. Another frame may start at 10 s (500 points).
    struct Case {
        const char* name;
        bool withNextFrame;
        double x;
        std::optional<double> length;
    };
    const Case cases[] = {
        {"plenty of room", true, 100, 1.6},
        {"exactly 80 points before the next frame", true, 420, 1.6},
        {"79 points before the next frame", true, 421, std::nullopt},
        {"79 points before the end", false, 921, std::nullopt},
    };
    for (const Case& c : cases) {
        Timeline t(20, {slice(0, 20)}, c.withNextFrame ? std::vector{frame(10, 11)} : std::vector<ZoomKeyframe>{});
        const std::size_t before = t.model.zoomKeyframes().size();
        t.click({c.x, zoomBarY});
        if (c.length) {
            ASSERT_EQ(t.model.zoomKeyframes().size(), before + 1) << c.name;
            // Every case that adds a frame starts it before 10 s, so it must come first, ahead of
            // the frame already there.
            const ZoomKeyframe& added = t.frameAt(0);
            EXPECT_NEAR(added.startTime, c.x / 50, 1e-9) << c.name;
            EXPECT_NEAR(added.endTime - added.startTime, *c.length, 1e-9) << c.name;
            EXPECT_EQ(added.zoomLevel, 1.5) << c.name;
            EXPECT_EQ(t.undoSteps(), 1U) << c.name;
            // Adding a frame does not select it.
            EXPECT_EQ(t.model.selection().zoomKeyframeId(), std::nullopt) << c.name;
        } else {
            EXPECT_EQ(t.model.zoomKeyframes().size(), before) << c.name;
            EXPECT_EQ(t.undoSteps(), 0U) << c.name;
        }
    }
}

TEST(TimelineEditing, SliceModeSplitsSlicesAndZoomFrames)
{
    const ZoomKeyframe z = frame(4, 8);
    Timeline t(20, {slice(0, 20)}, {z});
    t.model.selection().setIsSliceModeEnabled(true);

    // A drag in the lanes changes nothing until it is released.
    t.press({300, sliceLaneY});
    // The cut is made where the button is released: 340 points are 6.8 s, while the press at 300
    // would have given 6 s.
    t.moveTo({340, sliceLaneY});
    EXPECT_EQ(t.model.videoSegments().size(), 1U);
    EXPECT_FALSE(t.lastSeek());
    t.release();
    ASSERT_EQ(t.model.videoSegments().size(), 2U);
    EXPECT_NEAR(t.sliceAt(0).endTime, 6.8, 1e-9);
    EXPECT_EQ(t.undoSteps(), 1U);

    // 380 points are 7.6 s in a frame ending at 8 s. The cut would leave a piece of 0.4 s, so it
    // is refused and no step is recorded. Splitting the slice has not changed the output length,
    // so a second is still 50 points.
    t.click({380, zoomBarY}); // 0.4 s before the frame's end
    EXPECT_EQ(t.model.zoomKeyframes().size(), 1U);
    EXPECT_EQ(t.undoSteps(), 1U);
    t.click({300, zoomBarY});
    ASSERT_EQ(t.model.zoomKeyframes().size(), 2U);
    EXPECT_NEAR(t.frameAt(0).endTime, 6, 1e-9);
    EXPECT_NEAR(t.frameAt(1).startTime, 6, 1e-9);
    EXPECT_EQ(t.undoSteps(), 2U);
    // With slice mode on, a click in the empty part of the lane does not add a frame as it would
    // otherwise.
    t.click({700, zoomBarY}); // no frame there
    EXPECT_EQ(t.undoSteps(), 2U);
}

TEST(TimelineEditing, ScrubbingDragsAndClicksMoveThePlayheadOnly)
{
    Timeline t(20, {slice(0, 20)});
    t.press({200, rulerY});
    t.moveTo({300, rulerY});
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 6);
    // The hover time follows the pointer during the scrub, together with the preview and the
    // playhead.
    EXPECT_DOUBLE_EQ(t.timeline().interaction().hoverTime.value(), 6);
    EXPECT_DOUBLE_EQ(t.timeline().playheadKeptTime(), 6);
    t.release({400, rulerY});
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 8);
    EXPECT_DOUBLE_EQ(t.timeline().interaction().anchorTime, 8);
    t.click({500, sliceLaneY}); // the only slice's body: selected
    EXPECT_EQ(t.model.selection().segmentId(), t.sliceAt(0).id);
    // Seeking and selecting are not edits, so the undo history stays empty.
    EXPECT_EQ(t.undoSteps(), 0U);
}

TEST(TimelineEditing, DeleteRemovesTheSelectionButNeverTheLastSlice)
{
    const VideoSegment a = slice(0, 10);
    const VideoSegment b = slice(10, 20);
    const ZoomKeyframe z = frame(4, 8);
    Timeline t(20, {a, b}, {z});
    // The panel that must come back after each deletion, once the click on a frame or slice has
    // replaced it.
    t.model.selection().setSidebarPanel(SidebarPanel::microphone);

    t.timeline().deleteSelection(); // nothing selected
    EXPECT_EQ(t.undoSteps(), 0U);

    t.click({300, zoomBarY});
    t.timeline().deleteSelection();
    EXPECT_TRUE(t.model.zoomKeyframes().empty());
    EXPECT_EQ(t.model.selection().sidebarPanel(), SidebarPanel::microphone);
    EXPECT_EQ(t.undoSteps(), 1U);

    // 750 points are 15 s, inside the second slice.
    t.click({750, sliceLaneY});
    t.timeline().deleteSelection();
    EXPECT_EQ(t.model.videoSegments(), std::vector{a});
    EXPECT_EQ(t.model.selection().segmentId(), std::nullopt);
    EXPECT_EQ(t.model.selection().sidebarPanel(), SidebarPanel::microphone);
    EXPECT_EQ(t.undoSteps(), 2U);

    // With one slice left the axis shows 10 s, so 500 points are 5 s, inside that slice.
    t.click({500, sliceLaneY});
    // Makes sure something is selected, so that the deletion below does nothing because this is
    // the last slice and not for want of a selection.
    ASSERT_EQ(t.model.selection().segmentId(), a.id);
    t.timeline().deleteSelection();
    EXPECT_EQ(t.model.videoSegments(), std::vector{a});
    EXPECT_EQ(t.undoSteps(), 2U);
}

} // namespace
} // namespace tavren::test
