#pragma once
// One export's own folder for its unfinished files (the encoded video before its sound is
// added, the mixed sound, the staged output), inside the temporary folder. A process that
// dies mid-export cannot delete them; the next start of the application does, and only
// those: each folder holds a lock file locked for as long as its export runs, and the
// system releases the lock however the process ends. A folder whose lock nobody holds was
// left by a process that is gone, whatever its id was; one whose lock is held belongs to
// an export running in another instance and is left alone.

#include <filesystem>

namespace tavren {

class ExportWorkFolder {
public:
    // Makes the folder in `parent` and locks it. Throws FileError.
    explicit ExportWorkFolder(const std::filesystem::path& parent);
    // Removes the folder with everything in it and lets go of the lock.
    ~ExportWorkFolder();
    ExportWorkFolder(const ExportWorkFolder&) = delete;
    ExportWorkFolder& operator=(const ExportWorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Deletes the folders in `parent` of exports whose process has ended; returns how many.
    // Never throws: what cannot be examined or deleted is left.
    static int removeAbandoned(const std::filesystem::path& parent);

private:
    std::filesystem::path path_;
    int lock_ = -1;
};

} // namespace tavren
