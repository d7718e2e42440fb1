#pragma once
// The editor's undo and redo keys: Ctrl+Z undoes, Ctrl+Shift+Z redoes, whatever other
// modifiers are held; a Z without Ctrl is not theirs.

#include <Qt>

namespace tavren {

enum class UndoRedoKey { none, undo, redo };

UndoRedoKey undoRedoKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace tavren
