#pragma once
// Folders the desktop names for us.

#include <filesystem>

namespace tavren {

// The user's Documents folder (XDG "DOCUMENTS", else ~/Documents); it need not exist.
std::filesystem::path documentsFolder();

// Where the user's configuration lives: $XDG_CONFIG_HOME when it is an absolute path (the
// XDG rules ignore relative ones), else ~/.config.
std::filesystem::path configurationFolder();

// The system's temporary folder ($TMPDIR when that is a folder, else /tmp).
std::filesystem::path temporaryFolder();

// A new, empty, private folder on the same file system as `folder`, so that a file built
// in it can be renamed into `folder` in one step: inside the temporary folder when that
// lies on the same file system, otherwise a hidden folder inside `folder` itself. The
// caller removes it when done. Throws FileError when `folder` cannot be examined or no
// such folder can be made.
std::filesystem::path itemReplacementDirectory(const std::filesystem::path& folder);

} // namespace tavren
