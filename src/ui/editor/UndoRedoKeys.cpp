/*
 * Maps a key press to undo, redo or none; Shift counts only once Ctrl+Z has matched.
 */
#include "ui/editor/UndoRedoKeys.h"

namespace tavren {

UndoRedoKey undoRedoKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Z || !modifiers.testFlag(Qt::ControlModifier)) {
        return UndoRedoKey::none;
    }
    return modifiers.testFlag(Qt::ShiftModifier) ? UndoRedoKey::redo : UndoRedoKey::undo;
}

} // namespace tavren
