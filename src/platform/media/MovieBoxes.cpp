#include "platform/media/MovieBoxes.h"

#include "platform/FileIO.h"
#include "platform/Logger.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace tavren {
namespace {

constexpr Logger logger("MovieBoxes");

// A fragment of a recording holds about a second, a fragment of the older recordings ten;
// a torn part larger than this is damage of another kind, which cutting would not mend.
constexpr std::uint64_t maxTornTailBytes = 256ull << 20;

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

[[noreturn]] void failRead(const std::filesystem::path& movie)
{
    throw FileError("Couldn't read \"" + movie.string() + "\": " + std::strerror(errno));
}

// Reads `count` bytes at `offset`; false when the file ends before.
bool readAt(std::ifstream& in, const std::filesystem::path& movie, std::uint64_t offset, unsigned char* bytes,
            std::size_t count)
{
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    if (in.bad()) {
        failRead(movie);
    }
    return static_cast<std::size_t>(in.gcount()) == count;
}

std::uint64_t sizeOf(const std::filesystem::path& movie)
{
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(movie, error);
    if (error) {
        throw FileError("Couldn't read \"" + movie.string() + "\": " + error.message());
    }
    return size;
}

} // namespace

MovieBoxList readMovieBoxes(const std::filesystem::path& movie)
{
    std::ifstream in(movie, std::ios::binary);
    if (!in) {
        failRead(movie);
    }
    const std::uint64_t fileSize = sizeOf(movie);
    MovieBoxList list;
    std::uint64_t offset = 0;
    while (offset < fileSize) {
        std::array<unsigned char, 16> header{};
        std::uint64_t size = 0;
        std::uint64_t headerSize = 8;
        if (readAt(in, movie, offset, header.data(), 8)) {
            size = bigEndian32(header.data());
            if (size == 1) { // the size follows the type, in 64 bits
                headerSize = 16;
                size = readAt(in, movie, offset + 8, header.data() + 8, 8)
                           ? (std::uint64_t{bigEndian32(header.data() + 8)} << 32) | bigEndian32(header.data() + 12)
                           : 0;
            }
        }
        // A size of zero would mean "to the end of the file"; a writer of fragments never
        // writes one, and zeros are what a disk may hold where a write never arrived.
        if (size < headerSize || size > fileSize - offset) {
            list.torn = true;
            break;
        }
        list.boxes.push_back({std::string(reinterpret_cast<const char*>(header.data() + 4), 4), offset, size});
        offset += size;
    }
    return list;
}

std::optional<std::uint64_t> wholeFragmentsEnd(const std::filesystem::path& movie)
{
    const MovieBoxList list = readMovieBoxes(movie);
    std::optional<std::uint64_t> wholeEnd; // after the last 'mdat' that followed a 'moof'
    for (std::size_t i = 1; i < list.boxes.size(); ++i) {
        if (list.boxes[i].type == "mdat" && list.boxes[i - 1].type == "moof") {
            wholeEnd = list.boxes[i].offset + list.boxes[i].size;
        }
    }
    // A last 'moof' without its samples is a torn fragment too.
    const bool torn = list.torn || (!list.boxes.empty() && list.boxes.back().type == "moof");
    return torn ? wholeEnd : std::nullopt;
}

std::filesystem::path tornTailPath(const std::filesystem::path& movie)
{
    std::filesystem::path tail = movie;
    tail += ".torn-tail";
    return tail;
}

bool trimTornMovie(const std::filesystem::path& movie)
{
    const std::optional<std::uint64_t> end = wholeFragmentsEnd(movie);
    if (!end) {
        return false;
    }
    const std::uint64_t size = sizeOf(movie);
    if (size - *end > maxTornTailBytes) {
        logger.warning("Left \"" + movie.string() + "\" as it is: its damaged end of " + std::to_string(size - *end) +
                       " bytes is no fragment cut short");
        return false;
    }
    std::string tail(static_cast<std::size_t>(size - *end), '\0');
    {
        std::ifstream in(movie, std::ios::binary);
        if (!in || !readAt(in, movie, *end, reinterpret_cast<unsigned char*>(tail.data()), tail.size())) {
            failRead(movie);
        }
    }
    std::error_code error;
    std::filesystem::resize_file(movie, *end, error);
    if (error) {
        throw FileError("Couldn't cut \"" + movie.string() + "\" back to its whole part: " + error.message());
    }
    logger.info("Cut \"" + movie.string() + "\" back to its last whole fragment at " + std::to_string(*end) +
                " bytes; " + std::to_string(tail.size()) + " bytes cut");
    try {
        writeFileAtomically(tornTailPath(movie), tail);
    } catch (const FileError& copyError) {
        logger.warning(std::string("Kept no copy of the part cut off: ") + copyError.what());
    }
    return true;
}

} // namespace tavren
