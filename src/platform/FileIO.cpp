#include "platform/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavren {
namespace {

[[noreturn]] void fail(std::string_view action, const std::filesystem::path& path, int error)
{
    throw FileError("Couldn't " + std::string(action) + " \"" + path.string() + "\": " + std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write", path, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void writeWithFlags(const std::filesystem::path& path, std::string_view bytes, int flags, std::string_view action)
{
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
    if (fd.get() < 0) {
        fail(action, path, errno);
    }
    writeAll(fd.get(), bytes, path);
    if (::close(fd.release()) != 0) {
        fail("write", path, errno);
    }
}

// Reads what is available, at most `size` bytes; 0 at the end of the file.
std::size_t readSome(int fd, char* buffer, std::size_t size, const std::filesystem::path& path)
{
    while (true) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            fail("read", path, errno);
        }
    }
}

// Opens a regular file for reading without blocking on a FIFO or a device.
Descriptor openRegularFile(const std::filesystem::path& path, struct stat& info)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        fail("open", path, errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        fail("read", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError("Couldn't read \"" + path.string() + "\": not a regular file");
    }
    return Descriptor(fd.release());
}

} // namespace

std::string readFile(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    struct stat info {};
    const Descriptor fd = openRegularFile(path, info);
    const auto tooLarge = [&] {
        return FileError("Couldn't read \"" + path.string() + "\": the file is larger than "
                         + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        throw tooLarge();
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat (or, as in /proc, tells no size); read on,
            // within the cap. A few bytes read aside say whether it has, before the block is
            // grown: growing copies the whole text, which for a log of a hundred megabytes
            // is a good part of reading it.
            char probe[4096];
            const std::size_t got = readSome(fd.get(), probe, sizeof probe, path);
            if (got == 0) {
                break;
            }
            if (filled + got > maxBytes) {
                throw tooLarge();
            }
            bytes.resize(std::min<std::uint64_t>(maxBytes, std::max(filled + got, bytes.size() * 2 + 4096)));
            std::memcpy(bytes.data() + filled, probe, got);
            filled += got;
            continue;
        }
        const std::size_t got = readSome(fd.get(), bytes.data() + filled, bytes.size() - filled, path);
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    writeWithFlags(path, bytes, O_TRUNC, "create");
}

void appendToFile(const std::filesystem::path& path, std::string_view bytes)
{
    writeWithFlags(path, bytes, O_APPEND, "open");
}

namespace {

// Temporary files of atomic writes are named ".<target>.tavren-XXXXXX": hidden, and marked
// so that the clean-up never takes a user's file for one of ours.
constexpr std::string_view temporaryMarker = ".tavren-";
constexpr std::size_t temporaryRandomChars = 6;

bool isTemporaryName(const std::string& name)
{
    if (name.size() < 1 + temporaryMarker.size() + temporaryRandomChars || name.front() != '.') {
        return false;
    }
    const std::size_t marker = name.size() - temporaryRandomChars - temporaryMarker.size();
    return name.compare(marker, temporaryMarker.size(), temporaryMarker) == 0;
}

// Creates the temporary file for `path` and holds an exclusive lock on it for as long as
// it is open: the lock tells a living writer's file from one a crashed writer left, since
// the system drops a dead process's locks.
Descriptor createLockedTemporary(const std::filesystem::path& folder, const std::filesystem::path& path,
                                 std::filesystem::path& temporary)
{
    while (true) {
        std::string pattern = (folder / ("." + path.filename().string() + std::string(temporaryMarker) +
                                         std::string(temporaryRandomChars, 'X')))
                                  .string();
        Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (fd.get() < 0) {
            fail("create a temporary file for", path, errno);
        }
        if (::flock(fd.get(), LOCK_EX) != 0) {
            const int error = errno;
            ::unlink(pattern.c_str());
            fail("create a temporary file for", path, error);
        }
        // A clean-up may have taken the file for a leftover between its creation and the
        // lock; then it is gone from the folder, and another one is made.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd.get(), &opened) == 0 && ::lstat(pattern.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev) {
            temporary = pattern;
            return Descriptor(fd.release());
        }
    }
}

// Removes the temporary files in `folder` that no living writer holds: what a crash in
// the middle of an atomic write left behind.
void removeLeftTemporaries(const std::filesystem::path& folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!isTemporaryName(name)) {
            continue;
        }
        const Descriptor fd(::open(entry->path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Still the file that was opened: its writer renamed it away since, or never will.
        struct stat named {};
        if (::lstat(entry->path().c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            ::unlink(entry->path().c_str());
        }
    }
}

// Lets `fill` write a temporary file beside `path`, flushes it and renames it over
// `path`. On any failure the temporary file is removed and `path` stays as it was.
// Temporary files that crashed writers left in the folder are removed afterwards.
template <typename Fill>
void replaceAtomically(const std::filesystem::path& path, Fill fill)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::path temporary;
    Descriptor fd = createLockedTemporary(folder, path, temporary);
    try {
        ::fchmod(fd.get(), 0644);
        fill(fd.get());
        if (::fsync(fd.get()) != 0) {
            fail("flush", path, errno);
        }
        // Renamed while still locked, so that no clean-up takes it for a leftover.
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            fail("replace", path, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd.release()) != 0) {
        fail("write", path, errno);
    }
    // Make the rename itself durable; a failure here leaves the new file in place.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
    removeLeftTemporaries(folder);
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    replaceAtomically(path, [&](int fd) { writeAll(fd, bytes, path); });
}

void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::uint64_t maxBytes)
{
    struct stat info {};
    const Descriptor from = openRegularFile(source, info);
    const auto tooLarge = [&] {
        return FileError("Couldn't read \"" + source.string() + "\": the file is larger than " + std::to_string(maxBytes)
                         + " bytes");
    };
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        throw tooLarge();
    }
    replaceAtomically(target, [&](int fd) {
        char buffer[64 * 1024];
        std::uint64_t copied = 0;
        while (const std::size_t got = readSome(from.get(), buffer, sizeof buffer, source)) {
            copied += got;
            if (copied > maxBytes) {
                throw tooLarge();
            }
            writeAll(fd, std::string_view(buffer, got), target);
        }
    });
}

bool isRegularFile(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace tavren
