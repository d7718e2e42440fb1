#pragma once
// Where an export stands, with the numbers each stage reports. The two frame phases
// (encoding and generatingGIF) carry the frames done and the frames in total; a finished
// export carries its file, a failed one the message shown to the user.
//
// Two phases are equal when they are the same case with equal payloads; the unused
// payload fields of a case are always empty, so the defaulted comparison says just that.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavren {

class ExportPhase {
public:
    enum class Case { idle, preparing, encoding, generatingGIF, finalizing, completed, failed, cancelled };

    ExportPhase() = default;

    static ExportPhase idle() { return {}; }
    static ExportPhase preparing() { return ExportPhase(Case::preparing); }
    static ExportPhase encoding(std::int64_t current, std::int64_t total);
    static ExportPhase generatingGIF(std::int64_t current, std::int64_t total);
    static ExportPhase finalizing() { return ExportPhase(Case::finalizing); }
    static ExportPhase completed(std::filesystem::path url);
    static ExportPhase failed(std::string message);
    static ExportPhase cancelled() { return ExportPhase(Case::cancelled); }

    Case phaseCase() const { return case_; }
    bool isFramePhase() const { return case_ == Case::encoding || case_ == Case::generatingGIF; }
    // Frame phases only; 0 otherwise.
    std::int64_t current() const { return current_; }
    std::int64_t total() const { return total_; }
    // `completed` only.
    const std::filesystem::path& url() const { return url_; }
    // `failed` only.
    const std::string& message() const { return message_; }

    // The same frame phase with new counters; any other phase unchanged.
    ExportPhase withFrames(std::int64_t current, std::int64_t total) const;

    // Overall progress from 0 to 1: a frame phase runs from 0.05 to 0.95, so the bar
    // still moves when the file is finished (0.98) and put in place (1.0).
    double progressFraction() const;

    bool operator==(const ExportPhase&) const = default;

private:
    explicit ExportPhase(Case phaseCase) : case_(phaseCase) {}

    Case case_ = Case::idle;
    std::int64_t current_ = 0;
    std::int64_t total_ = 0;
    std::filesystem::path url_;
    std::string message_;
};

} // namespace tavren
