// The view model's fields, announcements, change hooks and derived values.

#include "EditorFixtures.h"
#include "rendering/TimeAxes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavren::test {
namespace {

// An editor with no recording and no edits holds the defaults of each settings record, so later
// tests can set one field and take the rest as given.
TEST(EditorViewModelState, StartsEmptyAndUnloadedWithDefaultRecords)
{
    Editor editor;
    const EditorViewModel& model = editor.model;
    EXPECT_FALSE(model.project().isLoaded);
    EXPECT_TRUE(model.videoSegments().empty());
    EXPECT_TRUE(model.zoomKeyframes().empty());
    EXPECT_EQ(model.document().value().playbackRate, 1.0F);
    EXPECT_EQ(model.selection().sidebarPanel(), SidebarPanel::background);
    // The previous panel starts as background and not as an empty optional, so closing a first
    // selection already has a panel to go back to.
    EXPECT_EQ(model.selection().previousSidebarPanel(), SidebarPanel::background);
    EXPECT_EQ(model.document().value().cursorSettings, CursorSettings{});
    EXPECT_EQ(model.document().value().cameraSettings, CameraSettings{});
    EXPECT_EQ(model.document().value().animationSettings, AnimationSettings{});
    EXPECT_EQ(model.document().value().zoomSettings, ZoomSettings{});
    EXPECT_EQ(model.document().value().keyboardSettings, KeyboardSettings{});
    EXPECT_EQ(model.document().value().backgroundSettings, BackgroundSettings{});
    EXPECT_EQ(model.document().value().outputAspectRatio, OutputAspectRatio::automatic);
    EXPECT_EQ(model.project().displayScaleFactor, 1.0);
    EXPECT_FALSE(model.faceTracking().task());
}

// Pauses are taken off the recorded length, and the result stops at zero. Two pauses of 5 s and 2
// s in 30 s leave 23; pauses of 7 s and 4 s in a 10 s recording would leave -1 and give 0.
TEST(EditorViewModelState, SourceDurationLeavesOutThePausedSpans)
{
    struct Case {
        const char* name;
        double duration;
        std::vector<PausePeriod> pauses;
        double expected;
    };
    const Case cases[] = {
        {"two pauses", 30, {{10, 15}, {20, 22}}, 23},
        {"pauses longer than the recording", 10, {{1, 8}, {8, 12}}, 0},
        {"no pauses", 12, {}, 12},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.setRecording(c.duration, c.pauses);
        EXPECT_DOUBLE_EQ(editor.model.project().sourceDuration(), c.expected) << c.name;
    }
    // This editor never gets setRecording; the duration is written straight into the project. With
    // no pauses to take off, the 7 comes back unchanged.
    Editor withoutMetadata;
    editProject(withoutMetadata.model, [](LoadedProject& project) { project.duration = 7; });
    EXPECT_EQ(withoutMetadata.model.project().sourceDuration(), 7);
}

// The two pauses at 5 s tie on the sort key and keep the order they were given in, while {20, 22}
// moves from first to last. A sort that isn't stable could swap the tied pair.
TEST(EditorViewModelState, PauseTimelineSortsByPauseTimeKeepingTiesInFileOrder)
{
    Editor editor;
    editor.setRecording(40, {{20, 22}, {5, 6}, {5, 7}});
    const std::vector<PausePeriod> expected{{5, 6}, {5, 7}, {20, 22}};
    EXPECT_EQ(editor.model.project().pauseTimeline().pauses, expected);
}

// Whether an equal write is announced depends on the field. The waveform is compared by value and
// stays quiet, while the deleted ranges and the project are announced again even when nothing in
// them differs. A listener must therefore not take an announcement as proof of a new value.
TEST(EditorViewModelState, WritesAnnounceOnlyRealChanges)
{
    struct Case {
        const char* name;
        Field field;
        std::function<void(EditorViewModel&)> first;
        std::function<void(EditorViewModel&)> second;
        int expected; // announcements of the second write
    };
    // NaN compares unequal to itself, so writing it twice counts as a change each time. The last
    // two cases need no first write, because they write back what a fresh model already holds.
    const Case cases[] = {
        {"waveform, equal values", Field::audioWaveformSamples,
         [](auto& m) { m.setAudioWaveformSamples({0.1F, 0.5F}); },
         [](auto& m) { m.setAudioWaveformSamples({0.1F, 0.5F}); }, 0},
        {"waveform, one value differs", Field::audioWaveformSamples,
         [](auto& m) { m.setAudioWaveformSamples({0.1F, 0.5F}); },
         [](auto& m) { m.setAudioWaveformSamples({0.1F, 0.6F}); }, 1},
        {"current time NaN always differs", Field::currentTime, [](auto& m) { m.setCurrentTime(NAN); },
         [](auto& m) { m.setCurrentTime(NAN); }, 1},
        {"deleted ranges, empty onto empty", Field::deletedTimeRanges, [](auto&) {},
         [](auto& m) { probe(m).setDeletedTimeRanges({}); }, 1},
        {"project, the same again", Field::project, [](auto&) {}, [](auto& m) { m.setProject(m.project()); }, 1},
    };
    for (const Case& c : cases) {
        Editor editor;
        c.first(editor.model);
        // Drops what the first write announced, so the count below belongs to the second write
        // alone.
        editor.forget();
        c.second(editor.model);
        EXPECT_EQ(editor.count(c.field), c.expected) << c.name;
    }
}

// The selection check must run even when the list compares equal. If the early exit for equal
// values skipped it, an id that names no slice would stay selected and its panel would stay open.
TEST(EditorViewModelState, EqualSliceListAnnouncesNothingButStillRepairsTheSelection)
{
    Editor editor;
    const VideoSegment kept = slice(0, 10);
    editor.model.setVideoSegments({kept});
    // A random id matches no slice, which leaves the selection pointing at nothing while the slice
    // panel is open.
    editor.model.selection().setSegmentId(Uuid::random());
    editor.model.selection().setSidebarPanel(SidebarPanel::segment);
    editor.forget();

    // The same slice with the same id, so the lists are equal and only the selection has anything
    // to put right.
    editor.model.setVideoSegments({kept});

    EXPECT_EQ(editor.count(Field::videoSegments), 0);
    EXPECT_EQ(editor.model.selection().segmentId(), std::nullopt);
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::background);
}

// With face following on, a crop zoom of 1.2 is raised to 2.0, not merely to the 1.5 that is
// already accepted; 1.5 and 2.5 pass unchanged.
TEST(EditorViewModelState, FollowingAFaceRaisesASmallCropZoom)
{
    struct Case {
        double cropZoom;
        double expected;
    };
    for (const Case c : {Case{1.2, 2.0}, Case{1.5, 1.5}, Case{2.5, 2.5}}) {
        Editor editor;
        CameraSettings camera;
        camera.followsFace = true;
        camera.cropZoom = c.cropZoom;
        // The adjustment is part of writing through the document, so the value read back can
        // differ from the one passed in.
        editor.model.document().set(&EditorStateSnapshot::cameraSettings, camera);
        EXPECT_EQ(editor.model.document().value().cameraSettings.cropZoom, c.expected) << c.cropZoom;
    }
    // Without face following the same 1.2 is kept as written.
    Editor notFollowing;
    CameraSettings camera;
    camera.cropZoom = 1.2;
    notFollowing.model.document().set(&EditorStateSnapshot::cameraSettings, camera);
    EXPECT_EQ(notFollowing.model.document().value().cameraSettings.cropZoom, 1.2);
}

// Only the automatic ratio looks at the video: it returns the video's own size, or 16 by 9 while
// that size is zero. A fixed ratio ignores the video, so a 1080 by 1920 recording set to wide
// still gives 16 by 9.
TEST(EditorViewModelState, AspectDimensions)
{
    struct Case {
        OutputAspectRatio ratio;
        Size video;
        Size expected;
    };
    const Case cases[] = {
        {OutputAspectRatio::automatic, {0, 0}, {16, 9}},
        {OutputAspectRatio::automatic, {1080, 1920}, {1080, 1920}},
        {OutputAspectRatio::wide16x9, {1080, 1920}, {16, 9}},
        {OutputAspectRatio::square1x1, {}, {1, 1}},
        {OutputAspectRatio::classic4x3, {}, {4, 3}},
        {OutputAspectRatio::vertical9x16, {}, {9, 16}},
        {OutputAspectRatio::tall3x4, {}, {3, 4}},
        {OutputAspectRatio::portrait4x5, {}, {4, 5}},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.model.document().set(&EditorStateSnapshot::outputAspectRatio, c.ratio);
        editProject(editor.model, [&c](LoadedProject& project) { project.videoSize = c.video; });
        EXPECT_EQ(editor.model.aspectDimensions(), c.expected) << static_cast<int>(c.ratio);
    }
}

// Cuts are the stretches of the 12 s recording that no slice holds, found in time order whatever
// the order of the list. An empty slice list means nothing is cut, not that everything is.
TEST(EditorViewModelState, CutRangesIgnoreTinyGapsAndAreaCoveredByEarlierSlices)
{
    struct Case {
        const char* name;
        std::vector<VideoSegment> slices;
        std::vector<TimeRange> expected;
    };
    // The 5 ms left at each end in the second case, and the 5 ms between 5 and 5.005, are too
    // short to count. In the last case the covered end must stay at 10 while the shorter slices
    // pass; following each slice's own end would open a false cut from 5 to 7 and start the last
    // one at 9.
    const Case cases[] = {
        {"no slices", {}, {}},
        {"almost everything", {slice(0.005, 11.995)}, {}},
        {"gap of 5 ms is no cut", {slice(2, 5), slice(5.005, 9)}, {{0, 2}, {9, 12}}},
        {"list order does not matter", {slice(6, 8), slice(1, 3)}, {{0, 1}, {3, 6}, {8, 12}}},
        {"a slice inside a longer one opens no cut", {slice(0, 10), slice(2, 5), slice(7, 9)}, {{10, 12}}},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.setRecording(12);
        editor.model.setVideoSegments(c.slices);
        EXPECT_EQ(probe(editor.model).cutRanges(), c.expected) << c.name;
    }
}

// A slice holds its start but not its end. At 10 the first slice is over and the second answers;
// at 20 nothing follows, so there is no slice.
TEST(EditorViewModelState, SegmentAtCurrentTime)
{
    Editor editor;
    editor.setRecording(30);
    const VideoSegment a = slice(0, 10);
    const VideoSegment b = slice(10, 20);
    editor.model.setVideoSegments({a, b});
    editor.model.setCurrentTime(10);
    EXPECT_EQ(editor.model.segmentAtCurrentTime()->id, b.id);
    editor.model.setCurrentTime(20);
    EXPECT_EQ(editor.model.segmentAtCurrentTime(), std::nullopt);

    // Players on kept ranges: player time 12 is content time 22 when (10, 20) is cut.
    const VideoSegment c = slice(20, 30);
    editor.model.setVideoSegments({a, c});
    // From here the current time counts along the kept ranges. The first range uses up 10 of the
    // 12 seconds, and the other 2 land at 20 + 2 = 22, inside the second slice.
    probe(editor.model).setPlayerRanges(std::vector<TimeRange>{{0, 10}, {20, 30}});
    editor.model.setCurrentTime(12);
    EXPECT_EQ(editor.model.segmentAtCurrentTime()->id, c.id);
}

// Overlapping slices: every moment of content plays once, at the speed of the earliest-
// starting slice that holds it; kept length, output length, the output clock and the
// slice under the playhead all agree.
TEST(EditorViewModelState, OverlappingSlicesPlayEachMomentOnce)
{
    Editor editor;
    editor.setRecording(10);
    const VideoSegment first = slice(0, 4);
    const VideoSegment second = slice(3.7, 4.2, SegmentSpeed::x2);
    editor.model.setVideoSegments({first, second});

    // The slices last 4 s and 0.5 s, but 3.7 to 4 is shared and counts once: 4.2 and not 4.5.
    EXPECT_DOUBLE_EQ(editor.model.displayDuration(), 4.2);
    // Only the 0.2 s after 4.0 plays at double speed, taking 0.1 s, so the output lasts 4.1 s.
    EXPECT_DOUBLE_EQ(editor.model.outputDuration(), 4.0 + 0.2 / 2);
    // The two clock conversions are inverses at the end of the material: kept 4.2 maps to output
    // 4.1 and back again.
    EXPECT_DOUBLE_EQ(outputTimeForKeptTime(editor.model.videoSegments().toVector(), 4.2), editor.model.outputDuration());
    EXPECT_DOUBLE_EQ(keptTimeForOutputTime(editor.model.videoSegments().toVector(), editor.model.outputDuration()), 4.2);
    EXPECT_DOUBLE_EQ(keptLength(keptSourceRanges(editor.model.videoSegments().toVector())), editor.model.displayDuration());

    const std::vector<VideoSegment> played = editor.model.effectiveSegments();
    ASSERT_EQ(played.size(), 2U);
    EXPECT_EQ(played[1].id, second.id);
    // The later slice gives up the shared part, so it starts at 4.0 instead of 3.7 but keeps its
    // id.
    EXPECT_DOUBLE_EQ(played[1].startTime, 4.0);

    // Both slices hold 3.8, and the one that starts earlier wins; 4.1 lies in the second alone.
    editor.model.setCurrentTime(3.8);
    EXPECT_EQ(editor.model.segmentAtCurrentTime()->id, first.id);
    editor.model.setCurrentTime(4.1);
    EXPECT_EQ(editor.model.segmentAtCurrentTime()->id, second.id);
}

} // namespace
} // namespace tavren::test
