// The export's copy of the open project.

#include "EditorFixtures.h"

#include "editor/EditorExportProject.h"
#include "platform/FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// Checks what makeExportProject() takes from an editor: the recording's facts, the edits, the
// slices and pauses, the logs, the camera and microphone files and the face tracking. Each test
// arranges an Editor through editProject(), setPointerLog() and document().set(), then compares
// the built project with the model. Edits and logs are shared by pointer; a later edit puts a new
// value in the model, so an earlier project keeps what it was built with. Face tracking is handed
// over as a task, and awaitFaceTrack() has to run before faceTrack is read.
TEST(EditorExportProject, CopiesTheEditsAndLogsAndStaysUnchangedByLaterEdits)
{
    Editor editor;
    // The pause from 5 to 7 takes two seconds out of the content time, so content second 11 is
    // recording second 13, the pointer stop time expected below.
    editor.setRecording(20, {{5, 7}});
    editProject(editor.model, [](LoadedProject& project) {
        project.videoURL = "/projects/a/screen.mov";
        project.videoSize = {2560, 1600};
        project.sourceVideoBitrate = 8e6;
        project.hasSystemAudio = true;
    });
    setPointerLog(editor.model, pointerLog({cursorEvent(1, 10, 20)}));
    editor.model.setVideoSegments({slice(0, 6), slice(8, 12)});
    editor.model.setZoomKeyframes({frame(1, 3, 2.5)});
    CursorSettings cursor;
    cursor.stopBeforeEnd = 1;
    cursor.size = 2;
    editor.model.document().set(&EditorStateSnapshot::cursorSettings, cursor);
    BackgroundSettings background;
    background.padding = 12;
    editor.model.document().set(&EditorStateSnapshot::backgroundSettings, background);
    editor.model.document().set(&EditorStateSnapshot::outputAspectRatio, OutputAspectRatio::square1x1);

    const ExportProject project = makeExportProject(editor.model);
    EXPECT_EQ(project.videoURL, std::filesystem::path("/projects/a/screen.mov"));
    EXPECT_EQ(project.videoSize, QSizeF(2560, 1600));
    EXPECT_EQ(project.sourceVideoBitrate, 8e6);
    EXPECT_TRUE(project.hasSystemAudio);
    // The chosen square output decides this, not the recording, whose 2560 x 1600 would give 1.6.
    EXPECT_EQ(project.aspectRatio, 1.0);
    EXPECT_EQ(project.maxZoomLevel, 2.5);
    ASSERT_TRUE(project.cursorData);
    EXPECT_EQ(*project.cursorData, *editor.model.project().cursorData);
    EXPECT_EQ(project.edits->cursorSettings, cursor);
    EXPECT_EQ(project.edits->backgroundSettings, background);
    EXPECT_EQ(project.slices, editor.model.effectiveSegments());
    EXPECT_EQ(project.edits->zoomKeyframes, editor.model.zoomKeyframes());
    EXPECT_EQ(project.pauseTimeline.pauses, editor.model.project().pauseTimeline().pauses);
    // One kept second before the end of the second slice (content 11), pause added back.
    EXPECT_DOUBLE_EQ(project.pointerStopTime, 13);

    // Edits made after the build: the project must still hold two slices and a cursor size of 2.
    editor.model.setVideoSegments({slice(0, 2)});
    editor.model.document().set(&EditorStateSnapshot::cursorSettings, CursorSettings{});
    EXPECT_EQ(project.slices.size(), 2U);
    EXPECT_EQ(project.edits->cursorSettings.size, 2);
}

// The preview makes a project for its first paint after every edit: the edits and the logs
// in it are the editor's own, however often it is made and whatever setting changed in
// between; nothing of them is copied.
TEST(EditorExportProject, SharesTheLogsAcrossBuildsAndSettingEdits)
{
    Editor editor;
    editor.setRecording(20);
    std::vector<CursorEvent> moves;
    // A thousand moves 0.02 seconds apart end at 19.98, inside the 20 second recording. The count
    // also tells this log from the one-event log that replaces it below.
    for (int i = 0; i < 1000; ++i) {
        moves.push_back(cursorEvent(i * 0.02, i % 640, i % 360));
    }
    setPointerLog(editor.model, pointerLog(moves));
    editProject(editor.model, [](LoadedProject& project) {
        project.keyboardData = std::make_shared<const KeyboardData>(
            KeyboardData{KeyboardData::currentVersion, Date{700000000}, {KeyboardEvent{}}});
    });
    editor.model.setZoomKeyframes({frame(1, 3, 2.5), frame(5, 6, 2)});

    const ExportProject first = makeExportProject(editor.model);
    // Built with no edit in between, so it must hold the very same edits object as the first, not
    // an equal copy.
    const ExportProject again = makeExportProject(editor.model);
    BackgroundSettings background;
    background.padding = 20;
    // Changes a setting that has nothing to do with the zoom frames, so their storage should carry
    // over into the document's new value.
    editor.model.document().set(&EditorStateSnapshot::backgroundSettings, background);
    const ExportProject second = makeExportProject(editor.model);
    EXPECT_EQ(second.edits->backgroundSettings.padding, 20) << "the edit reached the project";
    EXPECT_NE(first.edits->backgroundSettings.padding, 20) << "a project made before keeps its edits";

    // The document's value itself: the same one for two builds without an edit between, and
    // after a settings edit a new value whose zoom frames are the old value's items.
    EXPECT_EQ(first.edits.get(), again.edits.get());
    EXPECT_EQ(second.edits.get(), editor.model.document().shared().get());
    // With a single chunk, comparing the address of chunk 0 covers all the zoom frames.
    ASSERT_EQ(second.edits->zoomKeyframes.chunkCount(), 1U);
    // Equal addresses prove that the items are shared; comparing values would also pass for a
    // copy.
    EXPECT_EQ(second.edits->zoomKeyframes.chunk(0).data(), first.edits->zoomKeyframes.chunk(0).data());
    // The project made before the edit and the one made after it must both point at the model's
    // own logs.
    for (const ExportProject* project : {&first, &second}) {
        EXPECT_EQ(project->cursorData.get(), editor.model.project().cursorData.get());
        EXPECT_EQ(&project->cursorData->events(), &editor.model.project().cursorData->events());
        EXPECT_EQ(project->keyboardData.get(), editor.model.project().keyboardData.get());
    }

    // Another log replaces the editor's for the projects made after; one made before keeps
    // the log it was made with.
    setPointerLog(editor.model, pointerLog({cursorEvent(1, 1, 1)}));
    // The earlier project shares ownership of the old log, so that log lives on after the model
    // has dropped it.
    EXPECT_EQ(first.cursorData->events().size(), 1000U);
    EXPECT_EQ(makeExportProject(editor.model).cursorData->events().size(), 1U);
}

TEST(EditorExportProject, CameraAndMicrophoneCountOnlyWhenRecordedPresentAndNotMuted)
{
    TempDir folder;
    // One letter is enough here: building the project looks for the file but doesn't need a
    // playable movie.
    writeFile(folder / "camera.mov", "c");
    Editor editor;
    editProject(editor.model, [&folder](LoadedProject& project) { project.projectURL = folder.path(); });
    // The file exists, but the project doesn't say that a camera was recorded, so a stray file
    // isn't exported.
    EXPECT_FALSE(makeExportProject(editor.model).cameraURL); // not recorded

    editProject(editor.model, [](LoadedProject& project) {
        project.hasCameraRecording = true;
        project.hasMicrophoneRecording = true;
    });
    ExportProject project = makeExportProject(editor.model);
    EXPECT_EQ(project.cameraURL, folder / "camera.mov");
    EXPECT_FALSE(project.microphoneURL); // recorded, but the file is missing

    writeFile(folder / "microphone.m4a", "m");
    // Nothing changed in the model since the last build, just on disk, so the file is looked for
    // anew at each build.
    EXPECT_EQ(makeExportProject(editor.model).microphoneURL, folder / "microphone.m4a");
    editor.model.document().set(&EditorStateSnapshot::isMicrophoneMuted, true);
    // The file and the recorded flag are both still there; muting alone takes the microphone out.
    EXPECT_FALSE(makeExportProject(editor.model).microphoneURL);
}

TEST(EditorExportProject, HandsOverTheFaceTrackingOnlyWhenTheCameraFollowsTheFace)
{
    Editor editor;
    editor.useCameraRecording();
    CameraSettings follow;
    follow.followsFace = true;
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, follow);
    // Turning on following starts the search in the model; the project built next takes over that
    // task.
    ASSERT_TRUE(editor.model.faceTracking().task());

    ExportProject project = makeExportProject(editor.model);
    ASSERT_TRUE(project.faceTrackTask);
    // Waits for the task and fills in faceTrack, which the checks below need.
    project.awaitFaceTrack();
    ASSERT_TRUE(project.faceTrack);
    // The fake detector reports a face at 0.25, 0.25 with a size of 0.5 by 0.5, so its centre is
    // 0.25 + 0.25 = 0.5 both ways.
    EXPECT_EQ(project.faceTrack->point(0.5), QPointF(0.5, 0.5));

    CameraSettings still = follow;
    still.followsFace = false;
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, still);
    ExportProject unfollowed = makeExportProject(editor.model);
    EXPECT_FALSE(unfollowed.faceTrackTask);
    // Without a task there is nothing to wait for: the call returns and faceTrack stays empty.
    unfollowed.awaitFaceTrack();
    EXPECT_FALSE(unfollowed.faceTrack);
    // Runs the event loop until the model's own search has reported back, so that it isn't still
    // under way when the Editor is destroyed.
    editor.waitForFaceTracking();
}

} // namespace
} // namespace tavren::test
