#pragma once
// Where an export builds its file before it moves it to the destination.

#include <filesystem>

namespace tavren {

// A folder on the destination's file system, so the final move is a rename, created
// here; when none can be made, a folder named by a new UUID in the temporary folder,
// which the caller creates. Never fails.
std::filesystem::path stagingDirectory(const std::filesystem::path& destination);

} // namespace tavren
