/*
 * Builds phase values by setting only the payload fields that belong to their case, and maps a
 * phase to one overall fraction. Phases change by copying, so a caller's own value stays as it
 * was.
 */
#include "export/ExportPhase.h"

#include <utility>

namespace tavren {

ExportPhase ExportPhase::encoding(std::int64_t current, std::int64_t total)
{
    ExportPhase phase(Case::encoding);
    phase.current_ = current;
    phase.total_ = total;
    return phase;
}

ExportPhase ExportPhase::generatingGIF(std::int64_t current, std::int64_t total)
{
    // Only the case differs from an encoding phase; url and message stay empty, as equality needs.
    ExportPhase phase = encoding(current, total);
    phase.case_ = Case::generatingGIF;
    return phase;
}

ExportPhase ExportPhase::completed(std::filesystem::path url)
{
    ExportPhase phase(Case::completed);
    phase.url_ = std::move(url);
    return phase;
}

ExportPhase ExportPhase::failed(std::string message)
{
    ExportPhase phase(Case::failed);
    phase.message_ = std::move(message);
    return phase;
}

ExportPhase ExportPhase::withFrames(std::int64_t current, std::int64_t total) const
{
    if (!isFramePhase()) {
        return *this;
    }
    ExportPhase phase = *this;
    phase.current_ = current;
    phase.total_ = total;
    return phase;
}

double ExportPhase::progressFraction() const
{
    switch (case_) {
    case Case::idle:
    case Case::failed:
    case Case::cancelled:
        return 0;
    case Case::preparing:
        return 0.02;
    case Case::encoding:
    case Case::generatingGIF:
        // A total of zero would divide by zero, so a fixed 0.6 stands in.
        if (total_ <= 0) {
            return 0.6;
        }
        // 50 of 200 frames give 0.225 + 0.05 = 0.275.
        return static_cast<double>(current_) * 0.9 / static_cast<double>(total_) + 0.05;
    case Case::finalizing:
        return 0.98;
    case Case::completed:
        return 1.0;
    }
    return 0;
}

} // namespace tavren
