// The edit document as the view model shows it: the one step every committed edit ends
// with, undo and redo, saving and loading editor-state.json, and the automatic zoom frames
// of a fresh recording as one undo step.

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
} // namespace

// Expects the document to be changed already, with before taken from it ahead of the change. The
// announcements depend on a real difference, while zoomKeyframesDidChange and segmentsDidChange
// run even when nothing differs.
void EditorViewModel::showDocumentChanges(const EditorStateSnapshot& before)
{
    // Held whole: a hook may edit the document while the lists are announced.
    const ProjectDocument::Value shown = document_.shared();
    const EditorStateSnapshot& now = *shown;
    if (!(before.zoomKeyframes == now.zoomKeyframes)) {
        announce(Field::zoomKeyframes);
    }
    zoomKeyframesDidChange();
    if (!(before.videoSegments == now.videoSegments)) {
        slicesChangedFrom(before.videoSegments);
        announce(Field::videoSegments);
    }
    segmentsDidChange();
}

// The rebuild returns early when the players already have the current cuts, so applyAudioState is
// still needed to bring an undone volume, mute or speed change to them.
void EditorViewModel::afterUndoRedo()
{
    setDeletedTimeRanges({});
    rebuildPlayers();
    applyAudioState();
}

void EditorViewModel::commitEditorChange()
{
    document_.commit();
    // Cleared ahead of the write, because writeEditorState returns without saving while this is
    // set.
    keepsUnreadableEditorState_ = false; // the user's edit may replace it now
    writeEditorState(services_.savesInBackground);
}

void EditorViewModel::undo()
{
    restoreHistoryStep([this] { return document_.undo(); });
}

void EditorViewModel::redo()
{
    restoreHistoryStep([this] { return document_.redo(); });
}

// Shared by undo and redo, which differ in the step they pass. An empty result means there was
// nothing to restore, and the return then leaves the players, the file and the protection of an
// unreadable file as they were.
void EditorViewModel::restoreHistoryStep(const std::function<std::optional<DocumentParts>()>& step)
{
    // Taken before the step runs, since the comparison afterwards needs the old value.
    const ProjectDocument::Value before = document_.shared();
    if (!step()) {
        return;
    }
    showDocumentChanges(*before);
    afterUndoRedo();
    keepsUnreadableEditorState_ = false;
    writeEditorState(services_.savesInBackground);
}

// Blocks until the file is written or has failed, unlike the saves after an edit, which follow the
// savesInBackground setting.
void EditorViewModel::saveEditorState()
{
    writeEditorState(false);
}

void EditorViewModel::writeEditorState(bool inBackground)
{
    if (!project_.isLoaded || !project_.projectURL) {
        logger.info("Cannot save editor state: project not loaded");
        return;
    }
    const std::filesystem::path target = *project_.projectURL / editorStateFileName;
    if (keepsUnreadableEditorState_) {
        // Its only copy: it goes when the user makes an edit, not on closing or quitting.
        logger.info("Kept the unreadable editor state until the next edit: " + target.string());
        return;
    }
    EditorProjectData document = document_.stored(storedHistoryBytes);
    if (inBackground) {
        // Created at the first background save and reused from then on. Its failure callback goes
        // through postTo, so reportSaveFailure runs as a task of the view model and not inside the
        // writer.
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
    // Set before the signal, so a slot that causes another failing save does not raise a second
    // warning.
    reportedSaveFailure_ = true;
    emit warningRaised({EditorWarning::Kind::editsNotSaved, "Your Edits Couldn't Be Saved",
                        "Tavren couldn't write the edits of this project (" + reason +
                            "). They stay open in the editor, and each further edit tries to save them again."});
}

// Needs no view model. Exceptions from the path check and from loading become the unreadable state
// with their text, so the caller has a result to apply instead of an error to catch.
EditorStateFile readEditorStateFile(const std::filesystem::path& folder)
{
    EditorStateFile file;
    if (!isPresentInProject(folder, EditorViewModel::editorStateFileName)) {
        return file;
    }
    // Stays empty when the path check itself throws, which lets the handler below tell a rejected
    // path from a file that was found but could not be parsed.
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

// Applies the result of readEditorStateFile. The missing and unreadable cases keep the document's
// present values and commit them without an undo step; a file that was read replaces the document.
void EditorViewModel::applyEditorState(EditorStateFile file)
{
    if (!project_.projectURL) {
        return;
    }
    const std::filesystem::path source = *project_.projectURL / editorStateFileName;
    if (file.state == EditorStateFile::State::missing) {
        logger.info("No editor state file found, using defaults");
        document_.commitWithoutStep();
        return;
    }
    if (file.state == EditorStateFile::State::unreadable) {
        logger.info("Failed to load editor state: " + file.failure);
        document_.commitWithoutStep();
        // With a backup made, the next save may overwrite the file. Without one, writeEditorState
        // holds back until a commit, undo or redo clears the flag.
        keepsUnreadableEditorState_ = !file.backup;
        emit warningRaised(
            {EditorWarning::Kind::editsNotLoaded, "Your Edits Couldn't Be Loaded",
             file.backup ? "This project opened with default settings. The unreadable edits were kept in " +
                               file.backup->filename().string() + " inside the project."
                         : "This project opened with default settings, and the unreadable edits couldn't be backed "
                           "up. Your next edit will replace them."});
        return;
    }
    const ProjectDocument::Value before = document_.shared();
    document_.load(std::move(file.document));
    showDocumentChanges(*before);
    logger.info("Loaded editor state from: " + source.string());
    // Comes after the load because the cuts it compares with the players are those of the new
    // document.
    rebuildPlayers();
}

// Does nothing once the document has zoom frames, so existing ones are not replaced.
void EditorViewModel::createZoomsAutomatically()
{
    if (!project_.isLoaded || !zoomKeyframes().empty()) {
        return;
    }
    std::vector<ZoomKeyframe> frames =
        generateAutoZoomKeyframes(project_.cursorData.get(), project_.pauseTimeline().pauses,
                                  project_.sourceDuration());
    if (frames.empty()) {
        return;
    }
    ensureDefaultSegment();
    // Settles the default segment first, so that undoing the commit below takes away the zoom
    // frames and leaves the segment.
    document_.commitWithoutStep();
    setZoomKeyframes(std::move(frames));
    document_.commit();
    // Writes directly instead of through commitEditorChange, which would clear
    // keepsUnreadableEditorState_: frames made automatically must not replace an unreadable file
    // that has no backup.
    writeEditorState(services_.savesInBackground);
}

} // namespace tavren
