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

// Sorted keys, pretty-printed, one plain write. Non-finite numbers fail before the file
// is touched.
inline void writeProjectFile(const std::filesystem::path& file, const Json& document)
{
    writeFile(file, json::dumpPretty(document));
}

} // namespace tavren
