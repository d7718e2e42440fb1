#pragma once
// File reads and writes with the failures the user must hear about as FileError.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavren {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a whole regular file of at most `maxBytes`. A directory, a FIFO, a device or a
// larger file is refused without blocking or reading it.
std::string readFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// One plain write: creates or truncates the file and writes `bytes`.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Adds `bytes` at the end of the file (O_APPEND), creating the file when missing.
void appendToFile(const std::filesystem::path& path, std::string_view bytes);

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`,
// so readers see either the old file or the whole new one. On failure the old file
// stays as it was and no temporary file is left behind; temporary files that a process
// killed in the middle of such a write left in the folder are removed.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Copies the regular file `source` the same way: `target` is replaced only by a whole
// copy and stays as it was when reading or writing fails. A source larger than `maxBytes`
// (also one that grows past it while copied) is refused as readFile refuses it.
void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::uint64_t maxBytes = UINT64_MAX);

// Regular file (not following a final symbolic link to something else) that exists.
bool isRegularFile(const std::filesystem::path& path);

} // namespace tavren
