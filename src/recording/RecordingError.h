/*
 * Lets a caller throw a ready-worded failure by name, catch it as a std::runtime_error and tell
 * the cases apart through which(). The wording constructor is private, so a new error comes from a
 * factory, which supplies the detail where the text needs one.
 */
#pragma once
// Why a recording could not start, each with the text the user is shown.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavren {

class RecordingError : public std::runtime_error {
public:
    enum class Case {
        windowNotFound,
        recordingFailed,
        permissionDenied,
        noDisplaySelected,
        noWindowSelected,
        noAreaSelected,
        alreadyRecording,
    };

    static RecordingError windowNotFound(std::uint32_t windowID);
    static RecordingError recordingFailed(const std::string& reason);
    static RecordingError permissionDenied() { return RecordingError(Case::permissionDenied); }
    static RecordingError noDisplaySelected() { return RecordingError(Case::noDisplaySelected); }
    static RecordingError noWindowSelected() { return RecordingError(Case::noWindowSelected); }
    static RecordingError noAreaSelected() { return RecordingError(Case::noAreaSelected); }
    static RecordingError alreadyRecording() { return RecordingError(Case::alreadyRecording); }

    Case which() const { return case_; }
    // The user-facing message (the same as what()).
    std::string errorDescription() const { return what(); }

private:
    // The detail defaults to empty for the cases whose text is fixed and ignores it.
    explicit RecordingError(Case which, const std::string& detail = {});

    // Kept beside the text so that callers can branch on the case without parsing the message.
    Case case_;
};

} // namespace tavren
