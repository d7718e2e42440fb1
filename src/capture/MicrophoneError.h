#pragma once
// The microphone recorder's own failures, each with the text the user sees.

#include <stdexcept>

namespace tavren {

class MicrophoneError : public std::runtime_error {
public:
    enum class Case { alreadyCapturing, assetWriterSetupFailed, deviceNotFound };

    explicit MicrophoneError(Case which);
    Case which() const { return case_; }
    bool operator==(const MicrophoneError& other) const { return case_ == other.case_; }

    static const char* description(Case which);

private:
    Case case_;
};

} // namespace tavren
