#pragma once
// The screen recorder's own failures, each with the text the user sees.

#include "platform/ErrorText.h"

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

} // namespace tavren
