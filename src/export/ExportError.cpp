/*
 * Builds export failures through one factory per case, which pairs the case with its finished
 * text, and maps each case to its reported number. The constructor is private, so code outside the
 * class gets a new error only from these factories. throwIfCancelled turns a stop request into one
 * of them.
 */
#include "export/ExportError.h"

namespace tavren {

ExportError::ExportError(Case errorCase, const std::string& description)
    : std::runtime_error(description), case_(errorCase)
{
}

ExportError ExportError::failedToCreateAssetWriter(const std::string& message)
{
    return {Case::failedToCreateAssetWriter, "Failed to create asset writer: " + message};
}

ExportError ExportError::failedToWriteFrame(std::int64_t frame)
{
    return {Case::failedToWriteFrame, "Failed to write frame " + std::to_string(frame)};
}

ExportError ExportError::failedToCompositeFrame(std::int64_t frame)
{
    return {Case::failedToCompositeFrame, "Failed to composite frame " + std::to_string(frame)};
}

ExportError ExportError::encodingFailed(const std::string& message)
{
    return {Case::encodingFailed, "Encoding failed: " + message};
}

ExportError ExportError::gifGenerationFailed(const std::string& message)
{
    return {Case::gifGenerationFailed, "GIF generation failed: " + message};
}

ExportError ExportError::unknown(const std::string& message) { return {Case::unknown, "Unknown error: " + message}; }

ExportError ExportError::noVideoSource() { return {Case::noVideoSource, "No video source available"}; }

ExportError ExportError::cancelled() { return {Case::cancelled, "Export was cancelled"}; }

int ExportError::code() const
{
    // The numbers are written out rather than cast from the enum, so reordering Case cannot change
    // them: cancelled is the eighth enumerator but gives 10.
    switch (case_) {
    case Case::failedToCreateAssetWriter:
        return 1;
    case Case::failedToWriteFrame:
        return 3;
    case Case::failedToCompositeFrame:
        return 4;
    case Case::encodingFailed:
        return 5;
    case Case::gifGenerationFailed:
        return 6;
    case Case::unknown:
        return 7;
    case Case::noVideoSource:
        return 8;
    case Case::cancelled:
        return 10;
    }
    // Reached only by a value outside the enumerators, which reports the same code as unknown.
    return 7;
}

void throwIfCancelled(const std::stop_token& cancellation)
{
    // A requested stop stays requested, so every later check throws too; a default-made token
    // never does.
    if (cancellation.stop_requested()) {
        throw ExportError::cancelled();
    }
}

} // namespace tavren
