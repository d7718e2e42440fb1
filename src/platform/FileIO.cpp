#include "platform/FileIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        throw FileError("Couldn't read \"" + path.string() + "\": the file is larger than "
                        + std::to_string(maxBytes) + " bytes");
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat; read on, within the cap.
            if (bytes.size() >= maxBytes) {
                char probe;
                if (readSome(fd.get(), &probe, 1, path) > 0) {
                    throw FileError("Couldn't read \"" + path.string() + "\": the file is larger than "
                                    + std::to_string(maxBytes) + " bytes");
                }
                break;
            }
            bytes.resize(std::min<std::uint64_t>(maxBytes, bytes.size() * 2 + 4096));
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

// Lets `fill` write a temporary file beside `path`, flushes it and renames it over
// `path`. On any failure the temporary file is removed and `path` stays as it was.
template <typename Fill>
void replaceAtomically(const std::filesystem::path& path, Fill fill)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    Descriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) {
        fail("create a temporary file for", path, errno);
    }
    const std::filesystem::path temporary = pattern;
    try {
        ::fchmod(fd.get(), 0644);
        fill(fd.get());
        if (::fsync(fd.get()) != 0) {
            fail("flush", path, errno);
        }
        if (::close(fd.release()) != 0) {
            fail("write", path, errno);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            fail("replace", path, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable; a failure here leaves the new file in place.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    replaceAtomically(path, [&](int fd) { writeAll(fd, bytes, path); });
}

void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target)
{
    struct stat info {};
    const Descriptor from = openRegularFile(source, info);
    replaceAtomically(target, [&](int fd) {
        char buffer[64 * 1024];
        while (const std::size_t got = readSome(from.get(), buffer, sizeof buffer, source)) {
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
