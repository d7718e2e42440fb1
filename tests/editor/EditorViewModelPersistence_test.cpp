// The edit document, the undo history across commits, undo, redo and reopening, the
// warnings about unreadable or unsaved edits, and the automatic zoom frames.

#include "ProjectFixtures.h"
#include "models/EditorProjectData.h"
#include "platform/DebugLog.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// Shared by the tests with and without a backup: the title is the same and only the message
// differs.
constexpr const char* unreadableTitle = "Your Edits Couldn't Be Loaded";

// Opens the edit document of `project` as loading does, for a recording of `length` s.
void open(ProjectEditor& editor, const FixtureProject& project, double length = 10)
{
    // The order matters: the path and length are in place before the edits are applied, and
    // isLoaded comes last because saving is refused until it is set. A project without a document
    // opens too, with default edits and no warning.
    editProject(editor.model, [&](LoadedProject& opened) {
        opened.projectURL = project.path();
        opened.duration = length;
    });
    probe(editor.model).applyEditorState(readEditorStateFile(project.path()));
    editProject(editor.model, [](LoadedProject& opened) { opened.isLoaded = true; });
}

// Matches only the start of a line, so callers can leave out the part that varies, such as a path
// or an error text.
std::size_t countLines(const DebugLogCapture& log, std::string_view start)
{
    std::size_t count = 0;
    for (const std::string& line : log.lines()) {
        count += line.starts_with(start) ? 1 : 0;
    }
    return count;
}

// Two clicks, at 2 s and 6 s, each released 0.1 s later in the same place. They lie far apart in
// both time and position.
std::vector<CursorEvent> twoClicks()
{
    return {cursorEvent(0, 100, 100), cursorEvent(2, 400, 300, CursorEventType::leftClickDown),
            cursorEvent(2.1, 400, 300, CursorEventType::leftClickUp),
            cursorEvent(6, 1500, 800, CursorEventType::leftClickDown),
            cursorEvent(6.1, 1500, 800, CursorEventType::leftClickUp)};
}

TEST(EditorViewModelPersistence, AnUnloadedEditorSavesNothing)
{
    FixtureProject project;
    ProjectEditor editor;
    const DebugLogCapture log;
    editor.model.saveEditorState();
    // Now the path is known but isLoaded is still false, so the second save is refused as well: a
    // path alone is not enough.
    editProject(editor.model, [&](LoadedProject& opened) { opened.projectURL = project.path(); });
    editor.model.saveEditorState();
    EXPECT_EQ(countLines(log, "[EditorViewModel] Cannot save editor state: project not loaded"), 2U);
    EXPECT_FALSE(std::filesystem::exists(project / "editor-state.json"));
}

TEST(EditorViewModelPersistence, CommitsRecordChangesOnceAndSaveEveryTime)
{
    FixtureProject project;
    ProjectEditor editor;
    open(editor, project);
    const DebugLogCapture log;
    editor.model.document().set(&EditorStateSnapshot::outputAspectRatio, OutputAspectRatio::square1x1);
    editor.model.commitEditorChange();
    // Nothing has changed since the last commit, so no undo step is added, yet the document is
    // written again. That is why one step stands beside two log lines.
    editor.model.commitEditorChange();
    EXPECT_EQ(editor.model.document().undoStepCount(), 1U);
    EXPECT_EQ(countLines(log, "[EditorViewModel] Saved editor state to: " + (project / "editor-state.json").string()),
              2U);
    const EditorProjectData saved = EditorProjectData::load(project / "editor-state.json");
    EXPECT_EQ(saved.version, 1);
    EXPECT_EQ(saved.outputAspectRatio, OutputAspectRatio::square1x1);
    ASSERT_TRUE(saved.undoRedoData);
    // The one stored step is the state before the square ratio was set; the state after it is kept
    // apart as currentState.
    EXPECT_EQ(saved.undoRedoData->undoStack.size(), 1U);
    EXPECT_EQ(saved.undoRedoData->currentState, editor.model.document().value());
    // No temporary file is left beside the document.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project.path()), {}), 1);
}

TEST(EditorViewModelPersistence, UndoPutsBackTheEditsAndRedoReappliesThem)
{
    FixtureProject project;
    ProjectEditor editor;
    open(editor, project);
    EditorViewModel& model = editor.model;
    {
        const DebugLogCapture log;
        model.undo(); // nothing to undo
        EXPECT_TRUE(log.lines().empty());
    }
    // Committed by itself so that the undo below returns to one whole slice and not to a document
    // without slices.
    model.ensureDefaultSegment();
    model.commitEditorChange();
    const EditorStateSnapshot whole = model.document().value();
    // Splitting the 10 s recording at 4 gives slices 0–4 and 4–10, and deleting the first leaves
    // one deleted range. The split, the deletion and the zoom frame share one commit, so a single
    // undo takes back all three.
    model.splitSegment(4);
    model.deleteSegment(model.videoSegments()[0].id);
    model.addZoomKeyframe(1, 2);
    model.commitEditorChange();
    ASSERT_EQ(model.deletedTimeRanges().size(), 1U);
    const EditorStateSnapshot edited = model.document().value();

    // Counts announcements of the field whatever it holds, so one that leaves the list empty
    // counts too.
    int emptied = 0;
    QObject::connect(&model, &EditorViewModel::slicesChanged, [&](EditorViewModel::Field field) {
        emptied += field == EditorViewModel::Field::deletedTimeRanges ? 1 : 0;
    });
    editor.settle(); // the edit's rebuild ends
    // Cleared only after settling, so the count below belongs to the undo alone.
    editor.rebuilds.clear();
    const DebugLogCapture log;
    model.undo();
    EXPECT_EQ(model.document().value(), whole);
    EXPECT_TRUE(model.deletedTimeRanges().empty());
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(editor.rebuilds.size(), 1U); // the kept ranges changed back
    EXPECT_EQ(editor.rebuilds[0], std::nullopt);
    model.redo();
    EXPECT_EQ(model.document().value(), edited);
    EXPECT_EQ(emptied, 2); // announced although it was empty already
    // Undo and redo save by themselves, one line each, with no commit in between.
    EXPECT_EQ(countLines(log, "[EditorViewModel] Saved editor state to: "), 2U);
    EXPECT_EQ(EditorProjectData::load(project / "editor-state.json").videoSegments, edited.videoSegments);
}

TEST(EditorViewModelPersistence, UndoAndRedoSurviveClosingAndReopening)
{
    FixtureProject project;
    project.writeScreen(2);
    // Declared outside the first editor's scope, so the three states can still be compared after
    // that editor is gone.
    std::optional<EditorStateSnapshot> opened;
    std::optional<EditorStateSnapshot> first;
    std::optional<EditorStateSnapshot> second;
    {
        ProjectEditor editor;
        editor.load(project.path());
        ASSERT_TRUE(editor.model.project().isLoaded);
        opened = editor.model.document().value(); // the slice over the whole recording
        editor.model.document().set(&EditorStateSnapshot::playbackRate, 1.5F);
        editor.model.commitEditorChange();
        first = editor.model.document().value();
        editor.model.ensureDefaultSegment();
        editor.model.splitSegment(1);
        editor.model.commitEditorChange();
        second = editor.model.document().value();
        // Stepping back before closing leaves one step on each side of the current state: `opened`
        // to undo to and `second` to redo to. Both directions must therefore come back from the
        // file.
        editor.model.undo();
        editor.model.pause();
        editor.model.saveEditorState(); // the editor closes
    }
    // The first editor has been destroyed, so whatever is found below was read from the project.
    ProjectEditor reopened;
    reopened.load(project.path());
    EditorViewModel& model = reopened.model;
    EXPECT_EQ(model.document().value(), *first);
    EXPECT_EQ(model.document().undoStepCount(), 1U);
    EXPECT_EQ(model.document().redoStepCount(), 1U);
    model.redo();
    EXPECT_EQ(model.document().value(), *second);
    // The redo moved to `second`, so two undos pass through `first` and end at `opened`, where the
    // history begins.
    model.undo();
    model.undo();
    EXPECT_EQ(model.document().value(), *opened);
    EXPECT_FALSE(model.document().canUndo());
}

TEST(EditorViewModelPersistence, DocumentsOfOtherVersionsAndWithoutNewerKeysLoad)
{
    FixtureProject project;
    // Version 7 differs from the 1 that saving writes and must not stop the load. The keyboard
    // settings, the microphone switch and the undo history are left out on purpose. The slice
    // covers 1–4 of a 10 s recording, so it cuts at both ends.
    project.writeText("editor-state.json",
                      R"({"version": 7, "playbackRate": 2.0, "outputAspectRatio": "Wide 16:9",
                          "videoSegments": [{"id": "6F1C6B1E-8D8A-4B45-9C55-0E1C2D3A4B5C", "startTime": 1,
                                             "endTime": 4}]})");
    ProjectEditor editor;
    const DebugLogCapture log;
    open(editor, project);
    EditorViewModel& model = editor.model;
    // The message after `<<` is evaluated only when the assertion fails. That matters because a
    // clean load may log nothing, and then there would be no element 0.
    ASSERT_TRUE(editor.alerts->shown.empty()) << log.lines()[0];
    EXPECT_EQ(model.document().value().playbackRate, 2.0F);
    EXPECT_EQ(model.document().value().outputAspectRatio, OutputAspectRatio::wide16x9);
    ASSERT_EQ(model.videoSegments().size(), 1U);
    EXPECT_EQ(model.document().value().keyboardSettings, KeyboardSettings{});
    EXPECT_FALSE(model.document().value().isMicrophoneMuted);
    // Without a stored history, the loaded edits are where it starts.
    EXPECT_EQ(model.document().committed(), model.document().shared());
    EXPECT_FALSE(model.document().canUndo());
    EXPECT_EQ(editor.rebuilds.size(), 1U); // the slice cuts: the players leave out the rest
    EXPECT_TRUE(editor.alerts->shown.empty());
}

TEST(EditorViewModelPersistence, AnUnreadableDocumentIsBackedUpAndTheUserTold)
{
    FixtureProject project;
    // Broken in two ways: the rate is a string and the array is never closed. The backup is
    // compared with this exact text, final newline included.
    const std::string unreadable = "{\"playbackRate\": \"fast\", \"zoomKeyframes\": [\n";
    project.writeText("editor-state.json", unreadable);
    ProjectEditor editor;
    const DebugLogCapture log;
    open(editor, project);

    EXPECT_TRUE(log.contains("[EditorViewModel] Failed to load editor state: "));
    EXPECT_EQ(project.readText("editor-state.json.bak"), unreadable);
    ASSERT_EQ(editor.alerts->shown.size(), 1U);
    EXPECT_EQ(editor.alerts->shown[0].title, unreadableTitle);
    EXPECT_EQ(editor.alerts->shown[0].message, "This project opened with default settings. The unreadable edits were "
                                               "kept in editor-state.json.bak inside the project.");
    EXPECT_EQ(editor.model.document().value(), EditorStateSnapshot{});
    // The defaults are also the committed state, so the history starts from them just as it would
    // from a document that had loaded.
    ASSERT_TRUE(editor.model.document().committed());
    EXPECT_EQ(*editor.model.document().committed(), EditorStateSnapshot{});
    EXPECT_TRUE(editor.rebuilds.empty());

    editor.model.saveEditorState(); // the editor closes: the defaults replace the document
    EXPECT_NO_THROW(EditorProjectData::load(project / "editor-state.json"));
    // The save that replaced the document must leave the backup alone, as it is now the only copy
    // of the unreadable text.
    EXPECT_EQ(project.readText("editor-state.json.bak"), unreadable);
}

TEST(EditorViewModelPersistence, AnUnreadableDocumentWithoutBackupStaysUntilTheNextEdit)
{
    FixtureProject project;
    const std::string unreadable = "not json at all";
    project.writeText("editor-state.json", unreadable);
    // A folder in the backup's place makes the copy fail.
    std::filesystem::create_directories(project / "editor-state.json.bak" / "taken");
    ProjectEditor editor;
    open(editor, project);

    ASSERT_EQ(editor.alerts->shown.size(), 1U);
    EXPECT_EQ(editor.alerts->shown[0].title, unreadableTitle);
    EXPECT_EQ(editor.alerts->shown[0].message, "This project opened with default settings, and the unreadable edits "
                                               "couldn't be backed up. Your next edit will replace them.");
    editor.model.pause();
    // Neither save follows an edit, so both must leave the file as it is: with no backup, it holds
    // the only copy of the user's work. With a backup in place, the same call does replace the
    // document.
    editor.model.saveEditorState(); // closing the editor
    editor.model.saveEditorState(); // quitting
    EXPECT_EQ(project.readText("editor-state.json"), unreadable);

    // A committed edit ends that protection, as the warning announced, and the new document takes
    // the place of the old text.
    editor.model.document().set(&EditorStateSnapshot::playbackRate, 2.0F);
    editor.model.commitEditorChange();
    EXPECT_EQ(EditorProjectData::load(project / "editor-state.json").playbackRate, 2.0F);
}

TEST(EditorViewModelPersistence, ADocumentThatIsNoFileInsideTheProjectIsNeitherReadNorCopied)
{
    FixtureProject elsewhere;
    // Valid JSON with a rate other than the default, so reading through the link would show as 2.0
    // instead of 1.0 below.
    elsewhere.writeText("private.json", "{\"playbackRate\": 2.0}");
    FixtureProject project;
    std::filesystem::create_symlink(elsewhere / "private.json", project / "editor-state.json");
    ProjectEditor editor;
    open(editor, project);
    EXPECT_EQ(editor.model.document().value().playbackRate, 1.0F);
    // A backup would have brought the contents of a file from elsewhere into the project.
    EXPECT_FALSE(std::filesystem::exists(project / "editor-state.json.bak"));
    ASSERT_EQ(editor.alerts->shown.size(), 1U);
    // No value was set, but a commit writes all the same, and that is enough to replace the link.
    editor.model.commitEditorChange(); // the edit replaces the link, not the file it leads to
    EXPECT_EQ(elsewhere.readText("private.json"), "{\"playbackRate\": 2.0}");
    EXPECT_FALSE(std::filesystem::is_symlink(project / "editor-state.json"));
}

TEST(EditorViewModelPersistence, AFailedSaveIsToldOnceAndRetriedOnTheNextCommit)
{
    FixtureProject project;
    ProjectEditor editor;
    open(editor, project);
    // A folder with content in the document's place: no file can be renamed over it.
    std::filesystem::create_directories(project / "editor-state.json" / "taken");
    const DebugLogCapture log;
    // Two different edits fail to save. Each failure is logged, but the user is warned only for
    // the first.
    editor.model.document().set(&EditorStateSnapshot::playbackRate, 2.0F);
    editor.model.commitEditorChange();
    editor.model.document().set(&EditorStateSnapshot::playbackRate, 0.5F);
    editor.model.commitEditorChange();
    EXPECT_EQ(countLines(log, "[EditorViewModel] Failed to save editor state: "), 2U);
    ASSERT_EQ(editor.alerts->shown.size(), 1U);
    EXPECT_EQ(editor.alerts->shown[0].title, "Your Edits Couldn't Be Saved");

    std::filesystem::remove_all(project / "editor-state.json");
    // With the folder gone, a commit without a new edit is enough to write the latest state, 0.5.
    editor.model.commitEditorChange();
    EXPECT_EQ(EditorProjectData::load(project / "editor-state.json").playbackRate, 0.5F);
    // The steps from 1.0 to 2.0 and from 2.0 to 0.5 were recorded even though neither save
    // succeeded.
    EXPECT_EQ(editor.model.document().undoStepCount(), 2U); // no edit was lost
}

TEST(EditorViewModelPersistence, EditsAreWrittenOnAThreadOfTheirOwnAndTheLastOneLands)
{
    FixtureProject project;
    // The warning handlers hold a reference to this list, so it is declared before both view
    // models and outlives them.
    std::vector<EditorWarning> shown;
    // Does what open() does, but for a bare view model without the fixture around it. The handler
    // is connected first, so warnings raised while opening are collected as well.
    const auto openPlain = [&](EditorViewModel& model) {
        QObject::connect(&model, &EditorViewModel::warningRaised,
                         [&shown](const EditorWarning& warning) { shown.push_back(warning); });
        editProject(model, [&](LoadedProject& opened) {
            opened.projectURL = project.path();
            opened.duration = 10;
        });
        probe(model).applyEditorState(readEditorStateFile(project.path()));
        editProject(model, [](LoadedProject& opened) { opened.isLoaded = true; });
    };
    EditorStateSnapshot last;
    {
        EditorViewModel model; // saves in the background, as in the application
        openPlain(model);
        model.ensureDefaultSegment();
        // The cuts fall at 0.3, 0.6 and so on up to 9.0, all inside the 10 s recording, so each
        // one divides the last slice and gives a step. That makes 30 steps; the undo after the
        // loop leaves 29 to undo and 1 to redo.
        for (int i = 1; i <= 30; ++i) {
            model.splitSegment(i * 0.3);
            model.commitEditorChange();
        }
        model.undo();
        last = model.document().value();
    } // the view model goes: what is still waiting or being written lands first
    // Read only after the scope above has closed: before that, a write could still be waiting and
    // the file could hold an earlier state.
    const EditorProjectData saved = EditorProjectData::load(project / "editor-state.json");
    EXPECT_EQ(saved.videoSegments, last.videoSegments);
    ASSERT_TRUE(saved.undoRedoData);
    EXPECT_EQ(saved.undoRedoData->currentState, last);
    EXPECT_EQ(saved.undoRedoData->undoStack.size(), 29U);
    EXPECT_EQ(saved.undoRedoData->redoStack.size(), 1U);
    EXPECT_TRUE(shown.empty());

    // A failed write is told on the main thread, once.
    std::filesystem::remove(project / "editor-state.json");
    std::filesystem::create_directories(project / "editor-state.json" / "taken");
    EditorViewModel model;
    openPlain(model);
    // The folder was already in the document's place when this model opened, so any warning from
    // opening is dropped and only those about saving are counted.
    shown.clear();
    model.document().set(&EditorStateSnapshot::playbackRate, 2.0F);
    model.commitEditorChange();
    model.document().set(&EditorStateSnapshot::playbackRate, 3.0F);
    model.commitEditorChange();
    // The write fails on another thread and the warning arrives through this thread's event loop,
    // so the test has to keep that loop running until it comes.
    ASSERT_TRUE(spinUntil([&shown] { return !shown.empty(); }));
    model.saveEditorState(); // returns once the writes before it have ended
    // Delivers whatever the ended writes have queued. Without it, a second warning could still be
    // on its way and the count of one would prove nothing.
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "Your Edits Couldn't Be Saved");
}

TEST(EditorViewModelPersistence, UndoStepsThatLeaveTheSlicesAloneShareThem)
{
    FixtureProject project;
    ProjectEditor editor;
    open(editor, project);
    EditorViewModel& model = editor.model;
    model.ensureDefaultSegment();
    model.splitSegment(5);
    model.commitEditorChange();
    model.document().set(&EditorStateSnapshot::playbackRate, 2.0F);
    model.commitEditorChange();
    model.document().set(&EditorStateSnapshot::outputAspectRatio, OutputAspectRatio::square1x1);
    model.commitEditorChange();
    // Builds the history as it would be stored and returns a copy of it. Copied steps still refer
    // to the same slices, so sharing can be checked on the copy.
    const auto history = [&model] { return *model.document().stored(storedHistoryBytes).undoRedoData; };
    UndoRedoData steps = history();
    // Step 0 is the document before it had slices, step 1 the one after the split and step 2 the
    // one after the rate change; the ratio change is the current state. Only the first commit
    // touched the slices, so 1, 2 and the current state share them while 0 does not.
    ASSERT_EQ(steps.undoStack.size(), 3U);
    EXPECT_TRUE(steps.undoStack[1].videoSegments.shares(steps.undoStack[2].videoSegments));
    EXPECT_TRUE(steps.undoStack[2].videoSegments.shares(steps.currentState->videoSegments));
    EXPECT_FALSE(steps.undoStack[0].videoSegments.shares(steps.undoStack[1].videoSegments));

    // An edit of a slice leaves the steps before it as they were.
    model.setSegmentSpeed(model.videoSegments()[0].id, SegmentSpeed::x2);
    model.commitEditorChange();
    steps = history();
    // Step 3 is the state just before the speed change. Had the edit written into the shared
    // slices, it would read x2 here as well.
    EXPECT_EQ(steps.undoStack[3].videoSegments[0].speed, SegmentSpeed::x1);
    EXPECT_EQ(steps.currentState->videoSegments[0].speed, SegmentSpeed::x2);
    model.undo();
    EXPECT_EQ(model.videoSegments()[0].speed, SegmentSpeed::x1);
    // Equal values would not be enough: undo has to put back the same shared slices, not a copy of
    // them.
    EXPECT_TRUE(model.document().value().videoSegments.shares(history().currentState->videoSegments))
        << "the slices put back are the step's own";
}

TEST(EditorViewModelPersistence, AutomaticZoomsAreOneUndoStep)
{
    FixtureProject project;
    ProjectEditor editor;
    setPointerLog(editor.model, pointerLog(twoClicks()));
    open(editor, project, 20);
    // Commits and saves by itself, so the frames are in the file without a call to
    // commitEditorChange.
    editor.model.createZoomsAutomatically();
    EditorViewModel& model = editor.model;
    ASSERT_FALSE(model.zoomKeyframes().empty());
    ASSERT_EQ(model.videoSegments().size(), 1U);
    // A copy of its own, needed because the undo below empties the model's list before the redo is
    // compared with it.
    const std::vector<ZoomKeyframe> frames = model.zoomKeyframes().toVector();
    EXPECT_EQ(EditorProjectData::load(project / "editor-state.json").zoomKeyframes, frames);

    model.undo();
    EXPECT_TRUE(model.zoomKeyframes().empty());
    // The slice over the whole 20 s outlasts the undo, and nothing is left to undo: it belongs to
    // the state before the zooms and is not a step of its own.
    ASSERT_EQ(model.videoSegments().size(), 1U);
    EXPECT_EQ(model.videoSegments()[0].startTime, 0);
    EXPECT_EQ(model.videoSegments()[0].endTime, 20);
    EXPECT_FALSE(model.document().canUndo());
    model.redo();
    EXPECT_EQ(model.zoomKeyframes(), frames);
}

TEST(EditorViewModelPersistence, AutomaticZoomsChangeNothingWithoutCause)
{
    struct Case {
        const char* name;
        bool pointerLog;
        bool framesAlready;
    };
    // The second case has a pointer log with clicks, so only the frames already there can keep new
    // ones from being made.
    const Case cases[] = {{"no pointer log", false, false}, {"zoom frames already", true, true}};
    for (const Case& c : cases) {
        FixtureProject project;
        ProjectEditor editor;
        if (c.pointerLog) {
            setPointerLog(editor.model, pointerLog(twoClicks()));
        }
        open(editor, project, 20);
        if (c.framesAlready) {
            editor.model.setZoomKeyframes({frame(1, 2)});
        }
        // Taken after the frame is set, so the comparison covers only what
        // createZoomsAutomatically does.
        const EditorStateSnapshot before = editor.model.document().value();
        editor.model.createZoomsAutomatically();
        EXPECT_EQ(editor.model.document().value(), before) << c.name;
        // Neither opening nor setting the frame writes the document, so a file here would mean
        // that the call had saved without a change.
        EXPECT_FALSE(std::filesystem::exists(project / "editor-state.json")) << c.name;
    }
}

} // namespace
} // namespace tavren::test
