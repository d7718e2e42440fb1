// Opening project folders made as a recording leaves them.

#include "ProjectFixtures.h"
#include "platform/DebugLog.h"
#include "editor/EditorExportProject.h"
#include "editor/MicrophoneWaveform.h"
#include "models/EditorProjectData.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MovieBoxes.h"
#include "platform/media/MovieProbe.h"
#include "rendering/TimeAxes.h"

#include <gtest/gtest.h>

#include <mutex>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavren::test {
namespace {

using Ranges = std::vector<TimeRange>;

// Four events, of which two are one left click pressed and released at the same point. Tests that
// write this log check just the number of events or whether the log loaded, so it can go with a
// recording of one second although its last event is at 3.0 s.
std::vector<CursorEvent> clicksAndMoves()
{
    return {cursorEvent(0.2, 100, 100), cursorEvent(1.5, 400, 300, CursorEventType::leftClickDown),
            cursorEvent(1.6, 400, 300, CursorEventType::leftClickUp), cursorEvent(3.0, 800, 500)};
}

// One second of a four-second recording was paused. The test follows that pause through all that
// opening produces: the durations, the number of waveform values, the pieces each player is given
// and the order of the log lines.
TEST(EditorViewModelProject, AWholeRecordingOpensWithItsPausesLeftOut)
{
    // The fixture owns the folder and has to be complete before the load, since the paths that the
    // players are checked against below lead into it.
    FixtureProject project;
    project.writeScreen(4, true);
    project.writeCamera(3.5); // ends before the screen: cut at its own end
    project.writeMicrophone(4);
    project.writePointerLog(clicksAndMoves());
    project.writeShortcutLog(2);
    // The pair is the start and end of the pause in recording time. It leaves 0 s to 1 s and 2 s
    // to 4 s, which is what the pieces below are compared with.
    project.writeMetadata(4, {{1, 2}});

    ProjectEditor editor;
    // Declared before the load, because the checks at the end count the lines from the very first
    // one, the announcement that loading has begun.
    const DebugLogCapture log;
    editor.load(project.path());
    // The load returns before the waveform is there. Without this wait the sample counts and the
    // eleventh log line below would depend on timing.
    editor.finishHeldReadings();

    const EditorViewModel& model = editor.model;
    EXPECT_TRUE(model.project().isLoaded);
    EXPECT_FALSE(model.project().loadError);
    EXPECT_EQ(model.project().videoURL, project / "screen.mov");
    // The duration is that of the file, pause included; the source duration is what is left when
    // the pause is taken out: 4 - (2 - 1) = 3.
    EXPECT_NEAR(model.project().duration, 4, 1e-3);
    EXPECT_NEAR(model.project().sourceDuration(), 3, 1e-3);
    EXPECT_EQ(model.project().videoSize, (Size{320, 180}));
    EXPECT_GT(model.project().sourceVideoBitrate, 0);
    EXPECT_TRUE(model.project().hasSystemAudio);
    // An ASSERT rather than an EXPECT, since the next line dereferences the pointer and would
    // crash the whole test program if it were null.
    ASSERT_TRUE(model.project().cursorData);
    EXPECT_EQ(model.project().cursorData->events().size(), 4U);
    // The scale comes with the pointer log. A project that opens without one reports 1.0, so 2.0
    // here shows that the log's value was taken over.
    EXPECT_EQ(model.project().displayScaleFactor, 2.0);
    EXPECT_TRUE(model.project().hasKeyboardData);
    ASSERT_TRUE(model.project().metadata);
    EXPECT_EQ(model.project().metadata->pausePeriods.size(), 1U);
    EXPECT_TRUE(model.project().hasCameraRecording);
    EXPECT_TRUE(model.project().hasMicrophoneRecording);
    EXPECT_EQ(model.project().microphoneAudioURL, project / "microphone.m4a");
    // Three seconds of kept sound: twenty values a second, but never fewer than 500.
    EXPECT_GE(model.audioWaveformSamples().size(), 500U);
    // At twenty values a second, three kept seconds would give 60 values, so the floor of 500
    // applies. The bound is a little above it because the length of the decoded sound need not
    // divide evenly.
    EXPECT_LE(model.audioWaveformSamples().size(), 503U);

    // Each player plays its file without the paused second, up to the file's own end.
    ASSERT_EQ(editor.media->made.size(), 3U);
    // The fake media layer lists players in the order they were made, so these indexes rely on the
    // screen being set up first, then the camera, then the microphone.
    const std::shared_ptr<FakePlayer>& screen = editor.media->made[0];
    const std::shared_ptr<FakePlayer>& camera = editor.media->made[1];
    const std::shared_ptr<FakePlayer>& microphone = editor.media->made[2];
    // One row for each player. The end is the recording time at which its last piece must stop:
    // for the camera that is the 3.5 s of its own file, not the 4 s of the screen.
    const struct {
        const FakePlayer* player;
        const char* file;
        MediaKind kind;
        double end;
    } streams[] = {{screen.get(), "screen.mov", MediaKind::video, 4}, {camera.get(), "camera.mov", MediaKind::video, 3.5},
                   {microphone.get(), "microphone.m4a", MediaKind::audio, 4}};
    for (const auto& stream : streams) {
        ASSERT_TRUE(stream.player->asset) << stream.file;
        // A player is given either a plain file or a composition. With a pause to leave out it
        // must be a composition, so no file may be set here.
        EXPECT_FALSE(stream.player->asset->file()) << stream.file;
        // The pause splits the recording in two. Source 0 s to 1 s plays from 0 s, and source 2 s
        // up to the file's end plays from 1 s, directly after it. For the camera the second piece
        // is 2 s to 3.5 s, so its picture ends at 2.5 s of playing time.
        const std::vector<CompositionPiece> pieces = stream.player->asset->composition().piecesOf(stream.kind);
        ASSERT_EQ(pieces.size(), 2U) << stream.file;
        EXPECT_EQ(pieces[0].file, project / stream.file);
        EXPECT_NEAR(pieces[0].sourceStart.seconds(), 0, 0.03) << stream.file;
        EXPECT_NEAR(pieces[0].sourceEnd().seconds(), 1, 0.03) << stream.file;
        EXPECT_NEAR(pieces[1].sourceStart.seconds(), 2, 0.03) << stream.file;
        EXPECT_NEAR(pieces[1].sourceEnd().seconds(), stream.end, 0.03) << stream.file;
        EXPECT_NEAR(pieces[1].targetStart.seconds(), 1, 0.03) << stream.file;
    }
    // The screen plays its system audio over the same pieces; the camera's own sound never plays.
    EXPECT_EQ(screen->asset->composition().piecesOf(MediaKind::audio).size(), 2U);
    EXPECT_TRUE(camera->asset->composition().piecesOf(MediaKind::audio).empty());
    // With no stored slices to apply, the players still play the very assets made from the
    // recordings, so the pointers are equal. Once a cut rebuilds the players they differ, as the
    // test of a stored cut shows.
    EXPECT_EQ(probe(model).baseVideoAsset(), screen->asset);
    EXPECT_EQ(probe(model).baseCameraAsset(), camera->asset);
    EXPECT_EQ(probe(model).baseMicrophoneAsset(), microphone->asset);
    EXPECT_EQ(probe(model).player(), screen);
    EXPECT_EQ(probe(model).cameraPlayer(), camera);
    // The camera player is muted in addition to having no sound pieces; the microphone player has
    // to stay audible.
    EXPECT_TRUE(camera->muted);
    EXPECT_EQ(probe(model).microphonePlayer(), microphone);
    EXPECT_FALSE(microphone->muted);

    const std::vector<std::string> lines = editorLines(log);
    // The count is asserted first because the lines are then read by index, up to the last one.
    ASSERT_EQ(lines.size(), 11U);
    EXPECT_EQ(lines[0], "[EditorViewModel] Loading project from: " + project.path().string());
    EXPECT_EQ(lines[1], "[EditorViewModel] Loaded cursor data: 4 events");
    EXPECT_EQ(lines[2], "[EditorViewModel] Loaded keyboard data: 2 events");
    EXPECT_EQ(lines[3], "[EditorViewModel] Loaded metadata: duration=4.0s");
    // Just the whole seconds are compared, as the length of the written movie may be off by a
    // fraction. The full line is printed when the check fails.
    EXPECT_TRUE(lines[4].starts_with("[EditorViewModel] Video duration: 4.")) << lines[4];
    EXPECT_EQ(lines[5], "[EditorViewModel] Video size: (320.0, 180.0)");
    EXPECT_EQ(lines[6], "[EditorViewModel] Loaded camera recording");
    EXPECT_EQ(lines[7], "[EditorViewModel] Loaded microphone recording");
    EXPECT_EQ(lines[8], "[EditorViewModel] No editor state file found, using defaults");
    EXPECT_EQ(lines[9], "[EditorViewModel] Project loaded successfully");
    // Read off the main thread, the waveform arrives after the editor has opened.
    EXPECT_EQ(lines[10], "[EditorViewModel] Generated " + std::to_string(model.audioWaveformSamples().size()) +
                             " waveform samples");
}

// The screen recording is the one file a project can't open without. The other files here are all
// readable, so whatever is missing from the model afterwards was left unread, not rejected.
TEST(EditorViewModelProject, AFolderWithoutAScreenRecordingReadsNothingElse)
{
    FixtureProject project;
    project.writeCamera(1);
    project.writeMicrophone(1);
    project.writePointerLog(clicksAndMoves());
    project.writeMetadata(1);
    // An empty but valid document, so that a load which went on to the stored edits would have
    // nothing to complain about and would be noticed by its log lines instead.
    project.writeText("editor-state.json", "{}");

    ProjectEditor editor;
    const DebugLogCapture log;
    editor.load(project.path());

    // The load ends with an error, yet the model keeps the folder's address, so the project that
    // failed can still be named.
    EXPECT_EQ(editor.model.project().loadError, "Video file not found: screen.mov");
    EXPECT_FALSE(editor.model.project().isLoaded);
    EXPECT_EQ(editor.model.project().projectURL, project.path());
    EXPECT_FALSE(editor.model.project().cursorData);
    EXPECT_FALSE(editor.model.project().metadata);
    EXPECT_FALSE(editor.model.project().hasCameraRecording);
    EXPECT_TRUE(editor.media->made.empty());
    // Comparing the whole log is what proves the early end: reading the pointer log, the metadata
    // or the camera would each have added a line.
    EXPECT_EQ(editorLines(log), (std::vector<std::string>{
                                    "[EditorViewModel] Loading project from: " + project.path().string(),
                                    "[EditorViewModel] Error: Video file not found: screen.mov"}));
}

// The smallest project that opens: with just a screen recording, each other part has to fall back
// to its default without an error or a log line about the absent file.
TEST(EditorViewModelProject, AScreenRecordingAloneOpens)
{
    FixtureProject project;
    project.writeScreen(1);

    ProjectEditor editor;
    const DebugLogCapture log;
    editor.load(project.path());

    EXPECT_TRUE(editor.model.project().isLoaded);
    EXPECT_EQ(editor.model.project().displayScaleFactor, 1.0);
    EXPECT_FALSE(editor.model.project().hasSystemAudio);
    // There is no microphone recording, so no waveform is made, and the log below has no line for
    // one either.
    EXPECT_TRUE(editor.model.audioWaveformSamples().empty());
    ASSERT_EQ(editor.media->made.size(), 1U);
    EXPECT_EQ(editor.media->made[0]->asset->file(), project / "screen.mov"); // nothing paused: the file as it is
    EXPECT_EQ(probe(editor.model).player(), editor.media->made[0]);
    EXPECT_FALSE(probe(editor.model).cameraPlayer());
    EXPECT_FALSE(probe(editor.model).microphonePlayer());
    EXPECT_EQ(editorLines(log), (std::vector<std::string>{
                                    "[EditorViewModel] Loading project from: " + project.path().string(),
                                    "[EditorViewModel] Video duration: 1.0s",
                                    "[EditorViewModel] Video size: (320.0, 180.0)",
                                    "[EditorViewModel] No editor state file found, using defaults",
                                    "[EditorViewModel] Project loaded successfully"}));
}

// Listeners must not see a half-loaded project. The test copies the model's state at the moment of
// the signal, since looking after the load would not tell whether the signal came too early.
TEST(EditorViewModelProject, TheProjectShowsOnceWhenLoadingEndsWithTheStoredEditsInPlace)
{
    // What a view reading the view model at the announcement finds.
    struct Seen {
        // These are copies, not references into the model, so that changes made after the signal
        // can't alter what was recorded.
        bool isLoaded;
        std::optional<std::string> loadError;
        bool hasCamera;
        OutputAspectRatio aspect;
    };
    struct Case {
        const char* name;
        std::function<void(const FixtureProject&)> make;
        Seen expected;
    };
    // Square differs from the automatic ratio a document starts with, so the ratio seen at the
    // signal tells whether the stored edits had been applied by then.
    const auto storeSquareFrame = [](const FixtureProject& p) {
        EditorProjectData stored;
        stored.outputAspectRatio = OutputAspectRatio::square1x1;
        stored.save(p / "editor-state.json");
    };
    // The two failing folders hold a camera recording and a square frame as well. They are
    // expected to show no camera and the automatic ratio, because a load that fails on the screen
    // recording applies nothing else.
    const Case cases[] = {
        {"a whole project with stored edits",
         [&](const FixtureProject& p) {
             p.writeScreen(2);
             p.writeCamera(1);
             p.writePointerLog(clicksAndMoves());
             p.writeMetadata(2);
             storeSquareFrame(p);
         },
         {true, std::nullopt, true, OutputAspectRatio::square1x1}},
        {"no screen recording",
         [&](const FixtureProject& p) {
             p.writeCamera(1);
             storeSquareFrame(p);
         },
         {false, "Video file not found: screen.mov", false, OutputAspectRatio::automatic}},
        {"a screen file that is no movie",
         [&](const FixtureProject& p) {
             p.writeText("screen.mov", "not a movie");
             p.writeCamera(1);
             storeSquareFrame(p);
         },
         {false, std::string(screenUnreadableMessage), false, OutputAspectRatio::automatic}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureProject project;
        c.make(project);
        ProjectEditor editor;
        std::vector<Seen> seen;
        // The signal is sent for other fields too, so the handler filters for the project itself.
        // Counting the rest would break the check for exactly one announcement.
        QObject::connect(&editor.model, &EditorViewModel::projectChanged, [&](EditorViewModel::Field field) {
            if (field == EditorViewModel::Field::project) {
                const LoadedProject& shown = editor.model.project();
                seen.push_back({shown.isLoaded, shown.loadError, shown.hasCameraRecording,
                                editor.model.document().value().outputAspectRatio});
            }
        });
        editor.load(project.path());
        // One announcement for a load, whether it succeeds or fails. The assertion also guards the
        // reads of the first element below.
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0].isLoaded, c.expected.isLoaded);
        EXPECT_EQ(seen[0].loadError, c.expected.loadError);
        EXPECT_EQ(seen[0].hasCamera, c.expected.hasCamera);
        EXPECT_EQ(seen[0].aspect, c.expected.aspect);
    }
}

// The slice a new project gets is part of its opening state, not an edit. If setting it counted as
// an undo step, the user could undo it and be left with an empty timeline.
TEST(EditorViewModelProject, AFreshRecordingStartsWithOneSliceThatUndoLeaves)
{
    FixtureProject project;
    project.writeScreen(2);
    ProjectEditor editor;
    editor.load(project.path());
    EditorViewModel& model = editor.model;
    ASSERT_EQ(model.videoSegments().size(), 1U);
    EXPECT_EQ(model.videoSegments()[0].startTime, 0);
    EXPECT_EQ(model.videoSegments()[0].endTime, model.project().sourceDuration());
    // Checked before any edit: the slice is already in place, yet there is nothing to undo.
    EXPECT_FALSE(model.document().canUndo());

    // The two-second slice is split at 1 s. The commit turns the split into an undo step, and one
    // undo must bring back the single slice and use up the history.
    model.splitSegment(1);
    model.commitEditorChange();
    model.undo();
    EXPECT_EQ(model.videoSegments().size(), 1U);
    EXPECT_FALSE(model.document().canUndo());
}

// The slices a project opens with are the stored ones, or the slice over the whole recording
// when it stored none; either way they are where undo after the first edit returns, and no
// undo step of the opening leaves the timeline without a slice.
TEST(EditorViewModelProject, OpeningShowsTheStoredSlicesOrTheWholeRecordingAndUndoKeepsOne)
{
    // The stored slices leave a gap from 0.8 s to 1.2 s, so they can't be mistaken for the slice
    // over the whole recording, nor for the single slice of the earlier step.
    const std::vector<VideoSegment> two{slice(0, 0.8), slice(1.2, 2)};
    const std::vector<VideoSegment> earlier{slice(0, 1.5)};
    struct Case {
        const char* name;
        std::optional<EditorProjectData> stored;
        std::optional<std::vector<VideoSegment>> opens; // none: one slice over the whole recording
        std::optional<std::vector<VideoSegment>> undoneTo; // none: nothing to undo when it opens
    };
    // Builds the stored document for a case. The history is optional because a project may have
    // slices without any undo steps saved beside them.
    const auto storing = [](std::vector<VideoSegment> slices, std::optional<UndoRedoData> history = {}) {
        EditorProjectData stored;
        stored.videoSegments = std::move(slices);
        stored.undoRedoData = std::move(history);
        return stored;
    };
    // The two snapshots differ just in their slices: the first is the step that undo goes back to,
    // the second the state the project was saved in, equal to the stored slices.
    EditorStateSnapshot before;
    before.videoSegments = earlier;
    EditorStateSnapshot current;
    current.videoSegments = two;
    // The last row stores a document with an empty list of slices. It has to open like a project
    // with no document at all, with one slice over the whole recording.
    const Case cases[] = {
        {"no stored edits", std::nullopt, std::nullopt, std::nullopt},
        {"stored slices", storing(two), two, std::nullopt},
        {"stored slices and an earlier step", storing(two, UndoRedoData{{before}, {}, current}), two, earlier},
        {"stored edits without slices", storing({}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        FixtureProject project;
        project.writeScreen(2);
        if (c.stored) {
            c.stored->save(project / "editor-state.json");
        }
        ProjectEditor editor;
        editor.load(project.path());
        EditorViewModel& model = editor.model;
        // A copy, since the list in the model changes with the split below and the first undo is
        // compared with this state.
        const std::vector<VideoSegment> opened = model.videoSegments().toVector();
        if (c.opens) {
            EXPECT_EQ(opened, *c.opens) << c.name;
        } else {
            ASSERT_EQ(opened.size(), 1U) << c.name;
            EXPECT_EQ(opened[0].startTime, 0) << c.name;
            EXPECT_EQ(opened[0].endTime, model.project().sourceDuration()) << c.name;
        }
        // Undo is available on opening just where a history was stored; adding a default slice
        // must not make it so.
        EXPECT_EQ(model.document().canUndo(), c.undoneTo.has_value()) << c.name;

        // The point 0.4 s after the start lies inside the first slice in each case, whether that
        // is 0 s to 0.8 s or 0 s to 2 s, so the split adds exactly one slice.
        model.splitSegment(opened[0].startTime + 0.4);
        model.commitEditorChange();
        ASSERT_EQ(model.videoSegments().size(), opened.size() + 1) << c.name;
        model.undo();
        EXPECT_EQ(model.videoSegments().toVector(), opened) << c.name << ": undo of the first edit";
        // A second undo goes past the opening. With a stored history it reaches the earlier slice,
        // 0 s to 1.5 s; without one there is nothing left to undo and the opened slices stay.
        model.undo();
        EXPECT_EQ(model.videoSegments().toVector(), c.undoneTo.value_or(opened)) << c.name << ": undo past the opening";
    }
}

// A player can report an error while other files of the folder are still being read. The error has
// to wait for the end of loading, so that the project is announced once and with the error already
// in it.
TEST(EditorViewModelProject, AScreenPlayerFailingWhileTheFolderLoadsShowsWhenLoadingEnds)
{
    FixtureProject project;
    project.writeScreen(2);
    project.writeCamera(1);
    project.writeMetadata(2, {{0.5, 0.7}}); // the recordings' pause-free pieces are read off the folder
    ProjectEditor editor;
    // Each reading of the folder waits for the test: the folder, the screen's length, the camera's.
    const auto letReadingGo = [&editor](int started) {
        // Waiting for the count makes sure the reading has begun before it is let go. The hold is
        // then set again, because the next reading has to stop and wait as well.
        EXPECT_TRUE(spinUntil([&] { return editor.folderReadings->started == started; }));
        editor.folderReadings->release();
        editor.folderReadings->hold = true;
    };
    editor.folderReadings->hold = true;
    bool ended = false;
    // Calls the model directly with a callback instead of the fixture's load, since the test needs
    // to act while the loading is still under way.
    editor.model.loadProject(project.path(), [&ended] { ended = true; });
    letReadingGo(1);
    letReadingGo(2);
    // The third reading is the camera's. At this point the screen player exists and the camera
    // player does not, which is the moment the failure is meant to hit.
    ASSERT_TRUE(spinUntil([&] { return editor.folderReadings->started == 3; }));
    ASSERT_EQ(editor.media->made.size(), 1U);

    // The failure arrives as a status change of the player, the way a real one would during
    // playback. Settling then gives the model the chance to react to it before the checks.
    editor.media->made[0]->changeStatus(EditorPlayer::ItemStatus::failed, "Codec not supported");
    editor.settle();
    EXPECT_FALSE(editor.model.project().loadError); // not shown while loading
    EXPECT_EQ(editor.count(EditorViewModel::Field::project), 0);

    editor.folderReadings->release();
    ASSERT_TRUE(spinUntil([&ended] { return ended; }));
    // A failed player doesn't undo the load: the project counts as loaded and carries the player's
    // message as its error.
    EXPECT_TRUE(editor.model.project().isLoaded);
    EXPECT_EQ(editor.model.project().loadError, "Codec not supported");
    // Still one announcement, although both the failure and the end of loading changed the
    // project.
    EXPECT_EQ(editor.count(EditorViewModel::Field::project), 1);
}

// Each case starts from a complete project and damages one optional file. The project must open,
// log the reason, lack just what that file would have given, and keep the rest.
TEST(EditorViewModelProject, OptionalFilesThatCannotBeReadAreLoggedAndLeftOut)
{
    struct Case {
        const char* name;
        // Must return void, as the ASSERT macros used in some of these functions require it. A
        // failed one leaves the function, not the test, so the case still runs on.
        std::function<void(const FixtureProject&)> spoil;
        const char* logged;
        // A camera file that holds no playable video is told, so that the user knows why
        // the export goes without it.
        bool cameraTold = false;
    };
    // Declared before the cases because one of them captures it by reference; it receives the
    // pointer log that is moved out of the project.
    const TempDir elsewhere;
    const Case cases[] = {
        {"pointer log with a text start date",
         [](const FixtureProject& p) { p.rewriteMember("cursor.json", "recordingStartTime", "2023-03-14T10:00:00Z"); },
         "[EditorViewModel] Failed to load cursor data: "},
        {"metadata with a numeric date",
         [](const FixtureProject& p) { p.rewriteMember("metadata.json", "recordingStartTime", 700000000); },
         "[EditorViewModel] Failed to load metadata: "},
        {"shortcut log that is no JSON", [](const FixtureProject& p) { p.writeText("keyboard.json", "{\"ver"); },
         "[EditorViewModel] Failed to load keyboard data: "},
        {"pointer log that is a folder",
         [](const FixtureProject& p) {
             // The file has to go first, since a folder can't be created under a name that is
             // taken.
             std::filesystem::remove(p / "cursor.json");
             std::filesystem::create_directory(p / "cursor.json");
         },
         "[EditorViewModel] Failed to load cursor data: cursor.json is not a regular file"},
        {"pointer log leading outside the project",
         [&elsewhere](const FixtureProject& p) {
             // The log is moved, not damaged, so its content would still load. What rules it out
             // is just the place the link leads to.
             std::filesystem::rename(p / "cursor.json", elsewhere / "cursor.json");
             std::filesystem::create_symlink(elsewhere / "cursor.json", p / "cursor.json");
         },
         "[EditorViewModel] Failed to load cursor data: cursor.json leads outside the project folder"},
        {"camera recording that is a pipe",
         [](const FixtureProject& p) {
             // Opening a pipe that nobody writes to blocks the reader, so the kind of file has to
             // be checked before it is opened. No alert is expected here: that is for a regular
             // camera file without playable video.
             std::filesystem::remove(p / "camera.mov");
             ASSERT_EQ(::mkfifo((p / "camera.mov").c_str(), 0600), 0);
         },
         "[EditorViewModel] Failed to load camera recording: camera.mov is not a regular file"},
        {"camera recording that is text", [](const FixtureProject& p) { p.writeText("camera.mov", "not a movie"); },
         "[EditorViewModel] Failed to load camera recording: ", true},
        {"camera recording that is empty", [](const FixtureProject& p) { p.writeText("camera.mov", ""); },
         "[EditorViewModel] Failed to load camera recording: ", true},
        {"camera recording cut before its first fragment",
         [](const FixtureProject& p) { std::filesystem::resize_file(p / "camera.mov", 600); },
         "[EditorViewModel] Failed to load camera recording: ", true},
        {"camera recording of sound only",
         [](const FixtureProject& p) { std::filesystem::copy_file(p / "microphone.m4a", p / "camera.mov",
                                                                  std::filesystem::copy_options::overwrite_existing); },
         "[EditorViewModel] Failed to load camera recording: it holds no video", true},
        {"microphone recording that is a dangling link",
         [](const FixtureProject& p) {
             // The link's target is never created, so the name exists in the folder while nothing
             // can be read through it.
             std::filesystem::remove(p / "microphone.m4a");
             std::filesystem::create_symlink(p / "gone.m4a", p / "microphone.m4a");
         },
         "[EditorViewModel] Failed to load microphone recording: microphone.m4a: "},
    };
    for (const Case& c : cases) {
        FixtureProject project;
        project.writeScreen(1);
        project.writeCamera(1);
        project.writeMicrophone(1);
        project.writePointerLog(clicksAndMoves());
        project.writeShortcutLog(1);
        project.writeMetadata(1);
        // Runs after all files are written, so that the damage isn't overwritten by a good file.
        c.spoil(project);

        ProjectEditor editor;
        const DebugLogCapture log;
        editor.load(project.path());
        EXPECT_TRUE(editor.model.project().isLoaded) << c.name;
        bool found = false;
        // The expected text is compared as the start of a line, because several messages end in a
        // reason that depends on the reader.
        for (const std::string& line : log.lines()) {
            found = found || line.starts_with(c.logged);
        }
        EXPECT_TRUE(found) << c.name;
        // The expectations are drawn from the case's name. A name with "camera" in it expects no
        // camera and the other four present. A new case therefore has to name the damaged file
        // with one of the five words below, and with no other of them.
        const std::string what = c.name;
        EXPECT_EQ(editor.model.project().cursorData != nullptr, what.find("pointer") == std::string::npos) << c.name;
        EXPECT_EQ(editor.model.project().metadata.has_value(), what.find("metadata") == std::string::npos) << c.name;
        EXPECT_EQ(editor.model.project().hasKeyboardData, what.find("shortcut") == std::string::npos) << c.name;
        EXPECT_EQ(editor.model.project().hasCameraRecording, what.find("camera") == std::string::npos) << c.name;
        EXPECT_EQ(editor.model.project().hasMicrophoneRecording, what.find("microphone") == std::string::npos) << c.name;
        // The scale is read from the pointer log, so losing the log has to bring back the default
        // rather than leave some other value.
        if (!editor.model.project().cursorData) {
            EXPECT_EQ(editor.model.project().displayScaleFactor, 1.0) << c.name;
        }
        // Just the unplayable camera files raise an alert; the other cases are logged without
        // disturbing the user.
        ASSERT_EQ(editor.alerts->shown.size(), c.cameraTold ? 1U : 0U) << c.name;
        if (c.cameraTold) {
            const EditorWarning& warning = editor.alerts->shown[0];
            EXPECT_EQ(warning.kind, EditorWarning::Kind::cameraNotLoaded);
            EXPECT_EQ(warning.title, "The Camera Recording Couldn't Be Loaded");
            // The message holds the reader's own reason in brackets. It varies from case to case,
            // so the text before it and the text after it are checked separately.
            EXPECT_TRUE(warning.message.starts_with("This project opened without its camera recording: camera.mov "
                                                    "holds no video Tavren can play ("))
                << warning.message;
            EXPECT_TRUE(warning.message.ends_with("). The rest of the project plays and exports as usual."))
                << warning.message;
            // The export is made without it, rather than failing on it.
            const ExportProject exported = makeExportProject(editor.model);
            // The export leaves out the camera but keeps the microphone, so one bad file doesn't
            // take the other recordings with it.
            EXPECT_FALSE(exported.cameraURL) << c.name;
            EXPECT_TRUE(exported.microphoneURL) << c.name;
        }
    }
}

// Readings that finish after the editor is gone must neither touch it nor call the callback that
// was waiting for the load.
TEST(EditorViewModelProject, ClosingTheEditorWhileItLoadsEndsTheLoading)
{
    FixtureProject project;
    project.writeScreen(1);
    project.writePointerLog(clicksAndMoves());
    // Held by pointer so that the test can destroy it in the middle of loading.
    auto editor = std::make_unique<ProjectEditor>();
    bool ended = false;
    editor->model.loadProject(project.path(), [&ended] { ended = true; });
    // The logs are read, and the screen recording probed, away from the main thread.
    EXPECT_FALSE(editor->model.project().cursorData);
    // Confirms that the load is really unfinished; otherwise the destruction below would prove
    // nothing.
    EXPECT_FALSE(editor->model.project().isLoaded);
    editor.reset();
    // Runs whatever the readings have queued for the main thread by now. A result that still
    // pointed to the destroyed editor would be used here.
    QCoreApplication::processEvents(); // what was read arrives for nobody
    EXPECT_FALSE(ended);
}

// The log itself loads, so its data is present, but the flag tells whether it holds any shortcuts.
// Code that shows or hides shortcuts can't take the presence of the data for that.
TEST(EditorViewModelProject, AnEmptyShortcutLogLoadsWithoutShortcuts)
{
    FixtureProject project;
    project.writeScreen(1);
    project.writeShortcutLog(0);
    ProjectEditor editor;
    editor.load(project.path());
    EXPECT_TRUE(editor.model.project().keyboardData);
    EXPECT_FALSE(editor.model.project().hasKeyboardData);
}

// The link leads to a good movie in another folder, so a reader that followed it would succeed. It
// is reported as if the file were not there, and no player is made.
TEST(EditorViewModelProject, AScreenRecordingThatIsNoFileInsideTheProjectIsNotOpened)
{
    // Lives until the end of the test; if the folder were gone, the link would dangle and the test
    // would pass for the wrong reason.
    FixtureProject real;
    real.writeScreen(1);
    FixtureProject project;
    std::filesystem::create_symlink(real / "screen.mov", project / "screen.mov");
    ProjectEditor editor;
    editor.load(project.path());
    EXPECT_EQ(editor.model.project().loadError, "Video file not found: screen.mov");
    EXPECT_TRUE(editor.media->made.empty());
}

// A recording whose process died inside a write ends in a torn fragment. Opening cuts each
// recording back to its last whole fragment, keeps the part cut off beside it, and opens.
TEST(EditorViewModelProject, RecordingsLeftTornByACrashOpenWithTheirWholeFragments)
{
    FixtureProject project;
    // The movie is taken by value, so setting its fragment length doesn't change the caller's
    // copy.
    const auto writeTorn = [&](const char* name, TestMovie movie) {
        // Fragments of one second decide how much survives: tearing the last one leaves whole
        // seconds, which is why a duration of about four seconds is expected below.
        movie.fragmentInterval = MediaTime{1, 1};
        writeTestMovie(project / name, movie);
        // Cut inside the last fragment's samples.
        const MovieBoxList list = readMovieBoxes(project / name);
        // In a fragmented movie each fragment's samples are in an mdat box of their own, so the
        // search runs from the back to find the last fragment's.
        const auto last = std::find_if(list.boxes.rbegin(), list.boxes.rend(), [](const MovieBox& box) {
            return box.type == "mdat";
        });
        ASSERT_NE(last, list.boxes.rend());
        // The box still states its full size, but the file ends halfway through it. For a box of
        // 400 bytes at offset 1000 the file becomes 1200 bytes long, 200 short of what the box
        // promises.
        std::filesystem::resize_file(project / name, last->offset + last->size / 2);
    };
    TestMovie screen = recordingMovie(320, 180, fixtureFrameRate, 45);
    // The screen recording gets sound as well, so the repair is tried on a file with two tracks
    // and on the camera's with one.
    screen.audio = true;
    writeTorn("screen.mov", screen);
    writeTorn("camera.mov", recordingMovie(160, 90, fixtureFrameRate, 45));
    // Read before the load, because opening shortens the file on disk.
    const std::string tornScreen = project.readText("screen.mov");

    ProjectEditor editor;
    editor.load(project.path());
    ASSERT_TRUE(editor.model.project().isLoaded) << editor.model.project().loadError.value_or("");
    EXPECT_NEAR(editor.model.project().duration, 4.0, 0.1);
    EXPECT_TRUE(editor.model.project().hasCameraRecording);
    for (const char* name : {"screen.mov", "camera.mov"}) {
        // Checks the files themselves, not just the model: what is left on disk must end on a
        // whole box.
        EXPECT_FALSE(readMovieBoxes(project / name).torn) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(project / (std::string(name) + ".torn-tail"))) << name;
    }
    // The shortened file and the part set aside, put together, must be the torn file byte for
    // byte, so the repair loses nothing of the recording.
    EXPECT_EQ(project.readText("screen.mov") + project.readText("screen.mov.torn-tail"), tornScreen);
}

TEST(EditorViewModelProject, AQuarterTurnedVideoShowsUpright)
{
    FixtureProject project;
    // The movie is stored as 320 by 180 with a quarter turn in its transform. The size shown has
    // to be the turned one, 180 by 320.
    project.writeScreen(1, false, AffineTransform::rotation(90));
    ProjectEditor editor;
    editor.load(project.path());
    EXPECT_EQ(editor.model.project().videoSize, (Size{180, 320}));
}

// Each hostile screen.mov ends the load with an error. A reader that followed a name in
// the file would block on the pipes (the test never ends) or open the movie outside the
// folder (the load would succeed).
TEST(EditorViewModelProject, AScreenFileThatIsNoPlayableMovieIsALoadError)
{
    // A good movie outside the project. The lists below name it, so following them would give a
    // video that plays, and the wrong load would be noticed.
    FixtureProject outside;
    outside.writeScreen(2);
    const std::string outsideMovie = (outside / "screen.mov").string();
    // An HLS playlist with a single entry. It is plain text, but a media library that goes by
    // content rather than by file name may take it for a playlist and open what it names.
    const auto playlist = [](const std::string& entry) {
        return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + entry + "\n#EXT-X-ENDLIST\n";
    };
    // The script format of FFmpeg's concat reader, another text file that makes a reader open the
    // files named in it.
    const auto concatList = [](const std::string& entry) { return "ffconcat version 1.0\nfile '" + entry + "'\n"; };
    struct Case {
        const char* name;
        std::function<void(const FixtureProject&)> make;
        // A view, so the text behind it must outlive the cases. That is why the message for a
        // missing file is a named string declared before them rather than a temporary.
        std::string_view error;
    };
    const std::string notFound = "Video file not found: screen.mov";
    const Case cases[] = {
        {"a playlist naming a pipe in the folder",
         [&](const FixtureProject& p) {
             // The pipe has no writer, so opening it for reading would wait forever.
             ASSERT_EQ(::mkfifo((p / "part.ts").c_str(), 0644), 0);
             p.writeText("screen.mov", playlist("part.ts"));
         },
         screenUnreadableMessage},
        {"a playlist naming a movie outside", [&](const FixtureProject& p) { p.writeText("screen.mov", playlist(outsideMovie)); },
         screenUnreadableMessage},
        {"a concat list naming /etc/passwd",
         [&](const FixtureProject& p) { p.writeText("screen.mov", concatList("/etc/passwd")); }, screenUnreadableMessage},
        {"a concat list naming a pipe",
         [&](const FixtureProject& p) {
             ASSERT_EQ(::mkfifo((p / "pipe").c_str(), 0644), 0);
             p.writeText("screen.mov", concatList((p / "pipe").string()));
         },
         screenUnreadableMessage},
        {"a concat list naming a movie outside",
         [&](const FixtureProject& p) { p.writeText("screen.mov", concatList(outsideMovie)); }, screenUnreadableMessage},
        {"a link to a device",
         [](const FixtureProject& p) { std::filesystem::create_symlink("/dev/zero", p / "screen.mov"); }, notFound},
        {"a pipe", [](const FixtureProject& p) { ASSERT_EQ(::mkfifo((p / "screen.mov").c_str(), 0644), 0); }, notFound},
        {"an image",
         [](const FixtureProject& p) { ASSERT_TRUE(indexedFrame(64, 64, 1).save(QString::fromStdString((p / "screen.mov").string()), "PNG")); },
         screenUnreadableMessage},
        {"an empty file", [](const FixtureProject& p) { p.writeText("screen.mov", ""); }, screenUnreadableMessage},
        {"text", [](const FixtureProject& p) { p.writeText("screen.mov", "not a movie"); }, screenUnreadableMessage},
        {"a movie cut before its first fragment",
         [](const FixtureProject& p) {
             // Starts as a good movie and is then cut to 600 bytes. With no whole fragment left
             // there is nothing to cut back to, so this can't be repaired as a torn recording is.
             p.writeScreen(2);
             std::filesystem::resize_file(p / "screen.mov", 600);
         },
         screenUnreadableMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureProject project;
        c.make(project);
        ProjectEditor editor;
        const DebugLogCapture log;
        editor.load(project.path());
        EXPECT_FALSE(editor.model.project().isLoaded);
        EXPECT_EQ(editor.model.project().loadError, std::string(c.error));
        // No value of the refused file may reach the model, and no player may be made for it.
        EXPECT_EQ(editor.model.project().duration, 0);
        EXPECT_TRUE(editor.media->made.empty());
        // The media layer refuses the file on its own, inside a project or not.
        EXPECT_THROW(probeMovie(project / "screen.mov"), MediaError);
    }
}

// Besides where the work is done, this settles what opening may rely on later: once the folder has
// been read, the load uses just that result and doesn't go back to the four files spoiled here.
TEST(EditorViewModelProject, EveryFileIsReadAndDecodedAwayFromTheMainThread)
{
    // The folder's reading is held, then let go and joined: whatever opening applies must come
    // from that reading, since every file is spoiled before the main thread takes its result.
    struct Case {
        const char* name;
        std::function<void(const FixtureProject&)> writeDocument;
        bool backedUp;
    };
    const Case cases[] = {
        {"a readable document",
         [](const FixtureProject& p) {
             // Both values differ from the defaults of 1.0 and automatic, so the checks at the end
             // can tell applied edits from a fresh document.
             EditorProjectData edits;
             edits.playbackRate = 2.0F;
             edits.outputAspectRatio = OutputAspectRatio::square1x1;
             edits.save(p / "editor-state.json");
         },
         false},
        {"an unreadable document", [](const FixtureProject& p) { p.writeText("editor-state.json", "{\"playback"); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureProject project;
        project.writeScreen(2);
        project.writePointerLog(clicksAndMoves());
        project.writeShortcutLog(2);
        project.writeMetadata(2);
        c.writeDocument(project);
        ProjectEditor editor;
        editor.folderReadings->hold = true;
        bool ended = false;
        editor.model.loadProject(project.path(), [&ended] { ended = true; });
        // Checked without waiting, so the reading has to be started within the call that begins
        // the load.
        ASSERT_EQ(editor.folderReadings->started, 1);
        // Gives the main thread a chance to do any work of its own. If it read the pointer log
        // itself, the data would show up here.
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor.model.project().cursorData) << "nothing is read while the reading is held";

        editor.folderReadings->release();
        // The join makes sure the reading is over before the files are spoiled. Its result isn't
        // applied yet, since that needs the main thread's event loop, which doesn't run until the
        // wait below.
        editor.folderReadings->join();
        // The backup is made by the reading too.
        EXPECT_EQ(std::filesystem::exists(project / "editor-state.json.bak"), c.backedUp);
        for (const char* name : {"cursor.json", "keyboard.json", "metadata.json", "editor-state.json"}) {
            // From here on the files hold no valid JSON. A second look at any of them would lose
            // the data that is checked at the end.
            project.writeText(name, "spoiled after the reading");
        }
        ASSERT_TRUE(spinUntil([&ended] { return ended; }));
        editor.settle();

        EXPECT_TRUE(editor.model.project().isLoaded);
        EXPECT_TRUE(editor.model.project().cursorData);
        EXPECT_TRUE(editor.model.project().hasKeyboardData);
        EXPECT_TRUE(editor.model.project().metadata);
        // The readable document gives 2.0 and square. The unreadable one leaves the defaults, and
        // the user is told by one alert.
        EXPECT_EQ(editor.model.document().value().playbackRate, c.backedUp ? 1.0F : 2.0F);
        EXPECT_EQ(editor.model.document().value().outputAspectRatio,
                  c.backedUp ? OutputAspectRatio::automatic : OutputAspectRatio::square1x1);
        EXPECT_EQ(editor.alerts->shown.size(), c.backedUp ? 1U : 0U);
    }
}

TEST(EditorViewModelProject, AppliedEditsThatFollowTheFaceStartFaceTracking)
{
    FixtureProject project;
    project.writeScreen(1);
    project.writeCamera(1);
    // The document names two camera settings and nothing else, so the load also has to accept one
    // in which the rest is left out.
    project.writeText("editor-state.json", R"({"cameraSettings": {"followsFace": true, "cropZoom": 2.5}})");
    ProjectEditor editor;
    editor.load(project.path());
    EXPECT_TRUE(editor.model.project().isLoaded);
    // The task exists just because the stored settings were applied; nothing in the test asks for
    // tracking itself. It is asserted before its value is read.
    ASSERT_TRUE(editor.model.faceTracking().task());
    EXPECT_TRUE(editor.model.faceTracking().task()->value().has_value());
}

// Compares the waveform with peaks worked out from the decoded file for ranges written by hand, so
// a mistake in how pauses and slices are turned into ranges shows up as a difference.
TEST(EditorViewModelProject, TheWaveformDrawsWhatPlays)
{
    // Silent while the recording was paused (5 s to 8 s), a steady tone elsewhere.
    FixtureProject project;
    // The level is a function of time in seconds: 0.5 for the tone and 0 from 5 s up to, but not
    // including, 8 s.
    project.writeMicrophone(10, [](double t) { return t >= 5 && t < 8 ? 0.0F : 0.5F; });
    // The expected peaks come from the file as decoded, not from the function above, so changes
    // that encoding makes to the sound don't count as errors.
    const AudioChannelSamples decoded = readFirstAudioChannel(project / "microphone.m4a");
    const AudioPeakEnvelope everySample = AudioPeakEnvelope::of(samplesFromTimeZero(decoded), decoded.sampleRate, 1);
    constexpr double end = 1e6; // the file's own end
    struct Case {
        const char* name;
        bool paused;
        std::vector<VideoSegment> slices; // with cuts: the players play what they keep
        // Written out by hand from the 5 s to 8 s pause. For the slice from 5 s to 12 s, content 5
        // s is recording 8 s, and as the slice asks for more than the file has, the range runs to
        // the file's end.
        Ranges played;                    // recording time
        // Bounds on the number of nearly silent values. Without metadata 3 of the 10 seconds are
        // silent, so about 150 of some 500 values are quiet: at least 100 are required, and 1000
        // sets no real limit. Where the pause is left out, at most two may be.
        std::size_t maximumQuiet;
        std::size_t minimumQuiet;
    };
    const Case cases[] = {
        {"no metadata: the silence is drawn", false, {}, {{0, end}}, 1000, 100},
        {"the paused span is left out", true, {}, {{0, 5}, {8, end}}, 2, 0},
        // Content 3 s to 6 s is recording 3 s to 5 s and 8 s to 9 s.
        {"a slice over the pause keeps both sides", true, {slice(3, 6)}, {{3, 5}, {8, 9}}, 2, 0},
        {"a slice past the end of the file", true, {slice(5, 12)}, {{8, end}}, 2, 0},
    };
    for (const Case& c : cases) {
        ProjectEditor editor;
        EditorViewModel& model = editor.model;
        // Sets up the project by hand instead of loading a folder, so that just the waveform code
        // is at work. The pause has to be in place before the waveform is asked for.
        editProject(model, [&c](LoadedProject& project) {
            project.duration = 10;
            if (c.paused) {
                project.metadata = RecordingMetadata();
                project.metadata->duration = 10;
                project.metadata->pausePeriods = {{5, 8}};
            }
        });
        if (!c.slices.empty()) {
            model.setVideoSegments(c.slices);
            // The waveform is drawn for what the players play, so setting the slices alone isn't
            // enough: the ranges they keep have to be given to the players' state too.
            probe(model).setPlayerRanges(keptSourceRanges(c.slices));
        }
        probe(model).generateWaveform(project / "microphone.m4a");
        editor.finishHeldReadings();
        const std::vector<float>& values = model.audioWaveformSamples();
        // The decoded length is not a whole number of runs: a few values more than 500.
        EXPECT_GE(values.size(), 500U) << c.name;
        EXPECT_LE(values.size(), 503U) << c.name;
        // The same function draws both sides, so the values must be exactly equal, with no
        // tolerance.
        EXPECT_EQ(values, waveformPeaks(everySample, c.played)) << c.name;
        const auto quiet = static_cast<std::size_t>(std::count_if(values.begin(), values.end(), [](float v) { return v < 0.1F; }));
        EXPECT_LE(quiet, c.maximumQuiet) << c.name;
        EXPECT_GE(quiet, c.minimumQuiet) << c.name;
    }
}

TEST(EditorViewModelProject, TheEditorOpensAndIsCutWhileItsWaveformIsRead)
{
    // A tone for the first four seconds, then silence; the stored slice keeps only the tone.
    FixtureProject project;
    // The screen is as long as the microphone recording, so the cut at 4 s comes from the stored
    // slice and not from the end of a file.
    project.writeScreen(10);
    project.writeMicrophone(10, [](double t) { return t < 4 ? 0.5F : 0.0F; });
    project.writeText("editor-state.json",
                      R"({"videoSegments": [{"id": "6F1C6B1E-8D8A-4B45-9C55-0E1C2D3A4B5C", "startTime": 0, "endTime": 4}]})");
    ProjectEditor editor;
    // This holds just the reading for the waveform; the folder's own readings run on, so the load
    // can finish.
    editor.readings->hold = true;
    const DebugLogCapture log;
    editor.load(project.path());

    // Open, with the players rebuilt for the stored cut, while the recording is still unread.
    const EditorViewModel& model = editor.model;
    ASSERT_TRUE(model.project().isLoaded);
    // The stored slice from 0 s to 4 s has reached the players, and the waveform will be drawn for
    // these ranges when its reading ends.
    EXPECT_EQ(model.playerRanges(), std::optional(std::vector<TimeRange>{{0, 4}}));
    ASSERT_TRUE(probe(model).microphonePlayer());
    // The cast is to a reference, so a player of another type throws and ends the test instead of
    // giving a null pointer.
    const auto& microphone = dynamic_cast<const FakePlayer&>(*probe(model).microphonePlayer());
    EXPECT_NE(microphone.asset, probe(model).baseMicrophoneAsset()); // rebuilt on the loaded recording
    const std::vector<CompositionPiece> pieces = microphone.asset->composition().piecesOf(MediaKind::audio);
    ASSERT_EQ(pieces.size(), 1U);
    EXPECT_NEAR(pieces[0].sourceEnd().seconds(), 4, 0.03);
    // Empty, although the project is open: the editor has to cope with a waveform that isn't there
    // yet.
    EXPECT_TRUE(model.audioWaveformSamples().empty());
    EXPECT_EQ(editor.readings->started, 1); // the rebuild waits for the one reading

    // It arrives drawn for the cut: the kept tone only.
    editor.readings->release();
    editor.finishHeldReadings();
    const std::vector<float>& values = model.audioWaveformSamples();
    EXPECT_GE(values.size(), 500U);
    // Drawn for the whole recording, the six silent seconds out of ten would make about 300 of 500
    // values quiet. At most two shows that the cut was respected.
    EXPECT_LE(std::count_if(values.begin(), values.end(), [](float v) { return v < 0.1F; }), 2);
    // Counts how often the waveform was made. A first drawing for the uncut recording, replaced by
    // the right one, would leave the same values but a second line.
    std::size_t drawn = 0;
    for (const std::string& line : log.lines()) {
        drawn += line.starts_with("[EditorViewModel] Generated ") ? 1 : 0;
    }
    EXPECT_EQ(drawn, 1U);

    // Later cuts redraw it from what was read, at once.
    editor.model.setVideoSegments({slice(0, 2)});
    // The ranges must be set before the waveform is asked for, because it is drawn for the ranges
    // that hold at that moment.
    probe(editor.model).setPlayerRanges(Ranges{{0, 2}});
    probe(editor.model).generateWaveform(project / "microphone.m4a");
    // No second reading was started, and the values are there without any wait, so the recording's
    // peaks are kept after the first reading and reused.
    EXPECT_EQ(editor.readings->started, 1);
    EXPECT_EQ(model.audioWaveformSamples().size(), 500U);
    EXPECT_EQ(std::count_if(model.audioWaveformSamples().begin(), model.audioWaveformSamples().end(),
                            [](float v) { return v < 0.1F; }),
              0);
}

// A reading can end after it is no longer wanted, because another file was asked for or because
// the editor has closed. In both cases its result must be dropped.
TEST(EditorViewModelProject, OnlyTheLatestReadingOfALiveEditorDrawsTheWaveform)
{
    FixtureProject thirty;
    // The lengths are chosen so that the number of values tells which file was drawn: 30 s at
    // twenty a second gives 600, while 4 s would give 80 and is raised to 500.
    thirty.writeMicrophone(30); // 600 values
    FixtureProject four;
    four.writeMicrophone(4); // 500 values
    const DebugLogCapture log;
    {
        // Another file is read before the first reading ends: the first one never draws.
        ProjectEditor editor;
        // Holds the first reading back, so that the second is certain to be asked for before the
        // first one ends.
        editor.readings->hold = true;
        probe(editor.model).generateWaveform(thirty / "microphone.m4a");
        probe(editor.model).generateWaveform(four / "microphone.m4a");
        editor.readings->release();
        editor.finishHeldReadings();
        // Both readings were started, so the first result was made and then ignored, not merely
        // skipped.
        EXPECT_EQ(editor.readings->started, 2);
        EXPECT_LE(editor.model.audioWaveformSamples().size(), 503U);
        EXPECT_GE(editor.model.audioWaveformSamples().size(), 500U);
    }
    {
        // The editor closes before its reading ends: nothing reaches it (and nothing is logged).
        auto readings = std::make_shared<HeldReadings>();
        readings->hold = true;
        EditorServices services;
        // The function keeps its own share of the readings, which have to outlive the model: they
        // are let go and joined after it is destroyed.
        services.runWaveformReading = [readings](std::function<void()> reading) { readings->run(std::move(reading)); };
        auto model = std::make_unique<EditorViewModel>(services);
        probe(*model).generateWaveform(thirty / "microphone.m4a");
        // The order matters: the model goes while the reading is still held, so the reading is
        // sure to end with no model to return to.
        model.reset();
        readings->release();
        readings->join();
        bool reached = false;
        // A marker behind whatever the reading has posted to the main thread. Once it has run,
        // those earlier posts have been handled as well, so a late drawing would already be in the
        // log.
        postToMain([&reached] { reached = true; });
        ASSERT_TRUE(spinUntil([&reached] { return reached; }));
    }
    // The log covers both blocks. The one line allowed is from the four-second file; any word of a
    // waveform from the closed editor, even a failure, would raise the count.
    std::size_t drawn = 0;
    for (const std::string& line : log.lines()) {
        drawn += line.find("waveform") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(drawn, 1U);
}

// The user asked for the project and watches it load: reading its folder, and each look
// into a recording's end, runs as nice as the application itself, not behind the long
// background work of a busy machine's nicer pool.
TEST(EditorViewModelProject, AFolderTheUserOpensIsReadAtTheUsersOwnPriority)
{
    FixtureProject project;
    project.writeScreen(4);
    project.writeCamera(3.5);
    project.writeMetadata(4, {{1, 2}}); // with a pause: each recording is cut at its own end, which only its file tells

    // Filled on the reading threads and compared on the main thread, hence the lock. It is shared
    // because the functions given to the services keep it as well.
    struct Seen {
        std::mutex lock;
        std::vector<int> niceness;
    };
    const auto seen = std::make_shared<Seen>();
    EditorServices services;
    // The capture copies the service as it was before the assignment, so the wrapper passes the
    // work on to the real one. Reading the member inside the function instead would make it call
    // itself.
    services.readProjectFolder = [asked = services.readProjectFolder, seen](std::function<void()> work) {
        asked([seen, work = std::move(work)] {
            errno = 0;
            // On Linux niceness belongs to a thread, so the thread's own id is asked about. This
            // has to run inside the work handed over, as only there is it the reading thread that
            // is measured.
            const int niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            {
                // The inner block ends the lock before the work starts, so the reading itself
                // doesn't run with the list locked.
                const std::scoped_lock hold(seen->lock);
                seen->niceness.push_back(niceness);
            }
            work();
        });
    };
    // Built without the editor fixture, so that the folder is read by the application's own
    // service and not by one the test controls.
    EditorViewModel model(services);
    bool ended = false;
    model.loadProject(project.path(), [&ended] { ended = true; });
    ASSERT_TRUE(spinUntil([&ended] { return ended; }, std::chrono::seconds(60)));
    EXPECT_TRUE(model.project().hasCameraRecording);

    errno = 0;
    // The main thread's niceness is what the readings are compared with. Taking it here, not
    // assuming 0, lets the test pass when it is itself run with a lower priority.
    const int application = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    const std::scoped_lock hold(seen->lock);
    // The folder, then the screen's and the camera's ends.
    EXPECT_EQ(seen->niceness, (std::vector<int>{application, application, application}));
}

// A failed reading must not wipe a waveform that is already shown, and must not be remembered as
// if it were a result.
TEST(EditorViewModelProject, AMicrophoneFileThatCannotBeReadLeavesTheWaveformAlone)
{
    FixtureProject project;
    project.writeText("microphone.m4a", "no sound");
    // One file exists but holds no sound, the other isn't there at all; both have to end in the
    // same way.
    for (const char* name : {"microphone.m4a", "missing.m4a"}) {
        ProjectEditor editor;
        // Two values put in by hand, unlike anything a reading would give, so that any change to
        // them is noticed.
        editor.model.setAudioWaveformSamples({0.5F, 1.0F});
        const DebugLogCapture log;
        probe(editor.model).generateWaveform(project / name);
        editor.finishHeldReadings();
        EXPECT_EQ(editor.model.audioWaveformSamples(), (std::vector<float>{0.5F, 1.0F})) << name;
        EXPECT_TRUE(log.contains("[EditorViewModel] Failed to generate waveform: ")) << name;
        // The next redraw tries again.
        probe(editor.model).generateWaveform(project / name);
        // A good reading is kept and reused, as the test of later cuts shows. After a failure
        // there is nothing to reuse, so asking again has to start a second reading.
        EXPECT_EQ(editor.readings->started, 2) << name;
    }
}

} // namespace
} // namespace tavren::test
