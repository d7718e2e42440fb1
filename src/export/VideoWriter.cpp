#include "export/VideoWriter.h"

#include "export/ExportError.h"
#include "platform/Logger.h"
#include "platform/FileIO.h"
#include "platform/MainThread.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

namespace tavren {
namespace {

constexpr Logger logger("ExportDebug");

std::string orUnknown(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

} // namespace

// The hand-off between the encoding thread and one frame task: written by the task before
// it signals, read by the encoding thread after the wait.
struct VideoWriter::FrameTask {
    std::mutex mutex;
    std::condition_variable_any signalled; // also wakes when a stop is requested
    bool done = false;
    std::optional<Frame> result;
    std::exception_ptr error;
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
    joinFrameTask();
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

    // Frame tasks keep their own reference: one may outlive the loop after a time-out.
    const auto provider = std::make_shared<const FrameProvider>(std::move(frameProvider));
    std::exception_ptr failure;
    std::thread encoding([&] {
        pthread_setname_np(pthread_self(), encodingThreadName);
        try {
            runFrameLoop(totalFrames, provider, progressCallback);
        } catch (...) {
            failure = std::current_exception();
        }
        assetWriter_->markAsFinished(*videoInput_);
    });
    encoding.join();

    throwIfCancelled();
    if (failure) {
        std::rethrow_exception(failure);
    }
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

void VideoWriter::runFrameLoop(std::int64_t totalFrames, const std::shared_ptr<const FrameProvider>& provider,
                               const ProgressCallback& progress)
{
    for (std::int64_t index = 0; index < totalFrames; ++index) {
        if (isCancelled()) {
            return;
        }
        joinFrameTask();
        auto task = std::make_shared<FrameTask>();
        frameThread_ = std::thread([task, provider, index] {
            std::optional<Frame> result;
            std::exception_ptr error;
            try {
                result = (*provider)(index);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(task->mutex);
            task->result = std::move(result);
            task->error = error;
            task->done = true;
            task->signalled.notify_all();
        });

        std::optional<Frame> frame;
        {
            std::unique_lock lock(task->mutex);
            task->signalled.wait_for(lock, cancellation_, limits_.frameTimeout, [&] { return task->done; });
            if (!task->done) {
                if (isCancelled()) {
                    return;
                }
                throw ExportError::encodingFailed("Frame generation timeout");
            }
            if (task->error) {
                std::rethrow_exception(task->error);
            }
            frame = std::move(task->result);
        }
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

void VideoWriter::joinFrameTask()
{
    if (frameThread_.joinable()) {
        frameThread_.join();
    }
}

} // namespace tavren
