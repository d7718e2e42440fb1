#pragma once
// What the user is told when a recording ends: at most one warning after a stop, none after
// a restart or a delete, and one when a start fails.

#include <filesystem>
#include <optional>
#include <string>

namespace tavren {

struct AlertText {
    std::string title;
    std::string message;

    bool operator==(const AlertText&) const = default;
};

enum class RecordingEnd { stop, restart, deleteRecording };

struct RecordingOutcome {
    RecordingEnd end = RecordingEnd::stop;
    bool saved = false;                                  // the screen recording was finished
    std::optional<std::string> interruption;             // the error that ended the recording early
    std::optional<std::string> warning;                  // the recording's warnings, one per line
    std::optional<std::filesystem::path> sessionFolder;  // where partial files may be
};

std::optional<AlertText> endAlertFor(const RecordingOutcome& outcome);

AlertText startFailureAlert(const std::string& errorDescription);

} // namespace tavren
