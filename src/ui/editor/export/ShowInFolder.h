#pragma once
// Shows an exported file to the user in the desktop's file manager, selected in its folder
// (the freedesktop file-manager interface on the session bus); where no file manager
// answers, the folder is opened with the desktop's default application. Returns at once.
// Main thread only.

#include <filesystem>

namespace tavren {

void showInFolder(const std::filesystem::path& file);

} // namespace tavren
