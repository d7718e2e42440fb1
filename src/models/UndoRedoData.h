#pragma once
// The state of an undo history as it is exported, restored and stored in the edit
// document.

#include "models/EditorStateSnapshot.h"
#include "platform/StrictJson.h"

#include <optional>
#include <vector>

namespace tavren {

struct UndoRedoData {
    std::vector<EditorStateSnapshot> undoStack; // oldest first; the last is restored by the next undo
    std::vector<EditorStateSnapshot> redoStack; // the last is restored by the next redo
    std::optional<EditorStateSnapshot> currentState;

    // Both stacks are required, the current state is optional; throws FormatError, also
    // for any snapshot inside that fails.
    static UndoRedoData fromJson(const Json& value);
    Json toJson() const;

    bool operator==(const UndoRedoData&) const = default;
};

} // namespace tavren
