#pragma once
// The shortcut log of one recording (keyboard.json): the key presses made while
// recording, on the recording's own clock. Made once, then only read; any thread.

#include "models/KeyboardEvent.h"
#include "platform/Date.h"
#include "platform/StrictJson.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tavren {

struct KeyboardData {
    static constexpr std::string_view fileName = "keyboard.json";
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    Date recordingStartTime; // stored to the whole second
    std::vector<KeyboardEvent> events; // in the order of logging

    // Whole-document readers: any breach of the format throws FormatError and yields no log.
    static KeyboardData fromJson(const Json& document);
    static KeyboardData parse(std::string_view text);
    // Also throws FileError when the file cannot be read.
    static KeyboardData read(const std::filesystem::path& file);

    Json toJson() const;
    // One plain write. A time stamp that is not finite throws FormatError before the file
    // is touched; a file-system failure throws FileError.
    void write(const std::filesystem::path& file) const;

    bool operator==(const KeyboardData&) const = default;
};

} // namespace tavren
