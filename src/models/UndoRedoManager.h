#pragma once
// The undo and redo history of one opened project, kept as whole snapshots: undoing a
// step puts back the snapshot that was current before it. The manager never applies a
// snapshot itself; the editor applies what undo and redo give.
//
// Announcements: assigning a whole property announces only a real change; the in-place
// steps of the operations (append, remove the last, empty the redo stack, trim the undo
// stack) always announce, one signal per step. Main thread only.

#include "models/EditorStateSnapshot.h"
#include "models/UndoRedoData.h"

#include <QObject>

#include <cstddef>
#include <optional>
#include <vector>

namespace tavren {

class UndoRedoManager final : public QObject {
    Q_OBJECT

public:
    // Undo steps kept after any recording or restore.
    static constexpr std::size_t maxUndoSteps = 100;

    explicit UndoRedoManager(QObject* parent = nullptr);

    const std::vector<EditorStateSnapshot>& undoStack() const { return undoStack_; }
    void setUndoStack(std::vector<EditorStateSnapshot> stack);
    const std::vector<EditorStateSnapshot>& redoStack() const { return redoStack_; }
    void setRedoStack(std::vector<EditorStateSnapshot> stack);
    // The state the editor shows now, as far as the manager knows; none until a baseline.
    const std::optional<EditorStateSnapshot>& currentState() const { return currentState_; }
    void setCurrentState(std::optional<EditorStateSnapshot> state);

    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }

    // The editor's state has become `snapshot`. A snapshot equal to the current state
    // changes nothing, so an edit that changed nothing keeps the redo steps.
    void recordState(const EditorStateSnapshot& snapshot);
    // The state to apply, or none when there is nothing to undo (redo) or no current state.
    std::optional<EditorStateSnapshot> undo();
    std::optional<EditorStateSnapshot> redo();
    // Appends and drops the oldest step beyond the limit.
    void pushUndo(const EditorStateSnapshot& snapshot);

    UndoRedoData exportData() const;
    // Replaces all three properties, keeping the newest steps of each stack up to the limit.
    void restore(UndoRedoData data);

signals:
    void undoStackChanged();
    void redoStackChanged();
    void currentStateChanged();

private:
    std::vector<EditorStateSnapshot> undoStack_;
    std::vector<EditorStateSnapshot> redoStack_;
    std::optional<EditorStateSnapshot> currentState_;
};

} // namespace tavren
