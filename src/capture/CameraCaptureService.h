#pragma once
// Owns the camera: one stream that feeds the live preview and, while a recording runs,
// camera.mov on the time axis the recording session gives:
//
//   startPreview            stream running, frames go to the preview
//   startCapture            writer writing (preview started first if none runs)
//   ready notice            first frame of the capture arrived (main thread)
//   beginSynchronizedRecording(reference)   time zero of the file = reference
//   stopCapture             file finished; the preview goes on
//
// Every frame is handled on the serial capture queue, which alone touches the writer.
// Preview and start calls come from the main thread; stopCapture blocks and is called
// off it.

#include "capture/CameraError.h"
#include "capture/CameraResolution.h"
#include "capture/CaptureWriter.h"
#include "platform/HostClock.h"
#include "platform/PreferencesStore.h"
#include "platform/SerialQueue.h"
#include "platform/camera/CameraDevice.h"

#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tavren {

// What the camera bubble shows: every frame of the running stream, handed to a sink on
// the capture queue, and the latest one kept for whoever asks. Mirrored for a built-in
// camera, so users see themselves as in a mirror.
class CameraPreviewLayer {
public:
    explicit CameraPreviewLayer(bool mirrored) : mirrored_(mirrored) {}
    bool isMirrored() const { return mirrored_; }
    // Runs on the capture queue for each frame: hand the image on quickly.
    void setFrameSink(std::function<void(const CapturedImageRef&)> sink);
    CapturedImageRef latestFrame() const;
    std::int64_t frameCount() const;

    void present(const CapturedImageRef& image);

private:
    const bool mirrored_;
    mutable std::mutex mutex_;
    std::function<void(const CapturedImageRef&)> sink_;
    CapturedImageRef latest_;
    std::int64_t frames_ = 0;
};

class CameraCaptureService : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        CameraBackend* backend = nullptr;
        CaptureWriterFactory makeWriter;    // camera.mov
        PreferencesStore* preferences = nullptr; // "recordingQuality", read at every start
    };

    explicit CameraCaptureService(Dependencies dependencies, QObject* parent = nullptr);
    ~CameraCaptureService() override;

    std::vector<CameraDevice> availableCameras();

    // Throws CameraError.
    void startPreview(const std::optional<std::string>& uniqueID, CameraResolution resolution);
    void stopPreview();

    // Throws CameraError or the writer's creation error. With a preview running, its
    // camera and resolution are used whatever is passed.
    void startCapture(const std::filesystem::path& outputURL, const std::optional<std::string>& uniqueID,
                      CameraResolution resolution, std::function<void()> readyNotice);
    // Returns at once; arming happens on the capture queue, in order with the frames.
    void beginSynchronizedRecording(HostTime reference);
    // The finished movie, or nothing when nothing usable was written or no capture ran.
    std::optional<std::filesystem::path> stopCapture();

    // Told on the main thread for each failure of the camera during a capture.
    void setOnDeviceFailed(std::function<void()> handler) { onDeviceFailed_ = std::move(handler); }

    bool isCapturing() const { return isCapturing_; }
    bool isReady() const { return isReady_; }
    HostTime firstFrameTime() const { return firstFrameTime_; }
    // The camera actually opened by the running preview.
    const std::optional<CameraDevice>& videoInput() const { return videoInput_; }
    std::shared_ptr<CameraPreviewLayer> previewLayer() const { return previewLayer_; }
    CameraResolution currentResolution() const { return currentResolution_; }
    // The size the camera delivers (and camera.mov is written at); none without a preview.
    std::optional<CameraFrameSize> deliveredSize() const;

    bool isBuiltInCamera() const;

signals:
    void isCapturingChanged(bool capturing);

private:
    void setUpWriter(const std::filesystem::path& url, CameraFrameSize size);
    void handleFrame(const VideoSample& sample, const std::shared_ptr<CameraPreviewLayer>& preview);
    void handleSampleBuffer(const VideoSample& sample);
    void handleDeviceFailure();
    std::optional<std::filesystem::path> finishWriting();
    void setCapturing(bool capturing);

    Dependencies dependencies_;
    SerialQueue captureQueue_{"camera.capture.queue"};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::function<void()> onDeviceFailed_;

    std::atomic<bool> isCapturing_{false};
    std::atomic<bool> isReady_{false};
    std::atomic<HostTime> firstFrameTime_{0};
    std::optional<CameraDevice> videoInput_;
    std::shared_ptr<CameraPreviewLayer> previewLayer_;
    std::unique_ptr<CameraStream> stream_;
    CameraResolution currentResolution_ = CameraResolution::hd1080p;

    // Set by startCapture before isCapturing turns true, then only on the capture queue.
    std::unique_ptr<CaptureWriter> writer_;
    bool isWriting_ = false;
    std::optional<std::filesystem::path> outputURL_;
    std::optional<HostTime> startTime_;
    HostTime referenceHostTime_ = 0;
    std::int64_t frameCount_ = 0;
    bool isRecordingStarted_ = false;
    std::function<void()> onReadyCallback_;
};

} // namespace tavren
