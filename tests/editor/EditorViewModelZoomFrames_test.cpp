// Zoom-frame editing, selection with its sidebar panel, and the timeline zoom.

#include "EditorFixtures.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// Kept end 30 (no slices), frames [2, 5] and [10, 14].
struct TwoFrames : Editor {
    ZoomKeyframe early = frame(2, 5);
    // The level of 2.0 and the disabled flag both differ from what a newly added frame gets, so
    // the split test can tell copied settings from defaults.
    ZoomKeyframe late = frame(10, 14, 2.0, true);

    TwoFrames()
    {
        setRecording(30);
        model.setZoomKeyframes({early, late});
        // Forgets the announcements of the setup, so each test counts only its own.
        forget();
    }
    const ZoomKeyframe& at(std::size_t i) const { return model.zoomKeyframes().at(i); }
};

// The two questions are answered independently. canAddZoom only asks whether the time falls inside
// a frame, both ends included; availableZoomDuration measures to the next frame that starts later,
// or to the kept end, without asking whether the time is free.
TEST(EditorViewModelZoomFrames, RoomForANewFrame)
{
    TwoFrames editor;
    struct Case {
        double t;
        bool canAdd;
        double available;
    };
    // At 5 the first frame still holds the time, yet 10 - 5 = 5 s are reported. At 10 the frame
    // starting there isn't later, so the distance runs to the kept end: 20. At 31 the time is free
    // but the room is 30 - 31 = -1; the result isn't held at zero, so callers must expect a
    // negative number.
    for (const Case c : {Case{5, false, 5}, Case{6, true, 4}, Case{20, true, 10}, Case{10, false, 20},
                         Case{0, true, 2}, Case{31, true, -1}}) {
        EXPECT_EQ(editor.model.canAddZoom(c.t), c.canAdd) << c.t;
        EXPECT_DOUBLE_EQ(editor.model.availableZoomDuration(c.t), c.available) << c.t;
    }
    Editor none;
    none.setRecording(30);
    EXPECT_TRUE(none.model.canAddZoom(3));
}

// Once slices exist, the kept end is their total length and not the recording's 30 s.
TEST(EditorViewModelZoomFrames, KeptEndIsTheSlicesLengthWhenThereAreSlices)
{
    Editor editor;
    editor.setRecording(30);
    editor.model.setVideoSegments({slice(0, 5), slice(10, 12, SegmentSpeed::x2)});
    // The slices keep 5 + 2 = 7 s, and 7 - 1 leaves 6. The double speed of the second slice
    // doesn't shorten this, because zoom frames are placed in kept time, not in output time.
    EXPECT_DOUBLE_EQ(editor.model.availableZoomDuration(1), 6);
}

// An added frame is fitted between zero and the kept end, then refused if it overlaps another.
// Touching is allowed: [6, 10] may end where the next frame starts.
TEST(EditorViewModelZoomFrames, AddingAFrame)
{
    struct Case {
        const char* name;
        double start;
        double duration;
        std::optional<TimeRange> added;
        int announcements = 0; // the sort announces only when it moved the new frame
    };
    // A start of -1 moves to 0 with the full 1.5 s kept, rather than being trimmed to 0.5 s. At 28
    // the 5 s are cut to the 2 s that remain, while at 29.95 only 0.05 s remains and nothing is
    // added. The frame at 28 already belongs last, so sorting moves nothing and one announcement
    // is enough.
    const Case cases[] = {
        {"between, touching the next", 6, 4, TimeRange{6, 10}, 2},
        {"overlapping", 4, 3, std::nullopt},
        {"before zero", -1, 1.5, TimeRange{0, 1.5}, 2},
        {"past the kept end", 29.95, 5, std::nullopt},
        {"clipped at the kept end", 28, 5, TimeRange{28, 30}, 1},
    };
    for (const Case& c : cases) {
        TwoFrames editor;
        editor.model.addZoomKeyframe(c.start, c.duration);
        // A refused frame must leave no trace: no list change, no announcement and no analytics
        // event.
        if (!c.added) {
            EXPECT_EQ(editor.model.zoomKeyframes().size(), 2U) << c.name;
            EXPECT_TRUE(editor.announced.empty() && editor.analytics.sent.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(editor.model.zoomKeyframes().size(), 3U) << c.name;
        // The model gives the new frame its id, so the test finds it as the one that is neither of
        // the two known frames.
        const auto added = std::find_if(editor.model.zoomKeyframes().begin(), editor.model.zoomKeyframes().end(),
                                        [&](const ZoomKeyframe& f) { return f.id != editor.early.id && f.id != editor.late.id; });
        EXPECT_EQ(added->startTime, c.added->start) << c.name;
        EXPECT_EQ(added->endTime, c.added->end) << c.name;
        // New frames start at level 1.5, which is also what resetting a frame's level returns to.
        EXPECT_EQ(added->zoomLevel, 1.5) << c.name;
        EXPECT_FALSE(added->isDisabled) << c.name;
        EXPECT_TRUE(std::is_sorted(editor.model.zoomKeyframes().begin(), editor.model.zoomKeyframes().end(),
                                   [](const auto& x, const auto& y) { return x.startTime < y.startTime; }))
            << c.name;
        EXPECT_EQ(editor.count(Field::zoomKeyframes), c.announcements) << c.name;
        EXPECT_EQ(editor.events(), std::vector<std::string>{"zoom_keyframe_added"}) << c.name;
    }
}

// With no neighbours to check against, the start still moves to 0 and the whole 3 s are kept,
// ending at 3 and not at 2.
TEST(EditorViewModelZoomFrames, AddingToAnEmptyList)
{
    Editor editor;
    editor.setRecording(30);
    editor.model.addZoomKeyframe(-1, 3);
    ASSERT_EQ(editor.model.zoomKeyframes().size(), 1U);
    EXPECT_EQ(editor.model.zoomKeyframes()[0].startTime, 0);
    EXPECT_EQ(editor.model.zoomKeyframes()[0].endTime, 3);
}

// Giving one bound resizes the frame; giving both moves it and keeps its length. A resize
// announces once and a move twice, and giving neither bound does nothing at all.
TEST(EditorViewModelZoomFrames, MovingAndResizing)
{
    struct Case {
        const char* name;
        std::vector<ZoomKeyframe> frames;
        std::size_t edited;
        std::optional<double> start;
        std::optional<double> end;
        TimeRange expected;
        int announcements;
    };
    // The shortest length is half a second, or the frame's own length if that is less. A start of
    // 13.8 on [10, 14] therefore stops at 13.5, while the 0.3 s frame can't shrink and stays at
    // 10, though the call is still announced. Moving [10, 14] to 18 stops at the frame starting at
    // 20 and gives [16, 20]. When both neighbours are in the way the previous one decides: [6, 10]
    // sent to 2 lands on [5, 9], even though that runs over the frame at 7.
    const Case cases[] = {
        {"start stops at the previous frame", {frame(2, 5), frame(10, 14)}, 1, 3, {}, {5, 14}, 1},
        {"start keeps half a second", {frame(2, 5), frame(10, 14)}, 1, 13.8, {}, {13.5, 14}, 1},
        {"a short frame keeps its own length", {frame(10, 10.3)}, 0, 10.2, {}, {10.0, 10.3}, 1},
        {"start below zero", {frame(1, 4)}, 0, -2, {}, {0, 4}, 1},
        {"end at the kept end", {frame(10, 14)}, 0, {}, 40, {10, 30}, 1},
        {"end stops at the next frame", {frame(10, 14), frame(20, 22)}, 0, {}, 40, {10, 20}, 1},
        {"end keeps half a second", {frame(10, 14)}, 0, {}, 10.1, {10, 10.5}, 1},
        {"move stops at the next frame", {frame(10, 14), frame(20, 22)}, 0, 18, 22, {16, 20}, 2},
        {"move stops at zero", {frame(5, 9)}, 0, -2, 2, {0, 4}, 2},
        {"move: the previous frame wins", {frame(0, 5), frame(6, 10), frame(7, 9)}, 1, 2, 6, {5, 9}, 2},
        {"neither given", {frame(5, 9)}, 0, {}, {}, {5, 9}, 0},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.setRecording(30);
        editor.model.setZoomKeyframes(c.frames);
        editor.forget();
        // Bounds are passed as optionals, so a resize leaves the other end empty instead of
        // repeating its old value.
        editor.model.updateZoomKeyframe(c.frames[c.edited].id, c.start, c.end);
        // Reading by the old index works because no case changes the order of the list; the id
        // check below confirms it is still the same frame.
        const ZoomKeyframe& edited = editor.model.zoomKeyframes()[c.edited];
        EXPECT_DOUBLE_EQ(edited.startTime, c.expected.start) << c.name;
        EXPECT_DOUBLE_EQ(edited.endTime, c.expected.end) << c.name;
        EXPECT_EQ(edited.id, c.frames[c.edited].id) << c.name;
        EXPECT_EQ(editor.count(Field::zoomKeyframes), c.announcements) << c.name;
        EXPECT_TRUE(editor.analytics.sent.empty()) << c.name;
    }
}

TEST(EditorViewModelZoomFrames, SplittingKeepsTheFirstPartsIdentity)
{
    TwoFrames editor;
    editor.model.selection().selectZoomKeyframe(editor.late.id);
    editor.forget();
    // A cut at 10.4 would leave a first part of only 0.4 s, so it is refused, as is an id that
    // names no frame. Both return false without an announcement.
    EXPECT_FALSE(editor.model.splitZoomKeyframe(editor.late.id, 10.4));
    EXPECT_FALSE(editor.model.splitZoomKeyframe(Uuid::random(), 12));
    EXPECT_TRUE(editor.announced.empty());

    EXPECT_TRUE(editor.model.splitZoomKeyframe(editor.late.id, 12));
    ASSERT_EQ(editor.model.zoomKeyframes().size(), 3U);
    const ZoomKeyframe& first = editor.at(1);
    const ZoomKeyframe& second = editor.at(2);
    EXPECT_EQ(first.id, editor.late.id);
    EXPECT_EQ(first.endTime, 12);
    EXPECT_NE(second.id, editor.late.id);
    EXPECT_EQ(second.startTime, 12);
    EXPECT_EQ(second.endTime, 14);
    // The second part copies the level and the disabled flag; only its id and start are new.
    EXPECT_EQ(second.zoomLevel, 2.0);
    EXPECT_TRUE(first.isDisabled && second.isDisabled);
    EXPECT_EQ(editor.count(Field::zoomKeyframes), 2);
    // The selection follows the id, which stays with the first part, so the panel the user is
    // editing in doesn't close on a split.
    EXPECT_EQ(editor.model.selection().zoomKeyframeId(), editor.late.id);
    EXPECT_TRUE(editor.analytics.sent.empty());
}

TEST(EditorViewModelZoomFrames, DeletingClearsTheSelectionAndSignalsOnlyARealDeletion)
{
    TwoFrames editor;
    // Opened before the frame is selected, so that selecting stores it as the panel to go back to
    // after the deletion.
    editor.model.selection().setSidebarPanel(SidebarPanel::keyboard);
    editor.model.selection().selectZoomKeyframe(editor.early.id);
    editor.forget();
    editor.model.deleteZoomKeyframe(editor.early.id);
    EXPECT_EQ(editor.model.zoomKeyframes(), std::vector{editor.late});
    // Deleting the selected frame also clears the selection; otherwise the id would outlive the
    // frame it names.
    EXPECT_EQ(editor.model.selection().zoomKeyframeId(), std::nullopt);
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::keyboard);

    EXPECT_EQ(editor.events(), std::vector<std::string>{"zoom_keyframe_deleted"});

    // An id that names no frame deletes nothing, so nothing is announced or signalled.
    editor.forget();
    editor.model.deleteZoomKeyframe(Uuid::random());
    EXPECT_EQ(editor.model.zoomKeyframes(), std::vector{editor.late});
    EXPECT_EQ(editor.events(), std::vector<std::string>{});
    EXPECT_EQ(editor.count(Field::zoomKeyframes), 0);
}

TEST(EditorViewModelZoomFrames, FrameSettings)
{
    TwoFrames editor;
    editor.model.setZoomKeyframeLevel(editor.early.id, 7);
    EXPECT_EQ(editor.at(0).zoomLevel, 7); // not limited here
    editor.model.resetZoomKeyframeLevel(editor.early.id);
    EXPECT_EQ(editor.at(0).zoomLevel, 1.5);
    editor.model.toggleZoomKeyframeDisabled(editor.early.id);
    EXPECT_TRUE(editor.at(0).isDisabled);
    // Setting, resetting and toggling each announce the list once.
    EXPECT_EQ(editor.count(Field::zoomKeyframes), 3);

    // A third frame, so that applying a level to all has more than the two fixture frames to
    // reach.
    editor.model.addZoomKeyframe(20, 2);
    editor.model.setZoomKeyframeLevel(editor.late.id, 3.25);
    editor.forget();
    editor.model.applyZoomLevelToAllKeyframes(editor.late.id);
    // Three announcements for three frames: the source frame is counted too, although it already
    // has the level.
    EXPECT_EQ(editor.count(Field::zoomKeyframes), 3);
    for (const ZoomKeyframe& f : editor.model.zoomKeyframes()) {
        EXPECT_EQ(f.zoomLevel, 3.25);
    }
    // An unknown id must be a no-op in each of these calls, including the one that would otherwise
    // write to the whole list.
    editor.forget();
    editor.model.setZoomKeyframeLevel(Uuid::random(), 2);
    editor.model.applyZoomLevelToAllKeyframes(Uuid::random());
    editor.model.toggleZoomKeyframeDisabled(Uuid::random());
    EXPECT_TRUE(editor.announced.empty() && editor.analytics.sent.empty());
}

TEST(EditorViewModelZoomFrames, SelectionKeepsThePanelOpenBeforeIt)
{
    TwoFrames editor;
    const VideoSegment s = slice(0, 30);
    editor.model.setVideoSegments({s});
    // The panel that has to survive two selections in a row.
    editor.model.selection().setSidebarPanel(SidebarPanel::camera);

    editor.model.selection().selectSegment(s.id);
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::segment);
    EXPECT_EQ(editor.model.selectedSegment(), s);
    // Going straight from a slice to a zoom frame drops the slice selection. The remembered panel
    // must stay camera: if the slice panel were remembered instead, closing the zoom panel would
    // open a slice panel with nothing selected.
    editor.model.selection().selectZoomKeyframe(editor.early.id);
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::zoom);
    EXPECT_EQ(editor.model.selection().segmentId(), std::nullopt);
    EXPECT_EQ(editor.model.selectedZoomKeyframe(), editor.early);
    EXPECT_EQ(editor.model.selection().previousSidebarPanel(), SidebarPanel::camera);

    editor.model.deleteZoomKeyframe(editor.early.id);
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::camera);

    // No previous panel: back to the background panel.
    editor.model.selection().selectZoomKeyframe(editor.late.id);
    editor.model.selection().setPreviousSidebarPanel(std::nullopt);
    // Emptying the list removes the selected frame, which closes its panel just as a deletion
    // does.
    editor.model.setZoomKeyframes({});
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::background);
}

// The level runs geometrically from the whole output at 0 to 2 visible seconds at 1. Half way
// through 200 s that is the square root of 200 * 2, or 20 s. Levels outside 0 to 1 are held to
// that range.
TEST(EditorViewModelZoomFrames, TimelineZoomLevel)
{
    struct Case {
        const char* name;
        double outputDuration;
        double written;
        std::optional<double> visible;
        double readBack;
    };
    // At zero or below there is no visible span, which stands for showing everything. An output of
    // 1.5 s is already shorter than the closest view of 2 s, so it can't be zoomed and reads back
    // as 0.
    const Case cases[] = {
        {"half way", 200, 0.5, 20, 0.5},
        {"fully", 200, 1, 2, 1},
        {"beyond fully", 200, 3, 2, 1},
        {"zero", 200, 0, std::nullopt, 0},
        {"negative", 200, -1, std::nullopt, 0},
        {"too short to zoom", 1.5, 0.5, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.setRecording(c.outputDuration);
        // With no slices, the output lasts as long as the recording, so the case's duration is
        // what the model passes here.
        editor.model.selection().setTimelineZoomLevel(c.written, editor.model.outputDuration());
        if (c.visible) {
            ASSERT_TRUE(editor.model.selection().timelineVisibleSeconds()) << c.name;
            // The value passes through a power and a logarithm, so it is compared within a
            // tolerance instead of exactly.
            EXPECT_NEAR(*editor.model.selection().timelineVisibleSeconds(), *c.visible, 1e-9) << c.name;
        } else {
            EXPECT_EQ(editor.model.selection().timelineVisibleSeconds(), std::nullopt) << c.name;
        }
        const double level = editor.model.selection().timelineZoomLevel(editor.model.outputDuration());
        EXPECT_NEAR(level, c.readBack, 1e-9) << c.name;
    }
    Editor gesture;
    gesture.setRecording(200);
    // Visible seconds can also be set directly, past the closest view. One second is less than 2,
    // and the level read back is still held at 1.
    gesture.model.selection().setTimelineVisibleSeconds(1);
    EXPECT_EQ(gesture.model.selection().timelineZoomLevel(gesture.model.outputDuration()), 1);
}

} // namespace
} // namespace tavren::test
