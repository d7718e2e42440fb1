#pragma once
// The camera recorder's own failures, each with the text the user sees.

#include <stdexcept>

namespace tavren {

class CameraError : public std::runtime_error {
public:
    enum class Case {
        alreadyCapturing,
        sessionCreationFailed,
        inputCreationFailed,
        outputCreationFailed,
        noCamera,
        assetWriterSetupFailed
    };

    explicit CameraError(Case which);
    Case which() const { return case_; }
    bool operator==(const CameraError& other) const { return case_ == other.case_; }

    static const char* description(Case which);

private:
    Case case_;
};

} // namespace tavren
