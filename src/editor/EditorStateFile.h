#pragma once
// What opening a project finds of its edit document. The document is read, decoded and,
// when unreadable, backed up on the thread that reads the folder: a document near the
// reader's cap takes seconds to decode, and the editor's window must not wait for it.

#include "models/EditorProjectData.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tavren {

struct EditorStateFile {
    enum class State { missing, read, unreadable };
    State state = State::missing;
    EditorProjectData document;                  // when read
    std::string failure;                         // when unreadable: why
    std::optional<std::filesystem::path> backup; // when unreadable and kept aside
};

// Any thread. Never throws: whatever goes wrong makes the document unreadable.
EditorStateFile readEditorStateFile(const std::filesystem::path& folder);

} // namespace tavren
