/*
 * Picks the folder an export is built in and later moves the finished file to its destination, by
 * rename where the file system allows it and by copy otherwise.
 */
#include "export/ExportStaging.h"

#include "platform/FileIO.h"
#include "platform/StandardFolders.h"
#include "platform/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace tavren {

std::filesystem::path stagingDirectory(const std::filesystem::path& destination)
{
    try {
        return itemReplacementDirectory(destination.parent_path());
    } catch (const FileError&) {
        return temporaryFolder() / Uuid::random().toString();
    }
}

std::filesystem::path stagingDirectory(const std::filesystem::path& destination, const std::filesystem::path& workFolder)
{
    struct stat target {};
    struct stat work {};
    // Equal device numbers mean one file system. The destination's parent is examined because the
    // file itself may not exist yet.
    if (::stat(destination.parent_path().c_str(), &target) == 0 && ::stat(workFolder.c_str(), &work) == 0 &&
        target.st_dev == work.st_dev) {
        return workFolder / "staged";
    }
    return stagingDirectory(destination);
}

void moveIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target)
{
    if (std::rename(source.c_str(), target.c_str()) == 0) {
        return;
    }
    // Saved at once, since building the message could change `errno`.
    const int error = errno;
    if (error != EXDEV) {
        throw FileError("Couldn't move \"" + source.string() + "\" to \"" + target.string() + "\": " +
                        std::strerror(error));
    }
    // A failed copy throws before the removal, so `source` survives; a failed removal is ignored
    // because `target` is already complete.
    copyFileAtomically(source, target);
    std::error_code ignored;
    std::filesystem::remove(source, ignored);
}

} // namespace tavren
