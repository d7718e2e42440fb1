#pragma once
// The state of an undo history as it is exported, restored and stored in the edit
// document.

#include "models/EditorStateSnapshot.h"
#include "platform/JsonReader.h"
#include "platform/StrictJson.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavren {

struct UndoRedoData {
    std::vector<EditorStateSnapshot> undoStack; // oldest first; the last is restored by the next undo
    std::vector<EditorStateSnapshot> redoStack; // the last is restored by the next redo
    std::optional<EditorStateSnapshot> currentState;

    // Straight from the text where `reader` stands. Both stacks are required, the current
    // state is optional; throws FormatError, also for any snapshot inside that fails.
    static UndoRedoData read(JsonReader& reader);
    Json toJson() const;

    // The history with as many steps as fit in about `bytes` of the edit document: the
    // current state always, then the undo steps and then the redo steps, each from the one
    // nearest the current state on. A project of a hundred thousand slices has snapshots of
    // tens of megabytes; its document keeps few steps rather than outgrow its reader.
    UndoRedoData newestWithin(std::uint64_t bytes) const;

    bool operator==(const UndoRedoData&) const = default;
};

} // namespace tavren
