/*
 * Moves snapshots between an undo stack, a current state and a redo stack, the newest step at the
 * back of each stack. Recording pushes the old current state onto the undo stack and empties the
 * redo stack; undo and redo carry the current state over to the opposite stack and take their
 * replacement from the other. The current state is replaced last, so its signal finds both stacks
 * already settled.
 */
#include "models/UndoRedoManager.h"

#include "platform/ChangeValue.h"

#include <algorithm>
#include <iterator>

namespace tavren {
namespace {

std::vector<EditorStateSnapshot> newestSteps(std::vector<EditorStateSnapshot> stack)
{
    // The min keeps the unsigned subtraction from wrapping: 130 steps drop 30, while 40 drop none.
    const std::size_t dropped = stack.size() - std::min(stack.size(), UndoRedoManager::maxUndoSteps);
    stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(dropped));
    return stack;
}

} // namespace

UndoRedoManager::UndoRedoManager(QObject* parent) : QObject(parent) {}

void UndoRedoManager::setUndoStack(std::vector<EditorStateSnapshot> stack)
{
    if (changeValue(undoStack_, std::move(stack))) {
        emit undoStackChanged();
    }
}

void UndoRedoManager::setRedoStack(std::vector<EditorStateSnapshot> stack)
{
    if (changeValue(redoStack_, std::move(stack))) {
        emit redoStackChanged();
    }
}

void UndoRedoManager::setCurrentState(std::optional<EditorStateSnapshot> state)
{
    if (changeValue(currentState_, std::move(state))) {
        emit currentStateChanged();
    }
}

void UndoRedoManager::recordState(const EditorStateSnapshot& snapshot)
{
    if (currentState_ && *currentState_ == snapshot) {
        return;
    }
    // The first recording has no predecessor and only sets the baseline, leaving nothing to undo.
    if (currentState_) {
        pushUndo(*currentState_);
    }
    redoStack_.clear();
    emit redoStackChanged();
    setCurrentState(snapshot);
}

std::optional<EditorStateSnapshot> UndoRedoManager::undo()
{
    if (undoStack_.empty() || !currentState_) {
        return std::nullopt;
    }
    // Saved before setCurrentState overwrites it, or redo would have nothing to return to.
    redoStack_.push_back(*currentState_);
    emit redoStackChanged();
    EditorStateSnapshot previous = std::move(undoStack_.back());
    undoStack_.pop_back();
    emit undoStackChanged();
    setCurrentState(previous);
    return previous;
}

std::optional<EditorStateSnapshot> UndoRedoManager::redo()
{
    if (redoStack_.empty() || !currentState_) {
        return std::nullopt;
    }
    pushUndo(*currentState_);
    EditorStateSnapshot next = std::move(redoStack_.back());
    redoStack_.pop_back();
    emit redoStackChanged();
    setCurrentState(next);
    return next;
}

void UndoRedoManager::pushUndo(const EditorStateSnapshot& snapshot)
{
    undoStack_.push_back(snapshot);
    emit undoStackChanged();
    if (undoStack_.size() > maxUndoSteps) {
        // Cuts to the limit however large the excess: setUndoStack does not trim, so a stack of
        // 150 grows to 151 here and loses its oldest 51.
        undoStack_.erase(undoStack_.begin(), undoStack_.end() - static_cast<std::ptrdiff_t>(maxUndoSteps));
        emit undoStackChanged();
    }
}

UndoRedoData UndoRedoManager::exportData() const { return {undoStack_, redoStack_, currentState_}; }

void UndoRedoManager::restore(UndoRedoData data)
{
    // Each setter signals on its own, so a listener to the first may still see the old redo stack
    // and current state.
    setUndoStack(newestSteps(std::move(data.undoStack)));
    setRedoStack(newestSteps(std::move(data.redoStack)));
    setCurrentState(std::move(data.currentState));
}

} // namespace tavren
