#pragma once
// Where an export builds its file before it moves it to the destination.

#include <filesystem>

namespace tavren {

// A folder on the destination's file system, so the final move is a rename, created
// here; when none can be made, a folder named by a new UUID in the temporary folder,
// which the caller creates. Never fails.
std::filesystem::path stagingDirectory(const std::filesystem::path& destination);
// The same for an export with a work folder of its own (ExportWorkFolder): a folder inside
// it when it lies on the destination's file system, so that the staged file goes with the
// work folder's other unfinished files whatever becomes of the export. Not created here.
std::filesystem::path stagingDirectory(const std::filesystem::path& destination, const std::filesystem::path& workFolder);

// Puts the finished file `source` at `target` in one step, replacing a file there: a
// rename on one file system, otherwise a whole copy renamed into place (so `target` is
// never seen half written) and `source` removed. Throws FileError; `target` then stays
// as it was.
void moveIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace tavren
