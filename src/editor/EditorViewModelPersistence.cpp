// The edit document and the undo history: snapshots of the edits, the one step every
// committed edit ends with, undo and redo, saving and loading editor-state.json, and the
// automatic zoom frames of a fresh recording as one undo step.

#include "editor/EditorViewModel.h"

#include "editor/ProjectFolderFile.h"
#include "models/EditorProjectData.h"
#include "platform/Logger.h"
#include "rendering/AutoZoom.h"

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
    return {cursorSettings_, cameraSettings_, backgroundSettings_, animationSettings_, zoomSettings_,
            keyboardSettings_, zoomKeyframes_, videoSegments_, outputAspectRatio_, playbackRate_, isMicrophoneMuted_};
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
    saveEditorState();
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
    saveEditorState();
}

void EditorViewModel::saveEditorState()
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
    document.videoSegments = videoSegments_;
    document.outputAspectRatio = outputAspectRatio_;
    document.playbackRate = playbackRate_;
    document.isMicrophoneMuted = isMicrophoneMuted_;
    document.undoRedoData = undoRedoManager_.exportData();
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

void EditorViewModel::loadEditorState()
{
    if (!projectURL_) {
        return;
    }
    const std::filesystem::path source = *projectURL_ / editorStateFileName;
    if (!isPresentInProject(*projectURL_, editorStateFileName)) {
        logger.info("No editor state file found, using defaults");
        undoRedoManager_.setCurrentState(makeSnapshot());
        return;
    }
    EditorProjectData document;
    std::optional<std::filesystem::path> readable;
    try {
        readable = checkedProjectFile(*projectURL_, editorStateFileName);
        document = EditorProjectData::load(*readable);
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to load editor state: ") + error.what());
        undoRedoManager_.setCurrentState(makeSnapshot());
        // A file elsewhere that the document's name leads to is not copied into the project.
        const std::optional<std::filesystem::path> backup =
            readable ? EditorProjectData::backup(source) : std::nullopt;
        keepsUnreadableEditorState_ = !backup;
        emit warningRaised(
            {EditorWarning::Kind::editsNotLoaded, "Your Edits Couldn't Be Loaded",
             backup ? "This project opened with default settings. The unreadable edits were kept in " +
                          backup->filename().string() + " inside the project."
                    : "This project opened with default settings, and the unreadable edits couldn't be backed "
                      "up. Your next edit will replace them."});
        return;
    }
    setCursorSettings(document.cursorSettings);
    setCameraSettings(document.cameraSettings);
    setBackgroundSettings(document.backgroundSettings);
    setAnimationSettings(document.animationSettings);
    setZoomSettings(document.zoomSettings);
    setKeyboardSettings(document.keyboardSettings.value_or(KeyboardSettings{}));
    setZoomKeyframes(document.zoomKeyframes);
    setVideoSegments(document.videoSegments);
    setOutputAspectRatio(document.outputAspectRatio);
    setPlaybackRate(offeredPlaybackRate(document.playbackRate));
    setIsMicrophoneMuted(document.isMicrophoneMuted.value_or(false));
    if (document.undoRedoData) {
        undoRedoManager_.restore(*document.undoRedoData);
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
    saveEditorState();
}

} // namespace tavren
