/*
 * Builds the sentence an exception carries from a failure case and an optional detail. The text is
 * composed once, at construction, so what() and errorDescription() both give that same sentence.
 */
#include "recording/RecordingError.h"

namespace tavren {
namespace {

std::string messageOf(RecordingError::Case which, const std::string& detail)
{
    switch (which) {
    case RecordingError::Case::windowNotFound:
        return "Window " + detail + " not found. The window may have been closed.";
    case RecordingError::Case::recordingFailed:
        return "Recording failed: " + detail;
    case RecordingError::Case::permissionDenied:
        return "Screen recording permission is required";
    case RecordingError::Case::noDisplaySelected:
        return "Please select a display to record";
    case RecordingError::Case::noWindowSelected:
        return "Please select a window to record";
    case RecordingError::Case::noAreaSelected:
        return "Please select an area to record";
    case RecordingError::Case::alreadyRecording:
        return "A recording is already in progress";
    }
    // Reached only by a value outside the enumerators, which gets an empty text.
    return {};
}

} // namespace

// The base class is built before case_, so messageOf takes the parameter and not the member.
RecordingError::RecordingError(Case which, const std::string& detail)
    : std::runtime_error(messageOf(which, detail)), case_(which)
{
}

RecordingError RecordingError::windowNotFound(std::uint32_t windowID)
{
    // Window 42 gives "Window 42 not found. The window may have been closed."
    return RecordingError(Case::windowNotFound, std::to_string(windowID));
}

RecordingError RecordingError::recordingFailed(const std::string& reason)
{
    return RecordingError(Case::recordingFailed, reason);
}

} // namespace tavren
