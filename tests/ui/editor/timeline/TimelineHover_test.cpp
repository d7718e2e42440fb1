// Hover scrubbing, its anchor and the pointer shapes.

#include "TimelineFixtures.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

using Kind = TimelineHitTarget::Kind;

// Drives the pointer over the timeline and checks what it seeks, what it shows and what it leaves
// behind. Entering while paused stores the playhead as the anchor, moving seeks to the time under
// the pointer, and leaving seeks back to the anchor and clears the hover state. Playback, slice
// mode, drags and edits each change a part of that cycle. The last tests follow the pointer shape,
// which comes from the hit target, and the signals sent when it or the hover state changes.
TEST(TimelineHover, PausedHoverScrubsAndLeavingReturnsToThePlayhead)
{
    Timeline t(20, {slice(0, 20)});
    // Sets the playhead before the pointer enters, as that is the moment the anchor is taken. At
    // 50 points per second, x 200 then scrubs to 4 s and x 500 to 10 s.
    t.model.seek(3);
    t.hover({200, sliceLaneY});
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 4);
    t.hover({500, zoomBarY});
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 10);
    EXPECT_DOUBLE_EQ(t.timeline().interaction().anchorTime, 3);
    EXPECT_DOUBLE_EQ(t.timeline().playheadKeptTime(), 3) << "the main playhead stays at the anchor";
    t.leave();
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 3);
    const TimelineInteractionState& state = t.timeline().interaction();
    EXPECT_FALSE(state.isHovering);
    EXPECT_EQ(state.hoverTime, std::nullopt);
    EXPECT_EQ(state.hoverLocation, std::nullopt);
    EXPECT_EQ(state.hoveredTarget, TimelineHitTarget{});
    EXPECT_EQ(t.timeline().pointer(), TimelinePointer::arrow);
}

TEST(TimelineHover, NoScrubbingWhilePlayingOrInSliceMode)
{
    struct Case {
        const char* name;
        bool playing;
        bool sliceMode;
    };
    const Case cases[] = {{"playing", true, false}, {"slice mode", false, true}};
    for (const Case& c : cases) {
        Timeline t(20, {slice(0, 20)});
        t.model.seek(3);
        t.model.setIsPlaying(c.playing);
        t.model.selection().setIsSliceModeEnabled(c.sliceMode);
        // Drops the seek made by the setup, so that lastSeek() can report just what hovering and
        // leaving do.
        t.screen->seeks.clear();
        t.hover({200, sliceLaneY});
        t.model.setCurrentTime(5); // playback moves on
        t.hover({300, sliceLaneY});
        // The hover time follows the pointer, 300 / 50 = 6, even where no seek goes out.
        EXPECT_DOUBLE_EQ(t.timeline().interaction().hoverTime.value(), 6) << c.name;
        t.leave();
        EXPECT_FALSE(t.lastSeek()) << c.name;
        // While playing the anchor follows the playhead on every hover event.
        EXPECT_DOUBLE_EQ(t.timeline().interaction().anchorTime, c.playing ? 5 : 3) << c.name;
    }
}

TEST(TimelineHover, PlaybackStoppingWhileHoveringMovesTheAnchor)
{
    Timeline t(20, {slice(0, 20)});
    t.model.setIsPlaying(true);
    t.hover({200, sliceLaneY});
    // No hover event follows this step, so stopping playback has to move the anchor to 7 itself.
    // Otherwise leaving would return to where the playhead stood when the pointer came in.
    t.model.setCurrentTime(7);
    t.model.setIsPlaying(false);
    t.leave();
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 7);
}

TEST(TimelineHover, LeavingDuringADragDoesNotRestore)
{
    Timeline t(20, {slice(0, 20)});
    t.hover({200, rulerY});
    t.press({200, rulerY});
    t.leave();
    t.screen->seeks.clear();
    // x 1200 would be 24 s; the drag goes on outside the view and is held to the 20 s of output.
    t.moveTo({1200, rulerY});
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 20) << "the drag scrubs on, to the end";
    EXPECT_FALSE(t.timeline().interaction().isHovering);
    t.release();
    EXPECT_EQ(t.timeline().pointer(), TimelinePointer::arrow);
}

TEST(TimelineHover, TheAnchorKeepsItsRecordingTimeWhenSlicesChange)
{
    const VideoSegment first = slice(0, 5);
    Timeline t(20, {first, slice(5, 20)});
    t.model.seek(8);
    t.hover({100, sliceLaneY});
    // The anchor is in kept time, so it has to shift when content before it goes: kept 8 s becomes
    // 8 - 5 = 3 s. The remaining slice starts at 5 s of the recording, and 5 + 3 brings the seek
    // on leaving back to 8.
    t.model.deleteSegment(first.id);
    EXPECT_DOUBLE_EQ(t.timeline().interaction().anchorTime, 3);
    t.leave();
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 8) << "the same moment of the recording";
}

TEST(TimelineHover, PointerShapePerTarget)
{
    // Slices 0-10 and 10-20; a frame over 4-8 s (200-400 points).
    struct Case {
        const char* name;
        bool sliceMode;
        double x;
        double y;
        TimelinePointer pointer;
    };
    // The edge cases sit 5 points from an edge, within its 16-point reach, while x 700 is kept 14
    // s, clear of the frame. Slice mode shows scissors on both lanes but leaves the ruler its
    // arrow.
    const Case cases[] = {
        {"ruler", false, 300, rulerY, TimelinePointer::arrow},
        {"slice body", false, 300, sliceLaneY, TimelinePointer::arrow},
        {"slice edge", false, 495, sliceLaneY, TimelinePointer::resizeLeftRight},
        {"zoom frame edge", false, 205, zoomBarY, TimelinePointer::resizeLeftRight},
        {"zoom frame body", false, 300, zoomBarY, TimelinePointer::openHand},
        {"empty zoom lane", false, 700, zoomBarY, TimelinePointer::crosshair},
        {"outside the bar band", false, 700, 135, TimelinePointer::arrow},
        {"slice lane in slice mode", true, 300, sliceLaneY, TimelinePointer::scissors},
        {"zoom lane in slice mode", true, 700, zoomBarY, TimelinePointer::scissors},
        {"ruler in slice mode", true, 700, rulerY, TimelinePointer::arrow},
    };
    for (const Case& c : cases) {
        Timeline t(20, {slice(0, 10), slice(10, 20)}, {frame(4, 8)});
        t.model.selection().setIsSliceModeEnabled(c.sliceMode);
        t.hover({c.x, c.y});
        EXPECT_EQ(t.timeline().pointer(), c.pointer) << c.name;
    }
}

TEST(TimelineHover, AfterADragThePointerMatchesWhatIsUnderIt)
{
    Timeline t(20, {slice(0, 20)}, {frame(4, 8)});
    std::vector<TimelinePointer> shown;
    QObject::connect(&t.timeline(), &TimelineController::pointerChanged,
                     [&](TimelinePointer pointer) { shown.push_back(pointer); });
    t.hover({205, zoomBarY});
    t.press({205, zoomBarY});
    t.hover({305, zoomBarY});
    // The drag takes the start edge about 100 points right, near x 300, so the spot that was the
    // frame's body is now its edge. The pointer has to be worked out again from the new layout,
    // without waiting for another move.
    t.release({305, zoomBarY});
    // The frame's start edge moved under the pointer.
    EXPECT_EQ(t.timeline().pointer(), TimelinePointer::resizeLeftRight);
    t.hover({350, zoomBarY});
    EXPECT_EQ(t.timeline().pointer(), TimelinePointer::openHand);
    // The list holds changes, not events: the open hand shows up between press and release, the
    // release corrects it to the resize shape, and moving on to 350 gives the open hand again.
    EXPECT_EQ(shown, (std::vector{TimelinePointer::resizeLeftRight, TimelinePointer::openHand,
                                  TimelinePointer::resizeLeftRight, TimelinePointer::openHand}));
}

TEST(TimelineHover, ChangesAreAnnouncedOnlyWhenSomethingDiffers)
{
    Timeline t(20, {slice(0, 20)});
    int announced = 0;
    QObject::connect(&t.timeline(), &TimelineController::changed, [&] { ++announced; });
    t.hover({200, rulerY});
    EXPECT_EQ(announced, 1);
    t.hover({200, rulerY});
    EXPECT_EQ(announced, 1);
    // One point further the target is still the ruler; the new location and time alone are enough
    // for a signal.
    t.hover({201, rulerY});
    EXPECT_EQ(announced, 2);
}

} // namespace
} // namespace tavren::test
