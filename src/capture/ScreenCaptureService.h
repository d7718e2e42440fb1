#pragma once
// Records one display, an area of a display or one window, with the system's audio unless
// the user turned it off, into screen.mov, on the time axis the recording session gives:
//
//   startCapture            stream running, writer writing, nothing appended yet
//   ready notice            first frame arrived (main thread)
//   beginSynchronizedRecording(reference)   time zero of the file = reference
//   stopCapture             file ends at the stop request (or the last frame, if later)
//
// startCapture, stopCapture and the listings block: call them off the main thread. Every
// sample, the synchronised start and the finalisation run on the serial capture queue,
// which alone touches the writer; isCapturing changes on the main thread.

#include "capture/CaptureError.h"
#include "capture/CaptureWriter.h"
#include "platform/HostClock.h"
#include "platform/PreferencesStore.h"
#include "platform/SerialQueue.h"
#include "platform/screen/ScreenStream.h"

#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavren {

class ScreenCaptureService : public QObject {
    Q_OBJECT

public:
    struct CaptureConfiguration {
        std::optional<std::uint32_t> displayID{};
        std::optional<std::uint32_t> windowID{};
        // Area sources: points relative to the display, origin at its lower-left corner, y up.
        std::optional<SourceRect> cropRect{};
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t frameRate = 60;
        bool showsCursor = false;

        bool operator==(const CaptureConfiguration&) const = default;
    };

    struct Dependencies {
        ScreenCaptureBackend* backend = nullptr;
        CaptureWriterFactory makeWriter;
        // Read afresh at every start: "systemAudioMode" and "recordingQuality".
        PreferencesStore* preferences = nullptr;
        // The application whose windows never appear in display recordings (our own).
        std::optional<std::string> ownApplication{};
        std::function<HostTime()> clock = hostTimeNow;
    };

    explicit ScreenCaptureService(Dependencies dependencies, QObject* parent = nullptr);
    ~ScreenCaptureService() override;

    // Throws CaptureError, or passes on the listing's, writer's or stream's own error.
    void startCapture(const CaptureConfiguration& configuration, const std::filesystem::path& outputURL,
                      std::function<void()> readyNotice);
    // Returns at once; the start runs on the capture queue. `reference` is host-clock time.
    void beginSynchronizedRecording(HostTime reference);
    // The finished movie, or nothing when no usable file was written. Never throws.
    std::optional<std::filesystem::path> stopCapture();

    std::vector<ShareableDisplay> availableDisplays();
    // On-screen windows of other applications.
    std::vector<ShareableWindow> availableWindows();

    // Told (on the main thread) when capture or writing fails, at most once per capture.
    // Set it before the first capture.
    void setOnInterrupted(std::function<void(std::exception_ptr)> handler) { onInterrupted_ = std::move(handler); }

    bool isCapturing() const { return isCapturing_; }
    bool isReady() const { return isReady_; }
    HostTime firstFrameTime() const { return firstFrameTime_; }

signals:
    void isCapturingChanged(bool capturing);

private:
    void setCapturing(bool capturing);
    void setUpWriter(const std::filesystem::path& url, int width, int height, int frameRate, bool capturesAudio);
    void cleanUpFailedStart();
    void handleVideoSample(const VideoSample& sample);
    void handleAudioSample(const AudioSample& sample);
    void appendVideoFrame(const CapturedImageRef& image, OutputTime time);
    void reportWriterFailure();
    void reportInterruption(std::exception_ptr error);
    std::optional<std::filesystem::path> finalizeWriter(HostTime stopTime);

    Dependencies dependencies_;
    SerialQueue captureQueue_{"com.tavren.screencapture"};
    // Lets tasks posted to the main thread notice that the service is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::function<void(std::exception_ptr)> onInterrupted_;

    // Held from the moment a start begins until its stop ends (or the start fails).
    std::atomic<bool> sessionClaimed_{false};
    std::atomic<bool> isCapturing_{false};
    std::atomic<bool> isReady_{false};
    std::atomic<HostTime> firstFrameTime_{0};

    // Touched by start and stop while no stream runs, otherwise only on the capture queue.
    std::unique_ptr<ScreenStream> stream_;
    std::unique_ptr<CaptureWriter> writer_;
    bool hasVideoInput_ = false;
    bool hasAudioInput_ = false;
    std::optional<std::filesystem::path> outputURL_;
    std::optional<HostTime> startTime_;
    CapturedImageRef lastPixelBuffer_;
    OutputTime lastVideoTime_{0};
    std::int64_t frameCount_ = 0;
    std::int64_t framesDroppedBusy_ = 0;   // for the log: frames the writer had no room for
    bool didReportInterruption_ = false;
    std::function<void()> onReadyCallback_;
};

} // namespace tavren
