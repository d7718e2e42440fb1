#pragma once
// What the screen recorder asks of the movie writer: one video input of BGRA images and
// an optional audio input, a session started and ended at output times, readiness checks
// that never block, and a status with the error that ended writing. The media layer's
// writer stands behind it; tests use a fake.

#include "capture/RecordingQuality.h"
#include "platform/media/AffineTransform.h"
#include "platform/screen/ScreenStream.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tavren {

// Output times in the file.
using OutputTime = std::chrono::nanoseconds;

struct CaptureVideoSettings {
    int width = 0;
    int height = 0;
    std::int64_t averageBitRate = 0;
    int expectedFrameRate = 0;
    int maxKeyFrameInterval = 0;    // frames
    double quality = 1.0;
    AffineTransform transform{};    // the track's display transform

    bool operator==(const CaptureVideoSettings&) const = default;
};

// What a recording of `width` x `height` at `frameRate` is encoded with: the quality's bit
// rate and a key frame at least every `frameRate` frames (and, in fragments, every second
// of time), so a cut or a seek never waits long for a whole frame.
CaptureVideoSettings recordingVideoSettings(RecordingQuality quality, int width, int height, int frameRate);

struct CaptureAudioSettings {
    int sampleRate = 48000;
    int channelCount = 2;
    int bitRate = 320000;           // 0: the encoder's choice

    bool operator==(const CaptureAudioSettings&) const = default;
};

enum class WriterStatus { unknown, writing, completed, failed, cancelled };

class CaptureWriter {
public:
    virtual ~CaptureWriter() = default;

    virtual void setMovieFragmentInterval(OutputTime interval) = 0;
    // The video track; false when the writer refuses the input.
    virtual bool addVideoInput(const CaptureVideoSettings& settings) = 0;
    // AAC audio; false when the writer refuses the input.
    virtual bool addAudioInput(const CaptureAudioSettings& settings) = 0;
    virtual bool startWriting() = 0;
    virtual void startSession(OutputTime time) = 0;
    virtual void endSession(OutputTime time) = 0;

    virtual WriterStatus status() const = 0;
    virtual std::exception_ptr error() const = 0;

    virtual bool isVideoReadyForMoreMediaData() const = 0;
    virtual bool isAudioReadyForMoreMediaData() const = 0;
    virtual bool appendVideo(const CapturedImageRef& image, OutputTime time) = 0;
    virtual bool appendAudio(const AudioSample& samples, OutputTime time) = 0;

    virtual void markVideoFinished() = 0;
    virtual void markAudioFinished() = 0;
    // Blocks until the file is complete or writing failed; status() tells which.
    virtual void finishWriting() = 0;
    virtual void cancelWriting() = 0;
};

// Ends a one-track recording: when the writer is writing and received data, marks the
// track finished (`markTrackFinished`), finishes and gives the file if it completed; a
// writer without data is cancelled. Logs its outcome under `logPrefix` ("[Component] ").
std::optional<std::filesystem::path> finishSingleTrackWriting(CaptureWriter* writer,
                                                              const std::optional<std::filesystem::path>& outputURL,
                                                              bool receivedData, void (CaptureWriter::*markTrackFinished)(),
                                                              std::string_view logPrefix);

// Cancels a writer that is still writing; a completed, failed or cancelled one stays as it is.
void cancelIfWriting(CaptureWriter* writer);

// Creates the writer of a QuickTime movie at `path`; throws what the media layer throws.
using CaptureWriterFactory = std::function<std::unique_ptr<CaptureWriter>(const std::filesystem::path& path)>;

// The writer of a new recording at `url`, made by `makeWriter` once whatever stood there is
// removed. It writes movie fragments, so a crash costs at most the last few seconds.
std::unique_ptr<CaptureWriter> makeRecordingWriter(const CaptureWriterFactory& makeWriter,
                                                   const std::filesystem::path& url);

} // namespace tavren
