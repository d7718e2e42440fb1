#include "export/VideoWriter.h"

#include "export/ExportError.h"
#include "platform/Logger.h"
#include "platform/FileIO.h"
#include "platform/MainThread.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

namespace tavren {
namespace {

constexpr Logger logger("ExportDebug");

// Frames made ahead of the encoding thread: one lets drawing the next frame overlap
// converting this one; each more holds another canvas and gains nothing once drawing keeps up.
constexpr std::size_t framesAhead = 1;
// Converted frames waiting for the encoder. The encoder keeps its own look-ahead and this
// thread waits while the input is busy instead of dropping frames. With one, the encoder sat
// idle while the next frame was converted; with two, converting the next overlaps encoding
// this one. Every one more is a whole picture of memory that gains nothing.
constexpr int pendingFrames = 2;

std::string orUnknown(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

} // namespace

// The hand-off between the frame thread and the encoding thread.
struct VideoWriter::FrameQueue {
    std::mutex mutex;
    std::condition_variable_any changed;   // also wakes the encoding thread on a stop
    std::deque<std::optional<Frame>> made; // in index order; an empty one ends the frames
    std::exception_ptr error;              // the provider's, after the frames it made
    bool wanted = true;                    // false once the encoding thread takes no more
};

VideoWriter::VideoWriter(std::filesystem::path outputURL, QSize outputSize, int frameRate, MediaFileType fileType,
                         VideoCodecSettings videoCodec, Limits limits, std::stop_token cancellation)
    : outputURL_(std::move(outputURL)), outputSize_(outputSize), frameRate_(frameRate), fileType_(fileType),
      videoCodec_(std::move(videoCodec)), limits_(limits), cancellation_(std::move(cancellation))
{
}

VideoWriter::~VideoWriter()
{
    if (!isFinished_) {
        abandon();
    }
    joinFrameThread();
}

void VideoWriter::setup()
{
    std::error_code error;
    if (std::filesystem::exists(outputURL_, error)) {
        std::filesystem::remove(outputURL_, error);
        if (error) {
            throw FileError("Couldn't remove \"" + outputURL_.string() + "\": " + error.message());
        }
    }
    assetWriter_ = makeAssetWriter(outputURL_, fileType_);

    const CompressionProperties compression = videoCodec_.compressionProperties();
    VideoSettings settings;
    settings.codec = videoCodec_.codec;
    settings.width = outputSize_.width();
    settings.height = outputSize_.height();
    settings.averageBitRate = compression.averageBitRate.value_or(0);
    settings.expectedFrameRate = compression.expectedSourceFrameRate.value_or(frameRate_);
    settings.maxKeyFrameInterval = compression.maxKeyFrameInterval.value_or(0);
    settings.allowFrameReordering = compression.allowFrameReordering.value_or(true);
    settings.profileLevel = compression.profileLevel;
    settings.maxPendingFrames = pendingFrames;
    // An input the writer refuses stays unattached; the frame loop reports it.
    if (assetWriter_->canAddInput(settings)) {
        videoInput_ = assetWriter_->addInput(settings);
    }
}

void VideoWriter::start()
{
    if (!assetWriter_) {
        throw ExportError::failedToCreateAssetWriter("Asset writer not initialized");
    }
    throwIfCancelled();
    if (!assetWriter_->startWriting()) {
        throw ExportError::failedToCreateAssetWriter(orUnknown(assetWriter_->error(), "Unknown error"));
    }
    assetWriter_->startSession(MediaTime::zero());
    isStarted_ = true;
    logger.info("VideoWriter: Started writing");
}

void VideoWriter::writeAllFrames(std::int64_t totalFrames, FrameProvider frameProvider,
                                 ProgressCallback progressCallback)
{
    if (!isStarted_) {
        throw ExportError::encodingFailed("Writer not started");
    }
    if (!assetWriter_ || !videoInput_) {
        throw ExportError::encodingFailed("Video input not configured");
    }
    throwIfCancelled();

    joinFrameThread();
    // The frame thread keeps its own references: it may outlive the loop after a time-out.
    auto queue = std::make_shared<FrameQueue>();
    frameThread_ = std::thread([queue, provider = std::move(frameProvider), totalFrames] {
        pthread_setname_np(pthread_self(), frameThreadName);
        for (std::int64_t index = 0; index < totalFrames; ++index) {
            {
                std::unique_lock lock(queue->mutex);
                queue->changed.wait(lock, [&] { return !queue->wanted || queue->made.size() < framesAhead; });
                if (!queue->wanted) {
                    return;
                }
            }
            std::optional<Frame> frame;
            try {
                frame = provider(index);
            } catch (...) {
                std::lock_guard lock(queue->mutex);
                queue->error = std::current_exception();
                queue->changed.notify_all();
                return;
            }
            const bool last = !frame;
            std::lock_guard lock(queue->mutex);
            queue->made.push_back(std::move(frame));
            queue->changed.notify_all();
            if (last) {
                return;
            }
        }
    });

    std::exception_ptr failure;
    std::thread encoding([&] {
        pthread_setname_np(pthread_self(), encodingThreadName);
        try {
            runFrameLoop(totalFrames, *queue, progressCallback);
        } catch (...) {
            failure = std::current_exception();
        }
        assetWriter_->markAsFinished(*videoInput_);
    });
    encoding.join();
    {
        std::lock_guard lock(queue->mutex);
        queue->wanted = false;
        queue->changed.notify_all();
    }

    throwIfCancelled();
    if (failure) {
        std::rethrow_exception(failure);
    }
    joinFrameThread();
}

std::filesystem::path VideoWriter::finish()
{
    if (!isStarted_) {
        throw ExportError::encodingFailed("Writer not started");
    }
    throwIfCancelled();
    if (!assetWriter_ || !videoInput_) {
        throw ExportError::encodingFailed("Asset writer not available");
    }
    assetWriter_->markAsFinished(*videoInput_);
    if (!assetWriter_->finishWriting()) {
        throw ExportError::encodingFailed(orUnknown(assetWriter_->error(), "Unknown"));
    }
    isFinished_ = true;
    return outputURL_;
}

void VideoWriter::abandon()
{
    if (assetWriter_ && assetWriter_->status() == AssetWriter::Status::writing) {
        assetWriter_->cancelWriting();
    }
    assetWriter_.reset();
    videoInput_.reset();
    isStarted_ = false;
}

void VideoWriter::runFrameLoop(std::int64_t totalFrames, FrameQueue& queue, const ProgressCallback& progress)
{
    for (std::int64_t index = 0; index < totalFrames; ++index) {
        if (isCancelled()) {
            return;
        }
        const std::optional<Frame> frame = nextFrame(queue);
        if (!frame) {
            return;
        }
        if (!waitUntilReady()) {
            return;
        }
        appendFrame(index, *frame);
        if (progress) {
            postToMain([progress, written = index + 1] { progress(written); });
        }
    }
}

std::optional<VideoWriter::Frame> VideoWriter::nextFrame(FrameQueue& queue)
{
    std::unique_lock lock(queue.mutex);
    queue.changed.wait_for(lock, cancellation_, limits_.frameTimeout,
                           [&] { return !queue.made.empty() || queue.error; });
    if (!queue.made.empty()) {
        std::optional<Frame> frame = std::move(queue.made.front());
        queue.made.pop_front();
        queue.changed.notify_all();
        return frame;
    }
    if (queue.error) {
        std::rethrow_exception(queue.error);
    }
    if (isCancelled()) {
        return std::nullopt;
    }
    throw ExportError::encodingFailed("Frame generation timeout");
}

bool VideoWriter::waitUntilReady()
{
    for (int poll = 0;; ++poll) {
        if (isCancelled()) {
            return false;
        }
        // A failed writer is never ready again: say so at once instead of polling it out.
        if (assetWriter_->status() == AssetWriter::Status::failed) {
            throw ExportError::encodingFailed(orUnknown(assetWriter_->error(), "Unknown"));
        }
        if (assetWriter_->isReadyForMoreMediaData(*videoInput_)) {
            return true;
        }
        if (poll >= limits_.readinessPolls) {
            throw ExportError::encodingFailed("Encoder timeout");
        }
        std::this_thread::sleep_for(limits_.readinessPollInterval);
    }
}

void VideoWriter::appendFrame(std::int64_t index, const Frame& frame)
{
    QImage image = frame.image;
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (image.isNull()) {
        throw ExportError::failedToWriteFrame(index);
    }
    if (!assetWriter_->appendVideoFrame(*videoInput_, image, frame.presentationTime)) {
        throw ExportError::encodingFailed("Append failed: " + orUnknown(assetWriter_->error(), "Unknown"));
    }
}

void VideoWriter::throwIfCancelled()
{
    if (isCancelled()) {
        abandon();
        throw ExportError::cancelled();
    }
}

void VideoWriter::joinFrameThread()
{
    if (frameThread_.joinable()) {
        frameThread_.join();
    }
}

} // namespace tavren
