#pragma once
// Every failure an export reports, with the text the export sheet shows and the domain
// and code that the "export_failed" usage signal carries. The codes are part of what
// the signal reports over time, so they are fixed per case; 0, 2 and 9 belong to none.

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace tavren {

class ExportError : public std::runtime_error {
public:
    enum class Case {
        failedToCreateAssetWriter,
        failedToWriteFrame,
        failedToCompositeFrame,
        encodingFailed,
        gifGenerationFailed,
        unknown,
        noVideoSource,
        cancelled,
    };

    static constexpr std::string_view domain = "Tavren.ExportError";

    static ExportError failedToCreateAssetWriter(const std::string& message);
    static ExportError failedToWriteFrame(std::int64_t frame);
    static ExportError failedToCompositeFrame(std::int64_t frame);
    static ExportError encodingFailed(const std::string& message);
    static ExportError gifGenerationFailed(const std::string& message);
    static ExportError unknown(const std::string& message);
    static ExportError noVideoSource();
    static ExportError cancelled();

    Case errorCase() const { return case_; }
    int code() const;
    // The user-facing text; what() gives the same.
    std::string description() const { return what(); }

    bool operator==(const ExportError& other) const
    {
        return case_ == other.case_ && std::string_view(what()) == other.what();
    }

private:
    ExportError(Case errorCase, const std::string& description);

    Case case_;
};

// Throws ExportError::cancelled once a stop of the export's `cancellation` is requested:
// how each step of an export gives way to a cancel at its own checks.
void throwIfCancelled(const std::stop_token& cancellation);

} // namespace tavren
