#pragma once
// Reading and writing the JSON logs a recording leaves in its project folder.

#include "platform/FileIO.h"
#include "platform/StrictJson.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavren {

// Reads `file` (refusing one larger than `maxBytes`) and hands its text to `parse`.
// A format error names the file, so the caller's log line says which one was refused.
template <typename T>
T readProjectFile(const std::filesystem::path& file, std::uint64_t maxBytes, T (*parse)(std::string_view))
{
    const std::string text = readFile(file, maxBytes);
    try {
        return parse(text);
    } catch (const FormatError& error) {
        throw FormatError("\"" + file.string() + "\" is not readable: " + error.what());
    }
}

// Replaces `file` atomically with `text`, unless the text is larger than `maxBytes`, the
// most the file's reader accepts: then FileError says so and the previous file stays. A
// save never leaves a file that cannot be opened again.
inline void writeReadableFile(const std::filesystem::path& file, std::string_view text, std::uint64_t maxBytes)
{
    if (text.size() > maxBytes) {
        throw FileError("Couldn't save \"" + file.filename().string() + "\": it would be larger than " +
                        std::to_string(maxBytes / (1024 * 1024)) + " MB, more than Tavren can open again");
    }
    writeFileAtomically(file, text);
}

// Sorted keys, pretty-printed, written as writeReadableFile does. Non-finite numbers fail
// before the file is touched.
inline void writeProjectFile(const std::filesystem::path& file, const Json& document, std::uint64_t maxBytes)
{
    writeReadableFile(file, json::dumpPretty(document), maxBytes);
}

} // namespace tavren
