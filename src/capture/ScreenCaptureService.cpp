/*
 * Feeds a screen stream's samples into a movie writer and finishes the file at the stop. A start
 * claims the session, then builds the filter, the writer and the stream in that order. Frames are
 * only remembered until beginSynchronizedRecording sets the time zero; from then on video and
 * audio are appended at times relative to it. The stop ends the stream first and then finalises on
 * the capture queue, behind the samples already waiting there. A failure on the way goes through
 * reportInterruption, which tells the handler once per capture.
 */
#include "capture/ScreenCaptureService.h"

#include "capture/CaptureTeardown.h"
#include "capture/RecordingQuality.h"
#include "models/AppState.h"
#include "platform/Logger.h"
#include "platform/MainThread.h"

#include <algorithm>
#include <thread>

namespace tavren {

namespace {

constexpr Logger logger("ScreenCaptureService");

// The trailing frame at stop waits at most 50 x 10 ms for the video input.
constexpr int trailingFrameChecks = 50;
constexpr auto trailingFramePause = std::chrono::milliseconds(10);

// Signed: a time before the reference comes out negative.
OutputTime outputTime(HostTime presentation, HostTime reference)
{
    return OutputTime(static_cast<std::int64_t>(presentation - reference));
}

} // namespace

ScreenCaptureService::ScreenCaptureService(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
}

ScreenCaptureService::~ScreenCaptureService()
{
    tearDownCapture([this] { stopAndRelease(stream_); }, captureQueue_, writer_.get());
}

void ScreenCaptureService::setCapturing(bool capturing)
{
    // exchange hands back the old value, so setting the same value again sends no signal. The flag
    // itself changes at once on the calling thread; only the signal goes through the main thread.
    if (isCapturing_.exchange(capturing) == capturing) {
        return;
    }
    postToMain([this, alive = std::weak_ptr<int>(alive_), capturing] {
        if (!alive.expired()) {
            emit isCapturingChanged(capturing);
        }
    });
}

std::vector<ShareableDisplay> ScreenCaptureService::availableDisplays()
{
    return dependencies_.backend->shareableContent().displays;
}

std::vector<ShareableWindow> ScreenCaptureService::availableWindows()
{
    std::vector<ShareableWindow> windows;
    for (auto& window : dependencies_.backend->shareableContent().windows) {
        // Compared as optionals: a window of no application is ours only if we are none.
        if (window.isOnScreen && window.application != dependencies_.ownApplication) {
            windows.push_back(std::move(window));
        }
    }
    return windows;
}

void ScreenCaptureService::startCapture(const CaptureConfiguration& configuration,
                                        const std::filesystem::path& outputURL, std::function<void()> readyNotice)
{
    logger.info("startCapture called");
    // Test and claim are one atomic step, so of two simultaneous starts one is refused. The throw
    // sits outside the try block, because the handler there would release the claim that the other
    // start holds.
    if (sessionClaimed_.exchange(true)) {
        throw CaptureError(CaptureError::Case::alreadyCapturing);
    }
    try {
        // State of the previous capture is cleared before the new stream exists, so no new sample
        // can meet an old time zero, frame or count.
        outputURL_ = outputURL;
        frameCount_ = 0;
        framesDroppedBusy_ = 0;
        startTime_.reset();
        lastPixelBuffer_.reset();
        lastVideoTime_ = OutputTime(0);
        didReportInterruption_ = false;
        isReady_ = false;
        firstFrameTime_ = 0;
        onReadyCallback_ = std::move(readyNotice);

        const ShareableContent content = dependencies_.backend->shareableContent();
        // The stored text, not the state's property: only exactly "none" turns audio off.
        const std::optional<std::string> audioMode = dependencies_.preferences->string(AppState::systemAudioModeKey);
        // A missing entry reads as "all", so audio is recorded by default.
        const bool capturesAudio = audioMode.value_or("all") != "none";

        ContentFilter filter;
        std::optional<ShareableDisplay> display;
        // A window takes precedence when both IDs are set; with neither, the start is refused.
        if (configuration.windowID) {
            const bool found = std::any_of(content.windows.begin(), content.windows.end(), [&](const auto& w) {
                return w.windowID == *configuration.windowID && w.isOnScreen;
            });
            if (!found) {
                throw CaptureError(CaptureError::Case::windowNotFound);
            }
            filter.windowID = configuration.windowID;
        } else if (configuration.displayID) {
            auto match = std::find_if(content.displays.begin(), content.displays.end(),
                                      [&](const auto& d) { return d.displayID == *configuration.displayID; });
            if (match == content.displays.end()) {
                throw CaptureError(CaptureError::Case::displayNotFound);
            }
            display = *match;
            filter.displayID = configuration.displayID;
            if (dependencies_.ownApplication) {
                filter.excludedApplications.push_back(*dependencies_.ownApplication);
            }
        } else {
            throw CaptureError(CaptureError::Case::invalidConfiguration);
        }

        ScreenStreamConfiguration stream;
        stream.width = configuration.width;
        stream.height = configuration.height;
        stream.frameRate = configuration.frameRate;
        stream.showsCursor = configuration.showsCursor;
        stream.queueDepth = 5;
        stream.scalesToFit = configuration.windowID.has_value();
        // With a window source `display` stays empty, so a crop area given along with it is
        // ignored.
        if (configuration.cropRect && display) {
            // Bottom-left area to the display's top-left coordinates (one point per pixel on X).
            const SourceRect& area = *configuration.cropRect;
            // On a display 1080 high, an area with y = 100 and height 300 starts at 1080 - 100 -
            // 300 = 680 from the top.
            stream.sourceRect = SourceRect{area.x, display->frame.height - area.y - area.height, area.width,
                                           area.height};
        }
        stream.capturesAudio = capturesAudio;
        stream.sampleRate = 48000;
        stream.channelCount = 2;

        // The writer comes before the stream, so the first sample already finds it. If this
        // throws, writer_ is still empty and there is no stream to stop.
        setUpWriter(outputURL, stream.width, stream.height, stream.frameRate, capturesAudio);

        const std::weak_ptr<int> alive = alive_;
        ScreenStreamOutputs outputs;
        outputs.onScreen = [this, alive](VideoSample sample) {
            if (!alive.expired()) {
                handleVideoSample(sample);
            }
        };
        if (capturesAudio) {
            outputs.onAudio = [this, alive](AudioSample sample) {
                if (!alive.expired()) {
                    handleAudioSample(sample);
                }
            };
        }
        outputs.didStop = [this, alive](std::exception_ptr error) {
            // Once finalisation or a failed start has taken the writer away, a late stop notice no
            // longer counts as an interruption.
            if (!alive.expired() && writer_) {
                reportInterruption(error);
            }
        };
        // From here a failure leaves a running writer behind, so it needs its own clean-up before
        // the outer handler gives up the claim.
        try {
            stream_ = dependencies_.backend->makeStream(filter, stream, std::move(outputs), captureQueue_);
            stream_->start();
        } catch (...) {
            cleanUpFailedStart();
            throw;
        }
        setCapturing(true);
    } catch (...) {
        sessionClaimed_ = false;
        throw;
    }
}

void ScreenCaptureService::cleanUpFailedStart()
{
    // A capture that never started has no movie to keep, so writing is cancelled, not finished.
    if (writer_) {
        writer_->cancelWriting();
    }
    writer_.reset();
    stopAndRelease(stream_);
}

void ScreenCaptureService::setUpWriter(const std::filesystem::path& url, int width, int height, int frameRate,
                                       bool capturesAudio)
{
    std::unique_ptr<CaptureWriter> writer = makeRecordingWriter(dependencies_.makeWriter, url);
    const RecordingQuality quality = recordingQualityFromStored(dependencies_.preferences->string(recordingQualityKey));
    if (!writer->addVideoInput(recordingVideoSettings(quality, width, height, frameRate))) {
        throw CaptureError(CaptureError::Case::assetWriterFailed);
    }
    hasVideoInput_ = true;
    // A refused video input ends the start, but a refused audio input only clears this flag: the
    // movie is then recorded without sound.
    hasAudioInput_ = capturesAudio && writer->addAudioInput(CaptureAudioSettings{48000, 2, 320000});
    if (!writer->startWriting()) {
        logger.info("Failed to start writing: " + describeError(writer->error()));
        throw CaptureError(CaptureError::Case::assetWriterFailed);
    }
    // Handed over only once writing has begun, so a writer that failed during set-up never reaches
    // the sample handlers.
    writer_ = std::move(writer);
}

void ScreenCaptureService::handleVideoSample(const VideoSample& sample)
{
    if (!writer_) {
        return;
    }
    switch (writer_->status()) {
    case WriterStatus::writing:
        break;
    case WriterStatus::failed:
        reportWriterFailure();
        return;
    default:
        return;
    }
    if (!sample.image) {
        return;
    }
    // Kept even when the frame is not appended: the latest image opens the movie at the
    // synchronised start and fills its end at the stop.
    lastPixelBuffer_ = sample.image;
    if (!isReady_) {
        isReady_ = true;
        firstFrameTime_ = sample.presentationTime;
        postToMain([alive = std::weak_ptr<int>(alive_), notice = onReadyCallback_] {
            if (!alive.expired() && notice) {
                notice();
            }
        });
    }
    // Before the time zero is known a frame has no place in the file.
    if (!startTime_) {
        return;
    }
    // Nothing has been appended yet, because no frame had arrived at the start or the writer was
    // busy. This frame goes to time zero whatever its own time, so the movie opens with a picture.
    if (frameCount_ == 0) {
        appendVideoFrame(sample.image, OutputTime(0));
        return;
    }
    const OutputTime time = outputTime(sample.presentationTime, *startTime_);
    // Video times must strictly increase. A frame taken before the reference has a negative time
    // and is dropped here, as is one that repeats the last time.
    if (time > lastVideoTime_) {
        appendVideoFrame(sample.image, time);
    }
}

void ScreenCaptureService::appendVideoFrame(const CapturedImageRef& image, OutputTime time)
{
    if (!writer_ || !hasVideoInput_) {
        return;
    }
    // A busy writer costs the frame; waiting would hold up the whole serial queue. frameCount_
    // stays as it was, so if this was the opening frame the next one is tried at time zero again.
    if (!writer_->isVideoReadyForMoreMediaData()) {
        ++framesDroppedBusy_;
        return;
    }
    // Count and last time move only after a successful append, so they describe what is in the
    // file.
    if (writer_->appendVideo(image, time)) {
        ++frameCount_;
        lastVideoTime_ = time;
    } else if (writer_->status() == WriterStatus::failed) {
        reportWriterFailure();
    }
}

void ScreenCaptureService::handleAudioSample(const AudioSample& sample)
{
    if (!hasAudioInput_ || !writer_ || !startTime_ || writer_->status() != WriterStatus::writing) {
        return;
    }
    // A buffer that begins before the time zero is dropped whole, not trimmed.
    if (sample.presentationTime < *startTime_) {
        return;
    }
    const OutputTime time = outputTime(sample.presentationTime, *startTime_);
    if (!writer_->isAudioReadyForMoreMediaData()) {
        return;
    }
    if (!writer_->appendAudio(sample, time) && writer_->status() == WriterStatus::failed) {
        reportWriterFailure();
    }
}

void ScreenCaptureService::reportWriterFailure()
{
    std::exception_ptr error = writer_ ? writer_->error() : nullptr;
    reportInterruption(error ? error : std::make_exception_ptr(CaptureError(CaptureError::Case::assetWriterFailed)));
}

void ScreenCaptureService::reportInterruption(std::exception_ptr error)
{
    // A failed writer is noticed again with each further frame; without this flag the handler
    // would be called for each of them. The next start clears it.
    if (didReportInterruption_) {
        return;
    }
    didReportInterruption_ = true;
    postToMain([alive = std::weak_ptr<int>(alive_), handler = onInterrupted_, error] {
        if (!alive.expired() && handler) {
            handler(error);
        }
    });
}

void ScreenCaptureService::beginSynchronizedRecording(HostTime reference)
{
    // Queued behind the samples already waiting, so the time zero never changes while one is being
    // handled.
    captureQueue_.post([this, reference] {
        if (!writer_ || writer_->status() != WriterStatus::writing) {
            return;
        }
        startTime_ = reference;
        writer_->startSession(OutputTime(0));
        // The frame on hand becomes the picture at time zero, without waiting for the next one.
        if (lastPixelBuffer_) {
            appendVideoFrame(lastPixelBuffer_, OutputTime(0));
        }
    });
}

std::optional<std::filesystem::path> ScreenCaptureService::stopCapture()
{
    if (!isCapturing_) {
        logger.warning("Not capturing, returning nil");
        return std::nullopt;
    }
    // Read before the stream is stopped, so the time that stopping takes does not lengthen the
    // movie.
    const HostTime stopTime = dependencies_.clock();
    if (stream_) {
        // An error here is only logged, since what was recorded so far can still be finalised.
        if (std::exception_ptr error = stream_->stop()) {
            logger.info("Stream was already stopped: " + describeError(error));
        }
        stream_.reset();
    }
    std::optional<std::filesystem::path> result;
    captureQueue_.postAndWait([&] { result = finalizeWriter(stopTime); });
    logger.info("Finalized, URL: " + (result ? result->string() : std::string("nil"))
             + ", frames: " + std::to_string(frameCount_));
    if (framesDroppedBusy_ > 0) {
        logger.warning(std::to_string(framesDroppedBusy_)
                 + " frames dropped while the writer was busy");
    }
    setCapturing(false);
    // Released last: an earlier release would let a new start reset the state while this file is
    // still being finished.
    sessionClaimed_ = false;
    return result;
}

std::optional<std::filesystem::path> ScreenCaptureService::finalizeWriter(HostTime stopTime)
{
    if (!writer_ || !outputURL_) {
        return std::nullopt;
    }
    // Taking the writer out of the member makes samples that arrive later return at their first
    // check.
    std::unique_ptr<CaptureWriter> writer = std::move(writer_);
    CapturedImageRef lastImage = std::move(lastPixelBuffer_);
    lastPixelBuffer_.reset();

    // Without a time zero or a single appended frame there is no movie to finish, so the writing
    // is cancelled.
    if (writer->status() != WriterStatus::writing || !startTime_ || frameCount_ < 1) {
        cancelIfWriting(writer.get());
        return std::nullopt;
    }
    const OutputTime end = outputTime(stopTime, *startTime_);
    // With the last frame at 8 s and the stop at 10 s the file ends at 10 s, and the last image is
    // repeated there. With a last frame at 10.02 s it ends at 10.02 s and nothing is repeated.
    const OutputTime final = lastVideoTime_ >= end ? lastVideoTime_ : end;
    if (final > lastVideoTime_ && lastImage && hasVideoInput_) {
        bool ready = false;
        for (int check = 0; check < trailingFrameChecks; ++check) {
            if ((ready = writer->isVideoReadyForMoreMediaData())) {
                break;
            }
            std::this_thread::sleep_for(trailingFramePause);
        }
        // If the input never became ready, the movie still ends at `final`, only without the
        // repeated image.
        if (ready) {
            writer->appendVideo(lastImage, final);
        }
    }
    writer->endSession(final);
    writer->markVideoFinished();
    if (hasAudioInput_) {
        writer->markAudioFinished();
    }
    writer->finishWriting();
    if (writer->status() == WriterStatus::completed) {
        return outputURL_;
    }
    logger.info("AssetWriter failed: " + describeError(writer->error()));
    return std::nullopt;
}

} // namespace tavren
