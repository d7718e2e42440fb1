#pragma once
// The toolbar's delete command on the disk: only a project folder (a ".tavren" directory
// holding its screen recording) is touched, and it goes to the desktop's trash. Where the
// trash cannot take it, the folder is erased only after the user agrees once more.
// Main thread; the folder is small enough to move or erase at once.

#include <filesystem>
#include <functional>

namespace tavren {

enum class ProjectDeletion {
    trashed,  // in the trash, where the user can restore it
    erased,   // the trash refused it and the user chose to delete it for good
    kept,     // the user kept it after the trash refused it
    refused,  // not a project folder: nothing was touched
    failed,   // it could not be removed (perhaps in part)
};

// `confirmErase` is asked only when the trash refuses the folder; true erases it.
ProjectDeletion deleteProjectFolder(const std::filesystem::path& folder, const std::function<bool()>& confirmErase);

} // namespace tavren
