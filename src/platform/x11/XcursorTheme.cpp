/*
 * Finds the pictures of a named cursor in the icon folders and decodes the Xcursor files that hold
 * them. A lookup tries the theme itself along the whole search path, then repeats for each
 * inherited theme, depth first, until one gives a picture. Files that cannot be read or yield no
 * picture count as absent, so the search moves on instead of failing. The theme object holds just
 * a name and a folder list and caches no pictures, so every lookup goes to the disk again.
 */
#include "platform/x11/XcursorTheme.h"

#include "platform/FileIO.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tavren {
namespace {

constexpr std::uint32_t fileMagic = 0x72756358; // "Xcur"
constexpr std::uint32_t imageChunkType = 0xfffd0002;
// Nine words of four bytes, the same nine that readXcursorFile loads into its chunk array.
constexpr std::uint32_t imageHeaderBytes = 36;
// With both edges at this limit the pixel data is 32767 * 32767 * 4 bytes, which still fits in 32
// bits.
constexpr std::uint32_t maxImageEdge = 0x7fff;
constexpr std::uint64_t maxFileBytes = 16 * 1024 * 1024;
constexpr std::uint32_t maxTocEntries = 4096;
// Themes inherit in chains of a few; the limit also ends a theme that inherits itself.
constexpr int maxInheritanceDepth = 8;

// Reads a little-endian word whatever the host's byte order. The offset is compared with the size
// first so that the subtraction cannot wrap: in 10 bytes, offset 8 leaves 2 and fails, and offset
// 12 fails before subtracting. On failure the word keeps its old value.
bool readWord(std::string_view bytes, std::uint64_t offset, std::uint32_t& word)
{
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    word = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    return true;
}

// The order of the folders is their priority, since lookups take the first usable file. A
// non-empty XCURSOR_PATH replaces the built-in folders instead of adding to them.
std::vector<std::filesystem::path> defaultSearchPath()
{
    std::vector<std::filesystem::path> path;
    if (const char* list = std::getenv("XCURSOR_PATH"); list && *list) {
        std::stringstream stream(list);
        for (std::string entry; std::getline(stream, entry, ':');) {
            if (entry.rfind("~/", 0) == 0) {
                if (const char* home = std::getenv("HOME")) {
                    // Dropping just the tilde keeps the slash: with HOME=/home/me, "~/.icons"
                    // becomes "/home/me/.icons". Without HOME the entry stays as written.
                    entry = std::string(home) + entry.substr(1);
                }
            }
            if (!entry.empty()) {
                path.emplace_back(entry);
            }
        }
        return path;
    }
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) {
        path.emplace_back(std::filesystem::path(dataHome) / "icons");
    } else if (const char* home = std::getenv("HOME")) {
        path.emplace_back(std::filesystem::path(home) / ".local/share/icons");
    }
    if (const char* home = std::getenv("HOME")) {
        path.emplace_back(std::filesystem::path(home) / ".icons");
    }
    for (const char* folder : {"/usr/share/icons", "/usr/share/pixmaps", "/usr/X11R6/lib/X11/icons"}) {
        path.emplace_back(folder);
    }
    return path;
}

} // namespace

std::vector<CursorImage> readXcursorFile(std::string_view bytes)
{
    std::vector<CursorImage> images;
    std::uint32_t magic = 0;
    std::uint32_t headerBytes = 0;
    std::uint32_t tocEntries = 0;
    // The header's own size, at byte 4, tells where the table of contents starts. The entry count
    // is capped before the loop relies on it.
    if (!readWord(bytes, 0, magic) || magic != fileMagic || !readWord(bytes, 4, headerBytes)
        || !readWord(bytes, 12, tocEntries) || tocEntries > maxTocEntries) {
        return images;
    }
    for (std::uint32_t i = 0; i < tocEntries; ++i) {
        // Table entries are 12 bytes: type, subtype, position. With a 16-byte header, entry 2
        // starts at 16 + 24 = 40. The sum is made in 64 bits so that a huge header size cannot
        // wrap around to a valid offset.
        const std::uint64_t entry = std::uint64_t{headerBytes} + std::uint64_t{i} * 12;
        std::uint32_t type = 0;
        std::uint32_t position = 0;
        if (!readWord(bytes, entry, type) || !readWord(bytes, entry + 8, position)) {
            break;
        }
        // Other chunk types, such as comments, are skipped, while a fault ends the loop and keeps
        // the pictures read so far.
        if (type != imageChunkType) {
            continue;
        }
        // Words 0 and 1 repeat the header size and chunk type, 4 and 5 are width and height, and 6
        // and 7 are the hotspot, which has to lie inside the picture.
        std::uint32_t chunk[9];
        bool complete = true;
        for (int k = 0; k < 9 && complete; ++k) {
            complete = readWord(bytes, std::uint64_t{position} + 4u * k, chunk[k]);
        }
        const std::uint32_t width = chunk[4];
        const std::uint32_t height = chunk[5];
        if (!complete || chunk[0] != imageHeaderBytes || chunk[1] != imageChunkType || width == 0 || height == 0
            || width > maxImageEdge || height > maxImageEdge || chunk[6] >= width || chunk[7] >= height) {
            break;
        }
        const std::uint64_t pixelsAt = std::uint64_t{position} + imageHeaderBytes;
        const std::uint64_t pixelBytes = std::uint64_t{width} * height * 4;
        // Checked before the pixels are allocated, so a picture never takes more memory than the
        // file has data for. A 32 by 32 picture needs 4096 bytes after its header.
        if (pixelsAt > bytes.size() || bytes.size() - pixelsAt < pixelBytes) {
            break;
        }
        // Animated cursors list one chunk per frame and size; the first frame of each size
        // is the picture a program shows at once.
        const bool sizeSeen = std::any_of(images.begin(), images.end(), [&](const CursorImage& seen) {
            return seen.width == static_cast<int>(width) && seen.height == static_cast<int>(height);
        });
        if (sizeSeen) {
            continue;
        }
        CursorImage image;
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        image.hotspotX = static_cast<int>(chunk[6]);
        image.hotspotY = static_cast<int>(chunk[7]);
        image.pixels.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t p = 0; p < image.pixels.size(); ++p) {
            // The result can be ignored because the whole pixel range was checked above.
            readWord(bytes, pixelsAt + 4 * p, image.pixels[p]);
        }
        images.push_back(std::move(image));
    }
    return images;
}

XcursorTheme XcursorTheme::fromEnvironment()
{
    const char* theme = std::getenv("XCURSOR_THEME");
    // A variable set to an empty string counts as unset.
    return XcursorTheme(theme && *theme ? theme : "default", defaultSearchPath());
}

XcursorTheme::XcursorTheme(std::string theme, std::vector<std::filesystem::path> searchPath)
    : theme_(std::move(theme))
    , searchPath_(std::move(searchPath))
{
}

std::vector<CursorImage> XcursorTheme::cursorImages(std::string_view name) const
{
    return find(theme_, name, 0);
}

std::vector<CursorImage> XcursorTheme::find(std::string_view theme, std::string_view name, int depth) const
{
    // Names and themes come from the environment and our own tables; neither may leave
    // the icon folders.
    if (depth > maxInheritanceDepth || theme.empty() || name.empty() || theme.find('/') != std::string_view::npos
        || name.find('/') != std::string_view::npos || theme == ".." || name == "..") {
        return {};
    }
    for (const auto& folder : searchPath_) {
        const auto file = folder / std::string(theme) / "cursors" / std::string(name);
        if (!isRegularFile(file)) {
            continue;
        }
        try {
            // A file without pictures does not end the search: the same theme may have a usable
            // one in a later folder.
            auto images = readXcursorFile(readFile(file, maxFileBytes));
            if (!images.empty()) {
                return images;
            }
        } catch (const FileError&) {
        }
    }
    for (const auto& parent : inheritedThemes(theme)) {
        auto images = find(parent, name, depth + 1);
        if (!images.empty()) {
            return images;
        }
    }
    return {};
}

// The first Inherits line with an equals sign decides, even if its list is empty. An index file
// that cannot be read or has no such line passes the question on to the next folder.
std::vector<std::string> XcursorTheme::inheritedThemes(std::string_view theme) const
{
    for (const auto& folder : searchPath_) {
        const auto index = folder / std::string(theme) / "index.theme";
        if (!isRegularFile(index)) {
            continue;
        }
        std::string text;
        try {
            text = readFile(index, 1024 * 1024);
        } catch (const FileError&) {
            continue;
        }
        std::stringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Inherits", 0) != 0) {
                continue;
            }
            const auto equals = line.find('=');
            if (equals == std::string::npos) {
                continue;
            }
            std::vector<std::string> themes;
            std::stringstream list(line.substr(equals + 1));
            for (std::string entry; std::getline(list, entry, ',');) {
                // Blanks, semicolons and the carriage return of Windows line ends are trimmed from
                // both ends, so "Inherits=one, two;" gives "one" and "two". Entries with nothing
                // left are dropped.
                const auto first = entry.find_first_not_of(" \t;\r");
                const auto last = entry.find_last_not_of(" \t;\r");
                if (first != std::string::npos) {
                    themes.push_back(entry.substr(first, last - first + 1));
                }
            }
            return themes;
        }
    }
    return {};
}

} // namespace tavren
