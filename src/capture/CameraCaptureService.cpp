/*
 * Runs a camera stream and passes each image first to the preview layer, then to the movie writer
 * if a capture is on. Starting and stopping come from outside the capture queue, so changes to the
 * recording state are run on that queue, between frames. A capture passes through two gates: the
 * first frame only reports readiness, and frames are written only once a reference time has been
 * given. Callbacks posted to the main thread hold a weak reference to alive_ and do nothing once
 * the service is gone.
 */
#include "capture/CameraCaptureService.h"

#include "capture/CaptureError.h"
#include "capture/CaptureTeardown.h"
#include "capture/RecordingQuality.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"
#include "platform/MainThread.h"

namespace tavren {

namespace {

constexpr Logger logger("CameraCaptureService");

// Also the longest key frame distance in frames, so at full rate a key frame comes at least once a
// second.
constexpr int expectedFrameRate = 30;

} // namespace

void CameraPreviewLayer::setFrameSink(std::function<void(const CapturedImageRef&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

CapturedImageRef CameraPreviewLayer::latestFrame() const
{
    std::lock_guard lock(mutex_);
    return latest_;
}

std::int64_t CameraPreviewLayer::frameCount() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

void CameraPreviewLayer::present(const CapturedImageRef& image)
{
    std::function<void(const CapturedImageRef&)> sink;
    {
        std::lock_guard lock(mutex_);
        latest_ = image;
        ++frames_;
        sink = sink_;
    }
    // Called on a copy with the mutex released, so a sink may call back into this layer without
    // deadlock. A sink replaced at this moment can still receive this image.
    if (sink) {
        sink(image);
    }
}

CameraCaptureService::CameraCaptureService(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
}

CameraCaptureService::~CameraCaptureService()
{
    // The body runs before any member is destroyed, so frames still queued find the queue, the
    // writer and alive_ intact.
    tearDownCapture([this] { stopAndRelease(stream_); }, captureQueue_, writer_.get());
}

std::vector<CameraDevice> CameraCaptureService::availableCameras()
{
    return dependencies_.backend->devices();
}

bool CameraCaptureService::isBuiltInCamera() const
{
    return videoInput_ && videoInput_->deviceType == CameraDeviceType::builtInWideAngle;
}

std::optional<CameraFrameSize> CameraCaptureService::deliveredSize() const
{
    return stream_ ? std::optional<CameraFrameSize>(stream_->frameSize()) : std::nullopt;
}

void CameraCaptureService::setCapturing(bool capturing)
{
    // The exchange reads and sets in one step, so setting the same value again emits no signal.
    // The signal is posted because stopCapture changes the flag on the capture queue.
    if (isCapturing_.exchange(capturing) == capturing) {
        return;
    }
    postToMain([this, alive = std::weak_ptr<int>(alive_), capturing] {
        if (!alive.expired()) {
            emit isCapturingChanged(capturing);
        }
    });
}

void CameraCaptureService::startPreview(const std::optional<std::string>& uniqueID, CameraResolution resolution)
{
    logger.info("startPreview called");
    // The old stream goes first, so if a later step throws, no preview is left running.
    stopPreview();
    CameraBackend& backend = *dependencies_.backend;
    // An ID the backend has no device for falls back to the default camera, as does no ID at all.
    std::optional<CameraDevice> device = uniqueID ? backend.device(*uniqueID) : std::nullopt;
    if (!device) {
        device = backend.defaultDevice();
    }
    if (!device) {
        throw CameraError(CameraError::Case::noCamera);
    }
    const std::optional<CameraFrameSize> size =
        negotiateFrameSize(backend.supportedSizes(*device), resolution, currentResolution_);
    if (!size) {
        throw CameraError(CameraError::Case::inputCreationFailed);
    }
    const bool builtIn = device->deviceType == CameraDeviceType::builtInWideAngle;
    // The frame handler holds its own reference to this layer, so it can present frames before
    // previewLayer_ is set and after stopPreview has reset it.
    auto preview = std::make_shared<CameraPreviewLayer>(builtIn);
    const std::weak_ptr<int> alive = alive_;
    CameraStreamOutputs outputs;
    outputs.onFrame = [this, alive, preview](VideoSample sample) {
        if (!alive.expired()) {
            handleFrame(sample, preview);
        }
    };
    outputs.didFail = [this, alive](std::exception_ptr error) {
        if (!alive.expired()) {
            logger.info("Camera failed: " + describeError(error));
            handleDeviceFailure();
        }
    };
    std::unique_ptr<CameraStream> stream;
    try {
        stream = backend.openStream(*device, *size, std::move(outputs), captureQueue_);
        stream->start();
    } catch (const CameraDeviceError& error) {
        logger.info(std::string("Camera could not be opened: ") + error.what());
        throw CameraError(CameraError::Case::inputCreationFailed);
    }
    // Members are set only after the stream has started; a failure above leaves them all empty.
    videoInput_ = std::move(device);
    previewLayer_ = std::move(preview);
    stream_ = std::move(stream);
    logger.info("Preview started");
}

void CameraCaptureService::stopPreview()
{
    stopAndRelease(stream_);
    videoInput_.reset();
    previewLayer_.reset();
    logger.info("Preview stopped");
}

void CameraCaptureService::startCapture(const std::filesystem::path& outputURL,
                                        const std::optional<std::string>& uniqueID, CameraResolution resolution,
                                        std::function<void()> readyNotice)
{
    logger.info("startCapture called");
    logger.info("Output URL: " + outputURL.string());
    if (isCapturing_) {
        throw CameraError(CameraError::Case::alreadyCapturing);
    }
    // Nothing writes while isCapturing is false, so the queue leaves these alone.
    captureQueue_.postAndWait([&] {
        outputURL_ = outputURL;
        referenceHostTime_ = 0;
        frameCount_ = 0;
        startTime_.reset();
        isReady_ = false;
        firstFrameTime_ = 0;
        isRecordingStarted_ = false;
        onReadyCallback_ = std::move(readyNotice);
    });
    if (!stream_) {
        startPreview(uniqueID, resolution);
    }
    if (!stream_) {
        throw CameraError(CameraError::Case::sessionCreationFailed);
    }
    // Sized by what the camera delivers, never by a preset it refused.
    setUpWriter(outputURL, stream_->frameSize());
    // Comes last because handleSampleBuffer tests this flag first: until it is set, frames reach
    // only the preview. If anything above throws, the service is still not capturing.
    setCapturing(true);
    logger.info("Camera capture started, waiting for first frame...");
}

// Builds and starts the writer in a local variable, so a failed start never reaches writer_.
// Quality is read from the preferences here, so a changed setting applies from the next capture.
void CameraCaptureService::setUpWriter(const std::filesystem::path& url, CameraFrameSize size)
{
    std::unique_ptr<CaptureWriter> writer = makeRecordingWriter(dependencies_.makeWriter, url);
    const RecordingQuality quality = recordingQualityFromStored(dependencies_.preferences->string(recordingQualityKey));
    CaptureVideoSettings video = recordingVideoSettings(quality, size.width, size.height, expectedFrameRate);
    // Flips the movie horizontally, so a built-in camera's recording matches its mirrored preview.
    if (isBuiltInCamera()) {
        video.transform = AffineTransform::scale(-1, 1);
    }
    const bool added = writer->addVideoInput(video);
    if (!added || !writer->startWriting()) {
        logger.info("Writer did not start: " + describeError(writer->error()));
        // A writer that cannot start leaves nothing at the path for the project to trip over.
        writer->cancelWriting();
        std::error_code ignored;
        std::filesystem::remove(url, ignored);
        throw CameraError(CameraError::Case::assetWriterSetupFailed);
    }
    // Handed over on the queue, where handleSampleBuffer reads both members; this also replaces
    // the writer of an earlier capture.
    captureQueue_.postAndWait([&] {
        writer_ = std::move(writer);
        isWriting_ = true;
    });
    logger.info("AssetWriter started");
}

void CameraCaptureService::handleFrame(const VideoSample& sample, const std::shared_ptr<CameraPreviewLayer>& preview)
{
    if (sample.image) {
        preview->present(sample.image);
    }
    handleSampleBuffer(sample);
}

// Runs on the capture queue for every frame, recording or not, so the first test is the normal way
// out while only a preview runs. A frame without an image counts neither as the first frame nor as
// a written one.
void CameraCaptureService::handleSampleBuffer(const VideoSample& sample)
{
    if (!isCapturing_ || !isWriting_ || !writer_ || writer_->status() != WriterStatus::writing || !sample.image) {
        return;
    }
    if (!isReady_) {
        isReady_ = true;
        firstFrameTime_ = sample.presentationTime;
        logger.info("First frame received - device is READY");
        logger.info("First frame time: " + formatNumber(hostTimeToSeconds(sample.presentationTime))
                 + " seconds");
        // The notice is copied into the task, since onReadyCallback_ belongs to the capture queue
        // and the next startCapture replaces it.
        postToMain([alive = std::weak_ptr<int>(alive_), notice = onReadyCallback_] {
            if (!alive.expired() && notice) {
                notice();
            }
        });
    }
    if (!isRecordingStarted_) {
        return;
    }
    // The session opens at 0 with the first frame after arming, even if that frame is dropped just
    // below. Time zero is the shared reference and not this frame's own time, so a camera that
    // delivers late keeps its delay in the file.
    if (!startTime_) {
        startTime_ = referenceHostTime_;
        writer_->startSession(OutputTime(0));
    }
    // Captured before the common start; a frame exactly at it is kept.
    if (sample.presentationTime < *startTime_) {
        return;
    }
    // The test above keeps this from going negative. With a reference of 1000, a frame at 990 is
    // dropped, one at 1000 gets time 0 and one at 1250 gets 250.
    const OutputTime time(static_cast<std::int64_t>(sample.presentationTime - *startTime_));
    // A frame the writer has no room for is dropped, so the capture queue never waits on it. Only
    // appended frames count, and finishWriting needs at least one to keep the movie.
    if (writer_->isVideoReadyForMoreMediaData() && writer_->appendVideo(sample.image, time)) {
        ++frameCount_;
    }
}

void CameraCaptureService::handleDeviceFailure()
{
    postToMain([this, alive = std::weak_ptr<int>(alive_)] {
        // Tested when the task runs on the main thread: a failure during a mere preview, or one
        // whose capture has stopped meanwhile, goes unreported. The capture itself is not ended
        // here.
        if (!alive.expired() && isCapturing_ && onDeviceFailed_) {
            onDeviceFailed_();
        }
    });
}

void CameraCaptureService::beginSynchronizedRecording(HostTime reference)
{
    logger.info("beginSynchronizedRecording called with reference: " + std::to_string(reference));
    // Both values are set in one task, so no frame can see the recording armed with the old
    // reference.
    captureQueue_.post([this, reference] {
        referenceHostTime_ = reference;
        isRecordingStarted_ = true;
    });
}

std::optional<std::filesystem::path> CameraCaptureService::stopCapture()
{
    logger.info("stopCapture called");
    if (!isCapturing_) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> result;
    // Frames queued before this task are still written; those after it find isCapturing_ false and
    // go only to the preview. Waiting lets the task fill the local result.
    captureQueue_.postAndWait([&] {
        setCapturing(false);
        isWriting_ = false;
        logger.info("Total frames captured: " + std::to_string(frameCount_));
        result = finishWriting();
    });
    return result;
}

std::optional<std::filesystem::path> CameraCaptureService::finishWriting()
{
    // With no frame appended, the writer is cancelled and no path is returned.
    return finishSingleTrackWriting(writer_.get(), outputURL_, frameCount_ > 0, &CaptureWriter::markVideoFinished,
                                    "[CameraCaptureService] ");
}

} // namespace tavren
