#pragma once
// Turns the stream of rendered output frames of an MP4 export into the silent video track
// of a temporary file. Frames are asked for one at a time from an encoding thread of the
// writer's own, so that waiting for a frame or for the encoder never blocks the caller.
//
// Calling order, all on one owner thread (the export's road):
//   VideoWriter writer(url, size, rate, MediaFileType::mpeg4, VideoCodecSettings::mp4Export(settings),
//                      limits, exportCancellation);
//   writer.setup();                                  // throws
//   writer.start();                                  // throws ExportError
//   writer.writeAllFrames(total, provider, progress); // blocks until the encoding thread has ended
//   const auto url = writer.finish();                // throws ExportError
// A stop of the export's cancellation token may be requested from any thread at any point.
// It only asks: the encoding thread stops waiting and ends before its next frame, and the
// owner's next step (or the destructor) abandons the file on the owner thread.
//
// Frames: one frame thread of the writer's own asks the provider for them in order, a few
// frames ahead of the encoding thread, which waits at most `Limits::frameTimeout` for each:
// drawing a frame and converting and encoding the one before overlap. A frame still being
// made after that time-out (or after a cancel) keeps its own references to the provider;
// the writer's destructor waits for it, so nothing the provider uses may be torn down
// before the writer is gone.

#include "export/VideoCodecSettings.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

namespace tavren {

// The bounds of the video writer's waits; tests shorten them.
struct VideoWriterLimits {
    std::chrono::milliseconds frameTimeout{30'000};
    // Short: the encoder's input holds only a few frames, so a long nap would leave it idle.
    std::chrono::milliseconds readinessPollInterval{2};
    int readinessPolls = 15000;
};

class VideoWriter {
public:
    struct Frame {
        QImage image;              // drawn scaled to the output size when it differs
        MediaTime presentationTime;
    };
    // Runs on the frame thread, in index order. Nothing: the export has no frame for this
    // index (or was cancelled), which ends the loop without an error. May throw.
    using FrameProvider = std::function<std::optional<Frame>(std::int64_t index)>;
    // Runs on the main thread with 1, 2, ... n in order, one call per appended frame.
    using ProgressCallback = std::function<void(std::int64_t framesWritten)>;

    using Limits = VideoWriterLimits;

    // The names of the encoding and frame threads, as profiles show them (Linux keeps at
    // most 15 characters).
    static constexpr const char* encodingThreadName = "VideoWriter.Enc";
    static constexpr const char* frameThreadName = "VideoWriter.Frm";

    VideoWriter(std::filesystem::path outputURL, QSize outputSize, int frameRate, MediaFileType fileType,
                VideoCodecSettings videoCodec, Limits limits = {}, std::stop_token cancellation = {});
    // Abandons a file that was not finished, then waits for a frame still being made.
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    const std::filesystem::path& outputURL() const { return outputURL_; }
    bool isStarted() const { return isStarted_; }

    // Removes a file already at the output path and prepares the encoder input. Throws
    // FileError, MediaError or ExportError.
    void setup();
    // Starts writing at time zero. Throws ExportError.
    void start();
    // Writes frames 0 to totalFrames - 1, or fewer when the provider gives nothing. Throws
    // the first failure: ExportError, or the provider's own error unchanged.
    void writeAllFrames(std::int64_t totalFrames, FrameProvider frameProvider, ProgressCallback progressCallback);
    // Completes the file and returns its path. Throws ExportError.
    std::filesystem::path finish();

    // Owner thread, not during writeAllFrames: stops writing and drops the encoder (the
    // partial file goes with it). Nothing when the file is already finished.
    void abandon();

private:
    struct FrameQueue;

    void runFrameLoop(std::int64_t totalFrames, FrameQueue& queue, const ProgressCallback& progress);
    // The next frame the frame thread made: none at the end or after a cancel. Throws the
    // provider's error or the time-out.
    std::optional<Frame> nextFrame(FrameQueue& queue);
    void appendFrame(std::int64_t index, const Frame& frame);
    // False when the export was cancelled while waiting.
    bool waitUntilReady();
    bool isCancelled() const { return cancellation_.stop_requested(); }
    void throwIfCancelled();
    void joinFrameThread();

    const std::filesystem::path outputURL_;
    const QSize outputSize_;
    const int frameRate_;
    const MediaFileType fileType_;
    const VideoCodecSettings videoCodec_;
    const Limits limits_;
    const std::stop_token cancellation_;

    std::unique_ptr<AssetWriter> assetWriter_;
    std::optional<AssetWriter::Input> videoInput_;
    bool isStarted_ = false;
    bool isFinished_ = false;

    // Joined when the frames end with it, else (a time-out, a cancel, a failure) by the
    // destructor.
    std::thread frameThread_;
};

} // namespace tavren
