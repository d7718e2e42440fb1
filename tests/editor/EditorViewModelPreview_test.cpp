// The preview's questions: times, lengths, zoom, pointer, click effects and sounds, face.

#include "EditorFixtures.h"

#include "platform/DebugLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavren::test {
namespace {

// Checks the answers the view model gives the preview: time mapping, output length, zoom, click
// sounds and face tracking. The time tests set up a recording with pauses, slices and player
// ranges, and compare the axes these produce. The sound tests call the click step with chosen
// times and read what the fake sounds recorded. Face tracking runs on its own thread and hands its
// result back through the event loop, so those tests wait for it or close the editor while it is
// under way.
TEST(EditorViewModelPreview, SourceTimeAddsThePausesBeforeIt)
{
    Editor editor;
    editor.setRecording(30, {{10, 15}});
    struct Case {
        double playerTime;
        double expected;
    };
    // The pause lasts from 10 to 15, so a time at or after 10 gains 5 s: 12 becomes 17 and 9 is
    // unchanged. Exactly 10 already counts as after the pause.
    for (const Case c : {Case{12, 17}, Case{9, 9}, Case{10, 15}}) {
        EXPECT_DOUBLE_EQ(editor.model.sourceTime(c.playerTime), c.expected) << c.playerTime;
    }
    // Players on kept ranges: kept 3 with (0, 2) and (8, 20) kept is content 9.
    probe(editor.model).setPlayerRanges(std::vector<TimeRange>{{0, 2}, {8, 20}});
    EXPECT_DOUBLE_EQ(editor.model.sourceTime(3), 9);
    // Both mappings apply in turn: kept 10 is 8 s into the range from 8, which is content 16, and
    // the 5 s pause makes it 21.
    EXPECT_DOUBLE_EQ(editor.model.sourceTime(10), 21);
}

// Slices can change before the players are rebuilt, so the player time is first turned into
// content through the players' ranges and then measured along the current slices.
TEST(EditorViewModelPreview, KeptTimeFollowsTheCurrentSlicesNotThePlayers)
{
    Editor editor;
    editor.setRecording(30);
    editor.model.setVideoSegments({slice(0, 5), slice(10, 20)});
    editor.model.setCurrentTime(12);
    // With no player ranges the time 12 is content: 5 s from the first slice and 2 s into the
    // second make 7.
    EXPECT_DOUBLE_EQ(editor.model.currentKeptTime(), 7);
    // Players still built for (0, 10) and (15, 30): player time 12 is content 17.
    probe(editor.model).setPlayerRanges(std::vector<TimeRange>{{0, 10}, {15, 30}});
    // Content 17 is 7 s into the slice from 10, after the 5 s of the first, which gives 12. That
    // it equals the player time is a coincidence of these numbers.
    EXPECT_DOUBLE_EQ(editor.model.currentKeptTime(), 12);
}

TEST(EditorViewModelPreview, OutputDurationAppliesEachSlicesSpeed)
{
    Editor editor;
    editor.setRecording(20, {{1, 3}});
    // Without slices the length is the recording less its pause, 20 - 2.
    EXPECT_DOUBLE_EQ(editor.model.outputDuration(), 18);
    editor.model.setVideoSegments({slice(0, 4, SegmentSpeed::x2), slice(6, 9, SegmentSpeed::x0_5)});
    // Four seconds at x2 take 2 s and three seconds at x0_5 take 6 s, together 8.
    EXPECT_DOUBLE_EQ(editor.model.outputDuration(), 8);
    editor.model.setVideoSegments({slice(0, 1.2, SegmentSpeed::x1_2)});
    // The speed is a float, and 1.2F widened to double is not 1.2. The expected value goes through
    // the same conversion, since dividing by a double 1.2 would miss the comparison.
    EXPECT_DOUBLE_EQ(editor.model.outputDuration(), 1.2 / static_cast<double>(1.2F));
}

// With no slices stored, callers get one slice over the whole recording without its pauses, here
// 12 - 2 = 10 s. It is made anew on each call with a new id, so the id must not be kept, and the
// document stays empty.
TEST(EditorViewModelPreview, EffectiveSegmentsMakeADefaultSliceWithoutSlices)
{
    Editor editor;
    editor.setRecording(12, {{2, 4}});
    const std::vector<VideoSegment> first = editor.model.effectiveSegments();
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].startTime, 0);
    EXPECT_EQ(first[0].endTime, 10);
    EXPECT_EQ(first[0].speed, SegmentSpeed::x1);
    EXPECT_NE(editor.model.effectiveSegments()[0].id, first[0].id);
    EXPECT_TRUE(editor.model.videoSegments().empty());
}

// The 3.0 frame is disabled and does not count. A single frame of 0.8 is reported as it is and not
// raised to 1, while switching zoom off gives 1.0 whatever the frames say.
TEST(EditorViewModelPreview, MaxZoomLevelCountsEnabledFramesOnly)
{
    Editor editor;
    editor.model.setZoomKeyframes({frame(0, 2, 1.5), frame(3, 5, 3.0, true)});
    EXPECT_EQ(editor.model.maxZoomLevel(), 1.5);
    editor.model.setZoomKeyframes({frame(0, 2, 0.8)});
    EXPECT_EQ(editor.model.maxZoomLevel(), 0.8);
    ZoomSettings off;
    off.isEnabled = false;
    editor.model.document().set(&EditorStateSnapshot::zoomSettings, off);
    EXPECT_EQ(editor.model.maxZoomLevel(), 1.0);
}

// A click is remembered once it has sounded, so the following ticks close to it stay silent. A
// seek clears that memory, which lets the same click sound again.
TEST(EditorViewModelPreview, AClickSoundsOnceDuringPlaybackAndAgainAfterASeek)
{
    Editor editor;
    editor.setRecording(20);
    CursorSettings settings;
    settings.clickSound = ClickSound::mxMaster;
    settings.clickSoundVolume = 0.6;
    editor.model.document().set(&EditorStateSnapshot::cursorSettings, settings);
    setPointerLog(editor.model, pointerLog({cursorEvent(10.0, 10, 20, CursorEventType::leftClickDown)}));

    probe(editor.model).soundClicks(10.02); // paused: silent
    EXPECT_FALSE(probe(editor.model).clickSoundPlayer());

    editor.model.setIsPlaying(true);
    probe(editor.model).soundClicks(10.02);
    ASSERT_TRUE(editor.sounds->lastOpened);
    const std::shared_ptr<FakeSound> sound = editor.sounds->lastOpened;
    EXPECT_EQ(sound->plays, 1);
    EXPECT_FLOAT_EQ(sound->volume, 0.6F);
    // The sound is started from its beginning, which matters because one loaded player serves
    // several clicks.
    EXPECT_EQ(sound->time, 0);
    EXPECT_EQ(probe(editor.model).loadedClickSoundFile(), "mx-master");
    EXPECT_EQ(editor.sounds->requested, std::vector<std::string>{"mx-master.mp3"});

    // Still close to the click at 10.0, but its timestamp is already in the played list.
    probe(editor.model).soundClicks(10.036);
    EXPECT_EQ(sound->plays, 1);

    editor.model.seek(9.9);
    EXPECT_TRUE(probe(editor.model).playedClickTimestamps().empty());
    probe(editor.model).soundClicks(10.03);
    EXPECT_EQ(sound->plays, 2);
    EXPECT_EQ(editor.sounds->requested.size(), 1U); // the loaded sound is reused

    // Pruned a second later.
    probe(editor.model).soundClicks(11.5);
    EXPECT_TRUE(probe(editor.model).playedClickTimestamps().empty());
}

// The pointer stops 2 s before the kept end at 10, so a click at 9 belongs to a pointer that no
// longer moves and makes no sound, while one at 7 does.
TEST(EditorViewModelPreview, AClickAfterThePointerStopsBeforeTheKeptEndIsSilent)
{
    Editor editor;
    editor.setRecording(10);
    editor.model.setVideoSegments({slice(0, 10)});
    CursorSettings settings;
    settings.clickSound = ClickSound::mxMaster;
    settings.stopBeforeEnd = 2;
    editor.model.document().set(&EditorStateSnapshot::cursorSettings, settings);
    setPointerLog(editor.model, pointerLog({cursorEvent(7.0, 10, 20, CursorEventType::leftClickDown),
                                            cursorEvent(9.0, 10, 20, CursorEventType::leftClickDown)}));
    editor.model.setIsPlaying(true);
    probe(editor.model).soundClicks(9.02);
    EXPECT_FALSE(editor.sounds->lastOpened);
    // The earlier click sounds with the same setup, which shows that the silence above came from
    // the cut-off at 8.
    probe(editor.model).soundClicks(7.02);
    ASSERT_TRUE(editor.sounds->lastOpened);
    EXPECT_EQ(editor.sounds->lastOpened->plays, 1);
}

TEST(EditorViewModelPreview, ClickSoundFailuresAreLoggedAndSilent)
{
    struct Case {
        bool hasResources;
        bool opens;
        const char* line;
    };
    // The steps are finding the file, then opening it. A failure at either leaves one log line and
    // no player; in the first case the opening is never reached, so its value has no effect.
    const Case cases[] = {
        {false, true, "[EditorViewModel] Click sound file not found: magic-mouse.mp3"},
        {true, false, "[EditorViewModel] Failed to load click sound: unsupported format"},
        {true, true, "[EditorViewModel] Loaded click sound: magic-mouse"},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.sounds->hasResources = c.hasResources;
        editor.sounds->opens = c.opens;
        CursorSettings settings;
        settings.clickSound = ClickSound::magicMouse;
        editor.model.document().set(&EditorStateSnapshot::cursorSettings, settings);
        const DebugLogCapture log;
        probe(editor.model).playClickSound();
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(probe(editor.model).clickSoundPlayer() != nullptr, c.opens && c.hasResources) << c.line;
    }
}

// Playing with no sound chosen does nothing and leaves the loaded player in place. Loading is the
// step that brings the player in line with the setting, and for none it drops both the player and
// the remembered file.
TEST(EditorViewModelPreview, ChoosingNoSoundUnloadsOnlyWhenAskedToLoad)
{
    Editor editor;
    CursorSettings settings;
    settings.clickSound = ClickSound::magicMouse;
    editor.model.document().set(&EditorStateSnapshot::cursorSettings, settings);
    probe(editor.model).loadClickSound();
    ASSERT_TRUE(probe(editor.model).clickSoundPlayer());
    settings.clickSound = ClickSound::none;
    editor.model.document().set(&EditorStateSnapshot::cursorSettings, settings);
    probe(editor.model).playClickSound();
    EXPECT_TRUE(probe(editor.model).clickSoundPlayer());
    probe(editor.model).loadClickSound();
    EXPECT_FALSE(probe(editor.model).clickSoundPlayer());
    EXPECT_EQ(probe(editor.model).loadedClickSoundFile(), std::nullopt);
}

TEST(EditorViewModelPreview, FaceTrackingRunsOnceAndOnlyWithACameraRecording)
{
    Editor editor;
    CameraSettings follow;
    follow.followsFace = true;
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, follow);
    EXPECT_FALSE(editor.model.faceTracking().task()); // no camera recording yet

    editor.useCameraRecording();
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, follow);
    EXPECT_TRUE(editor.model.faceTracking().isFinding());
    ASSERT_TRUE(editor.model.faceTracking().task());
    // The result is handed over through the event loop, which has not run since the task began, so
    // the track cannot be there yet.
    EXPECT_FALSE(editor.model.faceTracking().track()); // still running
    editor.waitForFaceTracking();
    EXPECT_FALSE(editor.model.faceTracking().isFinding());
    ASSERT_TRUE(editor.model.faceTracking().track());
    EXPECT_EQ(editor.model.faceTracking().task()->value(), editor.model.faceTracking().track());
    EXPECT_EQ(editor.faces->pictures.load(), 8); // every 0.125 s of one second

    CameraSettings off = follow;
    off.followsFace = false;
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, off);
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, follow);
    editor.waitForFaceTracking();
    // Switching following off and on again reuses the finished track; a second run would have made
    // another detector.
    EXPECT_EQ(editor.faces->detectorsMade.load(), 1);
}

// Destroying the editor cancels the task and waits for its thread, so nothing keeps examining
// pictures for an editor that is gone.
TEST(EditorViewModelPreview, ClosingTheEditorStopsFaceTrackingAndWaitsForIt)
{
    auto editor = std::make_unique<Editor>();
    editor->useCameraRecording(4); // 32 pictures to examine
    editor->faces->delayMilliseconds = 20;
    CameraSettings follow;
    follow.followsFace = true;
    editor->model.document().set(&EditorStateSnapshot::cameraSettings, follow);
    // A weak pointer, because a shared one would keep the task alive and change what closing the
    // editor does.
    const std::weak_ptr<FaceTrackTask> task = editor->model.faceTracking().task();
    ASSERT_FALSE(task.expired());
    // Waits up to about 30 s for the first picture, so that the editor closes in the middle of the
    // work and not before it has begun.
    for (int i = 0; i < 30000 && editor->faces->pictures.load() == 0; ++i) { // slow under load
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(editor->faces->pictures.load(), 0);
    // This copy keeps the fake and its counter alive after the editor is destroyed.
    const auto faces = editor->faces;
    editor.reset();
    EXPECT_TRUE(task.expired()); // cancelled, and its thread has ended
    const int examined = faces->pictures.load();
    EXPECT_LT(examined, 32);
    // Long compared with the 20 ms delay, so a thread still running would raise the count before
    // the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(faces->pictures.load(), examined);
    QCoreApplication::processEvents(); // nothing was handed back to the closed editor
}

// A task that someone else still holds is not cancelled by closing the editor. Its result is then
// already queued for a view model that no longer exists, and delivering it must do nothing.
TEST(EditorViewModelPreview, AFaceTrackArrivingAfterTheViewModelIsGoneIsDropped)
{
    auto editor = std::make_unique<Editor>();
    editor->useCameraRecording();
    CameraSettings follow;
    follow.followsFace = true;
    editor->model.document().set(&EditorStateSnapshot::cameraSettings, follow);
    // The export still holds the task, so closing the editor leaves it alone.
    const std::shared_ptr<FaceTrackTask> task = editor->model.faceTracking().task();
    // The value is taken without running the event loop, so the hand-over is still waiting when
    // the editor goes.
    EXPECT_TRUE(task->value().has_value());
    editor.reset();
    EXPECT_FALSE(task->isCancelled());
    QCoreApplication::processEvents(); // the queued hand-over finds nobody
}

} // namespace
} // namespace tavren::test
