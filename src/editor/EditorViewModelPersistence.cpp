// The edit document and the undo history: snapshots of the edits, the one step every
// committed edit ends with, undo and redo, saving and loading editor-state.json, and the
// automatic zoom frames of a fresh recording as one undo step.

#include "editor/EditorViewModel.h"

#include "editor/EditorStateFile.h"
#include "editor/EditorStateWriter.h"
#include "editor/ProjectFolderFile.h"
#include "models/EditorProjectData.h"
#include "platform/Logger.h"
#include "platform/MainThread.h"
#include "rendering/AutoZoom.h"

#include <QPointer>

#include <exception>
#include <string>

namespace tavren {

namespace {
constexpr Logger logger("EditorViewModel");

// The preview speeds the editor offers run from 1x to 8x. Any other number in a document
// (a damaged or foreign one) plays at 1x rather than reaching the players, where a speed
// near zero would make them crawl and one far above would make them race.
float offeredPlaybackRate(float rate)
{
    return rate >= 1.0F && rate <= 8.0F ? rate : 1.0F;
}
} // namespace

EditorStateSnapshot EditorViewModel::makeSnapshot() const
{
    if (!sharedSegments_) {
        sharedSegments_ = SharedList<VideoSegment>(videoSegments_);
    }
    return {cursorSettings_, cameraSettings_, backgroundSettings_, animationSettings_, zoomSettings_,
            keyboardSettings_, zoomKeyframes_, *sharedSegments_, outputAspectRatio_, playbackRate_, isMicrophoneMuted_};
}

void EditorViewModel::applySnapshot(const EditorStateSnapshot& snapshot)
{
    setCursorSettings(snapshot.cursorSettings);
    setCameraSettings(snapshot.cameraSettings);
    setBackgroundSettings(snapshot.backgroundSettings);
    setAnimationSettings(snapshot.animationSettings);
    setZoomSettings(snapshot.zoomSettings);
    setKeyboardSettings(snapshot.keyboardSettings);
    setZoomKeyframes(snapshot.zoomKeyframes);
    setVideoSegments(snapshot.videoSegments);
    sharedSegments_ = snapshot.videoSegments; // the same slices: the next snapshot shares them
    setOutputAspectRatio(snapshot.outputAspectRatio);
    setPlaybackRate(offeredPlaybackRate(snapshot.playbackRate));
    setIsMicrophoneMuted(snapshot.isMicrophoneMuted);
}

void EditorViewModel::afterUndoRedo()
{
    setDeletedTimeRanges({});
    rebuildPlayers();
    applyAudioState();
}

void EditorViewModel::commitEditorChange()
{
    undoRedoManager_.recordState(makeSnapshot());
    keepsUnreadableEditorState_ = false; // the user's edit may replace it now
    writeEditorState(services_.savesInBackground);
}

void EditorViewModel::undo()
{
    restoreHistoryStep(undoRedoManager_.undo());
}

void EditorViewModel::redo()
{
    restoreHistoryStep(undoRedoManager_.redo());
}

void EditorViewModel::restoreHistoryStep(const std::optional<EditorStateSnapshot>& snapshot)
{
    if (!snapshot) {
        return;
    }
    applySnapshot(*snapshot);
    afterUndoRedo();
    keepsUnreadableEditorState_ = false;
    writeEditorState(services_.savesInBackground);
}

void EditorViewModel::saveEditorState()
{
    writeEditorState(false);
}

void EditorViewModel::writeEditorState(bool inBackground)
{
    if (!isLoaded_ || !projectURL_) {
        logger.info("Cannot save editor state: project not loaded");
        return;
    }
    const std::filesystem::path target = *projectURL_ / editorStateFileName;
    if (keepsUnreadableEditorState_) {
        // Its only copy: it goes when the user makes an edit, not on closing or quitting.
        logger.info("Kept the unreadable editor state until the next edit: " + target.string());
        return;
    }
    EditorProjectData document;
    document.cursorSettings = cursorSettings_;
    document.cameraSettings = cameraSettings_;
    document.backgroundSettings = backgroundSettings_;
    document.animationSettings = animationSettings_;
    document.zoomSettings = zoomSettings_;
    document.keyboardSettings = keyboardSettings_;
    document.zoomKeyframes = zoomKeyframes_;
    document.videoSegments = makeSnapshot().videoSegments; // shared, not copied
    document.outputAspectRatio = outputAspectRatio_;
    document.playbackRate = playbackRate_;
    document.isMicrophoneMuted = isMicrophoneMuted_;
    document.undoRedoData = undoRedoManager_.exportData().newestWithin(storedHistoryBytes);
    if (inBackground) {
        if (!stateWriter_) {
            stateWriter_ = std::make_unique<EditorStateWriter>([self = QPointer(this)](const std::string& reason) {
                postTo<EditorViewModel>(self, [reason](EditorViewModel& model) { model.reportSaveFailure(reason); });
            });
        }
        stateWriter_->write(target, std::move(document));
        return;
    }
    // This save is the last word: one still being written lands before it.
    if (stateWriter_) {
        stateWriter_->waitUntilWritten();
    }
    try {
        document.save(target);
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to save editor state: ") + error.what());
        reportSaveFailure(error.what());
        return;
    }
    logger.info("Saved editor state to: " + target.string());
}

void EditorViewModel::reportSaveFailure(const std::string& reason)
{
    // Once per editor: every later commit tries again, but the user heard it already.
    if (reportedSaveFailure_) {
        return;
    }
    reportedSaveFailure_ = true;
    emit warningRaised({EditorWarning::Kind::editsNotSaved, "Your Edits Couldn't Be Saved",
                        "Tavren couldn't write the edits of this project (" + reason +
                            "). They stay open in the editor, and each further edit tries to save them again."});
}

EditorStateFile readEditorStateFile(const std::filesystem::path& folder)
{
    EditorStateFile file;
    if (!isPresentInProject(folder, EditorViewModel::editorStateFileName)) {
        return file;
    }
    std::optional<std::filesystem::path> readable;
    try {
        readable = checkedProjectFile(folder, EditorViewModel::editorStateFileName);
        file.document = EditorProjectData::load(*readable);
        file.state = EditorStateFile::State::read;
    } catch (const std::exception& error) {
        file.state = EditorStateFile::State::unreadable;
        file.failure = error.what();
        // A file elsewhere that the document's name leads to is not copied into the project.
        if (readable) {
            file.backup = EditorProjectData::backup(folder / EditorViewModel::editorStateFileName);
        }
    }
    return file;
}

void EditorViewModel::loadEditorState()
{
    if (projectURL_) {
        applyEditorState(readEditorStateFile(*projectURL_));
    }
}

void EditorViewModel::applyEditorState(EditorStateFile file)
{
    if (!projectURL_) {
        return;
    }
    const std::filesystem::path source = *projectURL_ / editorStateFileName;
    if (file.state == EditorStateFile::State::missing) {
        logger.info("No editor state file found, using defaults");
        undoRedoManager_.setCurrentState(makeSnapshot());
        return;
    }
    if (file.state == EditorStateFile::State::unreadable) {
        logger.info("Failed to load editor state: " + file.failure);
        undoRedoManager_.setCurrentState(makeSnapshot());
        keepsUnreadableEditorState_ = !file.backup;
        emit warningRaised(
            {EditorWarning::Kind::editsNotLoaded, "Your Edits Couldn't Be Loaded",
             file.backup ? "This project opened with default settings. The unreadable edits were kept in " +
                               file.backup->filename().string() + " inside the project."
                         : "This project opened with default settings, and the unreadable edits couldn't be backed "
                           "up. Your next edit will replace them."});
        return;
    }
    EditorProjectData& document = file.document;
    setCursorSettings(std::move(document.cursorSettings));
    setCameraSettings(std::move(document.cameraSettings));
    setBackgroundSettings(std::move(document.backgroundSettings));
    setAnimationSettings(document.animationSettings);
    setZoomSettings(std::move(document.zoomSettings));
    setKeyboardSettings(document.keyboardSettings.value_or(KeyboardSettings{}));
    setZoomKeyframes(std::move(document.zoomKeyframes).release());
    setVideoSegments(std::move(document.videoSegments).release());
    setOutputAspectRatio(document.outputAspectRatio);
    setPlaybackRate(offeredPlaybackRate(document.playbackRate));
    setIsMicrophoneMuted(document.isMicrophoneMuted.value_or(false));
    if (document.undoRedoData) {
        undoRedoManager_.restore(std::move(*document.undoRedoData));
    } else {
        undoRedoManager_.setCurrentState(makeSnapshot());
    }
    logger.info("Loaded editor state from: " + source.string());
    rebuildPlayers();
}

void EditorViewModel::createZoomsAutomatically()
{
    if (!isLoaded_ || !zoomKeyframes_.empty()) {
        return;
    }
    std::vector<ZoomKeyframe> frames =
        generateAutoZoomKeyframes(cursorData_ ? &*cursorData_ : nullptr, pauseTimeline().pauses, sourceDuration());
    if (frames.empty()) {
        return;
    }
    ensureDefaultSegment();
    undoRedoManager_.setCurrentState(makeSnapshot());
    setZoomKeyframes(std::move(frames));
    undoRedoManager_.recordState(makeSnapshot());
    writeEditorState(services_.savesInBackground);
}

} // namespace tavren
