/*
 * Adapts the capture services to the recorder interfaces and connects them to their backends,
 * writers and preferences. A template base holds the service by value and forwards the calls
 * common to all recorders, and each subclass adds the calls of its own kind. The default devices
 * are the exception to plain forwarding: the microphone's is worked out here with the sound
 * server's help, and the camera's comes straight from the backend. The factory at the end hands
 * the recorders to the caller, while backends and preferences stay borrowed.
 */
#include "recording/CaptureRecorders.h"

#include "capture/CameraCaptureService.h"
#include "capture/MicrophoneCaptureService.h"
#include "capture/MovieCaptureWriter.h"
#include "platform/Logger.h"
#include "platform/PreferencesStore.h"
#include "platform/audio/PulseConnection.h"

#include <QCoreApplication>

#include <algorithm>

namespace tavren {
namespace {

constexpr Logger logger("RecordingManager");

// The calls every service answers alike, forwarded to the service it holds.
template <typename Interface, typename Service>
class ServiceRecorder : public Interface {
public:
    // The type is deduced from the argument, so the inherited constructor accepts whatever
    // Dependencies the service defines. They are taken by value and moved on into the service.
    template <typename Dependencies>
    explicit ServiceRecorder(Dependencies dependencies) : service_(std::move(dependencies))
    {
    }

    void beginSynchronizedRecording(HostTime reference) override { service_.beginSynchronizedRecording(reference); }
    std::optional<std::filesystem::path> stopCapture() override { return service_.stopCapture(); }
    bool isCapturing() const override { return service_.isCapturing(); }
    bool isReady() const override { return service_.isReady(); }

protected:
    // Held by value, so the service ends with its recorder. Protected, because the subclasses
    // forward their own calls to it.
    Service service_;
};

class ServiceScreenRecorder final : public ServiceRecorder<ScreenRecorder, ScreenCaptureService> {
public:
    using ServiceRecorder::ServiceRecorder;

    std::vector<ShareableDisplay> availableDisplays() override { return service_.availableDisplays(); }
    std::vector<ShareableWindow> availableWindows() override { return service_.availableWindows(); }
    void startCapture(const CaptureConfiguration& configuration, const std::filesystem::path& url,
                      ReadyNotice readyNotice) override
    {
        // The notice is moved along the chain, here and in the other recorders, so the caller's
        // copy of the callback is the last one this layer touches.
        service_.startCapture(configuration, url, std::move(readyNotice));
    }
    HostTime firstFrameTime() const override { return service_.firstFrameTime(); }
    void setOnInterrupted(std::function<void(std::exception_ptr)> handler) override
    {
        service_.setOnInterrupted(std::move(handler));
    }

};

class ServiceMicrophoneRecorder final : public ServiceRecorder<MicrophoneRecorder, MicrophoneCaptureService> {
public:
    using ServiceRecorder::ServiceRecorder;

    // A failed listing is logged and returned as an empty list, so callers cannot tell it from a
    // system without microphones. The screen and camera listings let their exceptions through
    // instead.
    std::vector<AudioInputDevice> availableMicrophones() override
    {
        try {
            return service_.availableMicrophones();
        } catch (const std::exception& error) {
            logger.info(std::string("Cannot list microphones: ") + error.what());
            return {};
        }
    }
    std::optional<AudioInputDevice> defaultMicrophone() override
    {
        // The sound server's default input, or its first real input when the default is
        // the monitor of an output: the input a capture without a chosen device records.
        const std::vector<AudioInputDevice> inputs = availableMicrophones();
        try {
            // This connection is local to the query and separate from the service's own work.
            PulseConnection connection("Tavren.DefaultInput");
            if (const auto name = connection.defaultSourceName()) {
                // The server's name is looked up among the listed inputs to get the full device.
                // With inputs A and B, a default of B returns B, and a default that is not listed
                // falls through to A, the first.
                const auto found = std::find_if(inputs.begin(), inputs.end(),
                                                [&](const AudioInputDevice& input) { return input.uniqueID == *name; });
                if (found != inputs.end()) {
                    return *found;
                }
            }
        } catch (const AudioError&) {
            // When the sound server fails, the answer is none, even if the listing above found
            // inputs.
            return std::nullopt;
        }
        return inputs.empty() ? std::nullopt : std::optional<AudioInputDevice>(inputs.front());
    }
    void startMonitoring(const std::optional<std::string>& uniqueID) override { service_.startMonitoring(uniqueID); }
    void stopMonitoring() override { service_.stopMonitoring(); }
    bool isMonitoring() const override { return service_.isMonitoring(); }
    float audioLevel() const override { return service_.audioLevel(); }
    void startCapture(const std::filesystem::path& url, const std::optional<std::string>& uniqueID,
                      ReadyNotice readyNotice) override
    {
        service_.startCapture(url, uniqueID, std::move(readyNotice));
    }
    HostTime firstBufferHostTime() const override { return service_.firstBufferHostTime(); }
    void setOnDeviceFailed(std::function<void()> handler) override { service_.setOnDeviceFailed(std::move(handler)); }

};

class ServiceCameraRecorder final : public ServiceRecorder<CameraRecorder, CameraCaptureService> {
public:
    // The dependencies are copied into the base rather than moved, because backend_ reads them
    // after the base is built. The backend must be set, as it is dereferenced here.
    explicit ServiceCameraRecorder(CameraCaptureService::Dependencies dependencies)
        : ServiceRecorder(dependencies), backend_(*dependencies.backend)
    {
    }

    std::vector<CameraDevice> availableCameras() override { return service_.availableCameras(); }
    // Asked of the backend, not of the service, so it does not depend on a running preview or
    // capture.
    std::optional<CameraDevice> defaultCamera() override { return backend_.defaultDevice(); }
    void startPreview(const std::optional<std::string>& uniqueID, CameraResolution resolution) override
    {
        service_.startPreview(uniqueID, resolution);
    }
    void stopPreview() override { service_.stopPreview(); }
    std::shared_ptr<CameraPreviewLayer> previewLayer() const override { return service_.previewLayer(); }
    void startCapture(const std::filesystem::path& url, const std::optional<std::string>& uniqueID,
                      CameraResolution resolution, ReadyNotice readyNotice) override
    {
        service_.startCapture(url, uniqueID, resolution, std::move(readyNotice));
    }
    HostTime firstFrameTime() const override { return service_.firstFrameTime(); }
    std::optional<CameraDevice> videoInput() const override { return service_.videoInput(); }
    void setOnDeviceFailed(std::function<void()> handler) override { service_.setOnDeviceFailed(std::move(handler)); }

private:
    // The same backend the service works on; borrowed, not owned.
    CameraBackend& backend_;
};

// The class part of the WM_CLASS the toolkit gives our windows: the application's name as
// it stands (the instance part is the program's file name).
std::optional<std::string> ownWindowClass()
{
    // Read once, when the recorders are made, so an application name set later does not reach the
    // screen service.
    const QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name.toStdString();
}

} // namespace

// The dependency structs are locals that are moved into the services. What they point to belongs
// to the caller, so no pointer here refers to anything that ends with this function.
CaptureRecorders makeServiceRecorders(const CaptureBackends& backends, PreferencesStore& preferences)
{
    ScreenCaptureService::Dependencies screen;
    screen.backend = &backends.screen;
    screen.makeWriter = makeMovieCaptureWriter;
    screen.preferences = &preferences;
    screen.ownApplication = ownWindowClass();

    MicrophoneCaptureService::Dependencies microphone;
    microphone.backend = &backends.audio;
    // The microphone gets a writer for audio files, while screen and camera share the movie
    // writer. It is also the one service that is given no preferences.
    microphone.makeWriter = makeAudioFileCaptureWriter;

    CameraCaptureService::Dependencies camera;
    camera.backend = &backends.camera;
    camera.makeWriter = makeMovieCaptureWriter;
    camera.preferences = &preferences;

    return CaptureRecorders{std::make_unique<ServiceScreenRecorder>(std::move(screen)),
                            std::make_unique<ServiceMicrophoneRecorder>(std::move(microphone)),
                            std::make_unique<ServiceCameraRecorder>(std::move(camera))};
}

} // namespace tavren
