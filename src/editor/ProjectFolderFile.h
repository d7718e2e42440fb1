#pragma once
// The files of an opened project folder, fixed names directly inside it. A name may be a
// link, but only to a regular file inside the same folder: a project never makes the
// editor read or copy a file elsewhere, or block on a pipe or a device.

#include <filesystem>
#include <string_view>

namespace tavren {

// Something is at folder/name (a dangling link counts).
bool isPresentInProject(const std::filesystem::path& folder, std::string_view name);

// A folder the editor may open as a project: a directory named "<something>.tavren" that
// holds a regular file screen.mov. A user's folder that merely holds a screen.mov is not
// one, so the editor never writes into it or deletes it.
bool isProjectFolder(const std::filesystem::path& folder);

// Where to open folder/name. Throws FileError saying why when it is missing, not a
// regular file, or leads outside the folder.
std::filesystem::path checkedProjectFile(const std::filesystem::path& folder, std::string_view name);

} // namespace tavren
