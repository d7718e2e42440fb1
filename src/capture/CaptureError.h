#pragma once
// The screen recorder's own failures, each with the text the user sees.

#include <exception>
#include <stdexcept>
#include <string>

namespace tavren {

class CaptureError : public std::runtime_error {
public:
    enum class Case { alreadyCapturing, displayNotFound, windowNotFound, invalidConfiguration, assetWriterFailed };

    explicit CaptureError(Case which);
    Case which() const { return case_; }
    bool operator==(const CaptureError& other) const { return case_ == other.case_; }

    static const char* description(Case which);

private:
    Case case_;
};

// The user-facing text of any failure ("nil" for none), for log lines and alerts.
std::string describeError(const std::exception_ptr& error);

} // namespace tavren
