#include "capture/CaptureWriter.h"

#include "capture/CaptureError.h"
#include "platform/DebugLog.h"

namespace tavren {

namespace {

// Recordings are written in fragments of half a second, pushed to the disk as each is cut,
// and get a key frame at least every second of time: a crash loses about the last second of
// every track, also when a busy machine delivers fewer frames than the recording's rate.
constexpr OutputTime movieFragmentInterval = std::chrono::milliseconds(500);

} // namespace

CaptureVideoSettings recordingVideoSettings(RecordingQuality quality, int width, int height, int frameRate)
{
    CaptureVideoSettings video;
    video.width = width;
    video.height = height;
    video.averageBitRate = averageVideoBitRate(quality, width, height);
    video.expectedFrameRate = frameRate;
    video.maxKeyFrameInterval = frameRate;
    video.quality = 1.0;
    return video;
}

std::unique_ptr<CaptureWriter> makeRecordingWriter(const CaptureWriterFactory& makeWriter,
                                                   const std::filesystem::path& url)
{
    std::error_code ignored;
    std::filesystem::remove(url, ignored);
    std::unique_ptr<CaptureWriter> writer = makeWriter(url);
    writer->setMovieFragmentInterval(movieFragmentInterval);
    return writer;
}

void cancelIfWriting(CaptureWriter* writer)
{
    if (writer && writer->status() == WriterStatus::writing) {
        writer->cancelWriting();
    }
}

std::optional<std::filesystem::path> finishSingleTrackWriting(CaptureWriter* writer,
                                                              const std::optional<std::filesystem::path>& outputURL,
                                                              bool receivedData, void (CaptureWriter::*markTrackFinished)(),
                                                              std::string_view logPrefix)
{
    if (!writer || !outputURL) {
        return std::nullopt;
    }
    if (writer->status() != WriterStatus::writing || !receivedData) {
        cancelIfWriting(writer);
        return std::nullopt;
    }
    (writer->*markTrackFinished)();
    writer->finishWriting();
    if (writer->status() == WriterStatus::completed) {
        std::error_code ignored;
        debugLog(std::string(logPrefix) + "AssetWriter completed successfully");
        debugLog(std::string(logPrefix) + "File exists: "
                 + (std::filesystem::exists(*outputURL, ignored) ? "true" : "false"));
        return outputURL;
    }
    debugLog(std::string(logPrefix) + "AssetWriter failed: "
             + (writer->error() ? describeError(writer->error()) : std::string("unknown")));
    return std::nullopt;
}

} // namespace tavren
