#include "capture/CaptureWriter.h"

#include "capture/CaptureError.h"
#include "platform/DebugLog.h"

namespace tavren {

std::optional<std::filesystem::path> finishSingleTrackWriting(CaptureWriter* writer,
                                                              const std::optional<std::filesystem::path>& outputURL,
                                                              bool receivedData, void (CaptureWriter::*markTrackFinished)(),
                                                              std::string_view component)
{
    if (!writer || !outputURL) {
        return std::nullopt;
    }
    const std::string prefix = "[" + std::string(component) + "] ";
    if (writer->status() == WriterStatus::writing && receivedData) {
        (writer->*markTrackFinished)();
        writer->finishWriting();
        if (writer->status() == WriterStatus::completed) {
            std::error_code ignored;
            debugLog(prefix + "AssetWriter completed successfully");
            debugLog(prefix + "File exists: " + (std::filesystem::exists(*outputURL, ignored) ? "true" : "false"));
            return outputURL;
        }
        debugLog(prefix + "AssetWriter failed: "
                 + (writer->error() ? describeError(writer->error()) : std::string("unknown")));
        return std::nullopt;
    }
    if (writer->status() == WriterStatus::writing) {
        writer->cancelWriting();
    }
    return std::nullopt;
}

} // namespace tavren
