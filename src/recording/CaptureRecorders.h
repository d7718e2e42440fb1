#pragma once
// What the recording manager asks of the three recorders, so that it can run against the
// capture services of the application or against fakes. The calls marked "blocks" are
// made off the main thread; everything else, and every notice and callback the recorders
// make, happens on the main thread.

#include "capture/CameraResolution.h"
#include "capture/ScreenCaptureService.h"
#include "platform/HostClock.h"
#include "platform/PreferencesStore.h"
#include "platform/audio/AudioInput.h"
#include "platform/camera/CameraDevice.h"
#include "platform/screen/ShareableContent.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

class CameraPreviewLayer;

using CaptureConfiguration = ScreenCaptureService::CaptureConfiguration;
using ReadyNotice = std::function<void()>;

// What every recorder does once started: it becomes ready with its first sample, writes
// from the common reference on, and finishes its file at the stop.
class SynchronizedRecorder {
public:
    virtual ~SynchronizedRecorder() = default;
    virtual void beginSynchronizedRecording(HostTime reference) = 0;
    // Blocks; the finished file or nothing.
    virtual std::optional<std::filesystem::path> stopCapture() = 0;
    virtual bool isCapturing() const = 0;
    virtual bool isReady() const = 0;
};

class ScreenRecorder : public SynchronizedRecorder {
public:
    // Block; throw when the screen cannot be listed.
    virtual std::vector<ShareableDisplay> availableDisplays() = 0;
    virtual std::vector<ShareableWindow> availableWindows() = 0;
    // Blocks; throws CaptureError or the writer's or stream's error.
    virtual void startCapture(const CaptureConfiguration& configuration, const std::filesystem::path& url,
                              ReadyNotice readyNotice) = 0;
    virtual HostTime firstFrameTime() const = 0;
    virtual void setOnInterrupted(std::function<void(std::exception_ptr)> handler) = 0;
};

class MicrophoneRecorder : public SynchronizedRecorder {
public:
    virtual std::vector<AudioInputDevice> availableMicrophones() = 0;
    // The input recorded when no microphone is chosen; none when there is no input.
    virtual std::optional<AudioInputDevice> defaultMicrophone() = 0;
    virtual void startMonitoring(const std::optional<std::string>& uniqueID) = 0;
    virtual void stopMonitoring() = 0;
    virtual bool isMonitoring() const = 0;
    virtual float audioLevel() const = 0;
    virtual void startCapture(const std::filesystem::path& url, const std::optional<std::string>& uniqueID,
                              ReadyNotice readyNotice) = 0;
    virtual HostTime firstBufferHostTime() const = 0;
    virtual void setOnDeviceFailed(std::function<void()> handler) = 0;
};

class CameraRecorder : public SynchronizedRecorder {
public:
    virtual std::vector<CameraDevice> availableCameras() = 0;
    // The built-in camera, else the system's default camera; none without cameras.
    virtual std::optional<CameraDevice> defaultCamera() = 0;
    // Throws CameraError.
    virtual void startPreview(const std::optional<std::string>& uniqueID, CameraResolution resolution) = 0;
    // Stops the camera's stream and drops the preview layer; a capture running on the same
    // stream ends with it, so never call it while recording.
    virtual void stopPreview() = 0;
    // What the running preview shows; null without one.
    virtual std::shared_ptr<CameraPreviewLayer> previewLayer() const = 0;
    virtual void startCapture(const std::filesystem::path& url, const std::optional<std::string>& uniqueID,
                              CameraResolution resolution, ReadyNotice readyNotice) = 0;
    virtual HostTime firstFrameTime() const = 0;
    // The camera the running preview or capture actually opened.
    virtual std::optional<CameraDevice> videoInput() const = 0;
    virtual void setOnDeviceFailed(std::function<void()> handler) = 0;
};

struct CaptureRecorders {
    std::unique_ptr<ScreenRecorder> screen;
    std::unique_ptr<MicrophoneRecorder> microphone;
    std::unique_ptr<CameraRecorder> camera;
};

// The system's capture backends, made by the application's wiring; they outlive every
// recorder made on them.
struct CaptureBackends {
    ScreenCaptureBackend& screen;
    AudioInputBackend& audio;
    CameraBackend& camera;
};

// The recorders of the application: the capture services on `backends`, writing through
// the media layer and reading "recordingQuality" and "systemAudioMode" from
// `preferences`, which must outlive them. Created on the main thread.
CaptureRecorders makeServiceRecorders(const CaptureBackends& backends, PreferencesStore& preferences);

} // namespace tavren
