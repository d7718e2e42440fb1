#pragma once
// The edit document: every edit of a project and its undo history, stored as
// "editor-state.json" at the top of the project folder. Each save replaces the whole file.

#include "models/EditorStateSnapshot.h"
#include "models/UndoRedoData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavren {

inline constexpr std::string_view editorStateFileName = "editor-state.json";

// About how much of the document its undo history may take (UndoRedoData::newestWithin):
// the document of a big project then stays quick to write after every edit and far below
// what its reader accepts.
inline constexpr std::uint64_t storedHistoryBytes = 64ULL * 1024 * 1024;

// The edits shown when the document was stored, under the keys a snapshot has, with the
// version and the undo history beside them in the same object.
struct EditorProjectData : EditorStateSnapshot {
    std::int64_t version = 1; // kept as read; nothing acts on it
    std::optional<UndoRedoData> undoRedoData; // absent too when the stored one was unreadable

    // Every member is optional; one that is absent keeps the default. An unreadable undo
    // history is dropped alone; any other fault throws FormatError and nothing of the
    // document is used.
    static EditorProjectData decode(std::string_view bytes);
    // Pretty-printed, keys sorted at every depth. Throws FormatError for a non-finite number.
    std::string encode() const;

    // Throws FileError or FormatError.
    static EditorProjectData load(const std::filesystem::path& file);
    // Replaces `file` atomically; on failure (FileError, FormatError) the previous
    // document stays whole.
    void save(const std::filesystem::path& file) const;

    // Keeps a copy of `file` as "<name>.bak" beside it and gives the copy's location, or
    // logs the failure and gives none. An older backup is replaced only by a whole copy.
    static std::optional<std::filesystem::path> backup(const std::filesystem::path& file);

    bool operator==(const EditorProjectData&) const = default;
};

} // namespace tavren
