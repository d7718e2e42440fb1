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

} // namespace

std::string readFile(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    // O_NONBLOCK so that opening a FIFO cannot hang; the type check follows at once.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        fail("open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        fail("read", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError("Couldn't read \"" + path.string() + "\": not a regular file");
    }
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
                const ssize_t extra = ::read(fd.get(), &probe, 1);
                if (extra > 0) {
                    throw FileError("Couldn't read \"" + path.string() + "\": the file is larger than "
                                    + std::to_string(maxBytes) + " bytes");
                }
                break;
            }
            bytes.resize(std::min<std::uint64_t>(maxBytes, bytes.size() * 2 + 4096));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("read", path, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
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

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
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
        writeAll(fd.get(), bytes, path);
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

bool isRegularFile(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace tavren
