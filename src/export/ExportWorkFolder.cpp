#include "export/ExportWorkFolder.h"

#include "platform/FileIO.h"
#include "platform/Logger.h"
#include "platform/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavren {

namespace {

constexpr Logger logger("ExportWorkFolder");

// Folders of running or abandoned exports. A folder is made under another name and takes
// this one only once its lock is held, so that no sweep ever sees it unlocked while alive.
constexpr std::string_view kPrefix = "tavren-export-";
constexpr std::string_view kSetUpPrefix = ".tavren-export-setting-up-";
constexpr const char* kLockName = ".lock";

FileError failure(const std::filesystem::path& path, int error)
{
    return FileError("Couldn't prepare the export's temporary folder \"" + path.string() + "\": " +
                     std::strerror(error));
}

} // namespace

ExportWorkFolder::ExportWorkFolder(const std::filesystem::path& parent)
{
    std::string pattern = (parent / (std::string(kSetUpPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw failure(parent, errno);
    }
    const std::filesystem::path settingUp = pattern;
    std::error_code ignored;
    lock_ = ::open((settingUp / kLockName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (lock_ >= 0) {
            ::close(lock_);
        }
        std::filesystem::remove_all(settingUp, ignored);
        throw failure(settingUp, error);
    }
    // Never onto another folder of that name: a plain rename would take the place of an
    // empty one.
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        path_ = parent / (std::string(kPrefix) + Uuid::random().toString());
        error = ::renameat2(AT_FDCWD, settingUp.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    }
    if (error != 0) {
        ::close(lock_);
        std::filesystem::remove_all(settingUp, ignored);
        throw failure(path_, error);
    }
}

ExportWorkFolder::~ExportWorkFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    ::close(lock_);
}

int ExportWorkFolder::removeAbandoned(const std::filesystem::path& parent)
{
    int removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(parent, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path folder = entries->path();
        const std::string name = folder.filename().string();
        std::error_code notFolder;
        if (!name.starts_with(kPrefix) || !entries->is_directory(notFolder) || entries->is_symlink(notFolder)) {
            continue;
        }
        // A folder without our lock file is not one of ours to judge.
        const int lock = ::open((folder / kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) {
            continue;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            std::error_code failed;
            std::filesystem::remove_all(folder, failed);
            if (failed) {
                logger.warning("Couldn't remove the abandoned export files in \"" + folder.string() +
                               "\": " + failed.message());
            } else {
                logger.info("Removed the unfinished files of an export that did not end: \"" + folder.string() + "\"");
                ++removed;
            }
        }
        ::close(lock);
    }
    return removed;
}

} // namespace tavren
