#pragma once
// Records the chosen microphone into microphone.m4a (mono AAC) on the time axis the
// recording session gives, and meters its loudness:
//
//   startCapture            input running, writer writing, nothing appended yet
//   ready notice            first block arrived (main thread); firstBufferHostTime set
//   beginSynchronizedRecording(reference)   time zero of the file = reference
//   stopCapture             file finished with what was written
//
// Monitoring meters the input before a recording and writes nothing; it never runs
// together with a capture. Blocks are handled one at a time on the serial capture queue,
// which alone touches the writer. startCapture, monitoring and the listing are called on
// the main thread; stopCapture blocks and is called off it.

#include "capture/CaptureWriter.h"
#include "capture/MicrophoneError.h"
#include "platform/HostClock.h"
#include "platform/SerialQueue.h"
#include "platform/audio/AudioInput.h"

#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

class MicrophoneCaptureService : public QObject {
    Q_OBJECT

public:
    static constexpr int captureBufferFrames = 4096;
    static constexpr int monitoringBufferFrames = 1024;
    static constexpr int maximumSampleRate = 48000;

    struct Dependencies {
        AudioInputBackend* backend = nullptr;
        CaptureWriterFactory makeWriter;   // microphone.m4a
    };

    explicit MicrophoneCaptureService(Dependencies dependencies, QObject* parent = nullptr);
    ~MicrophoneCaptureService() override;

    std::vector<AudioInputDevice> availableMicrophones();

    // Absent id: the default input. Throws MicrophoneError or the input's AudioError.
    // Does nothing while monitoring or capturing.
    void startMonitoring(const std::optional<std::string>& uniqueID);
    void stopMonitoring();

    // Throws MicrophoneError, the writer's creation error or the input's AudioError.
    void startCapture(const std::filesystem::path& outputURL, const std::optional<std::string>& uniqueID,
                      std::function<void()> readyNotice);
    // Returns at once; arming happens on the capture queue, in order with the blocks.
    void beginSynchronizedRecording(HostTime reference);
    // The finished file, or nothing when nothing usable was written or no capture ran.
    std::optional<std::filesystem::path> stopCapture();

    // Told on the main thread each time the input is lost during a capture.
    void setOnDeviceFailed(std::function<void()> handler) { onDeviceFailed_ = std::move(handler); }

    bool isCapturing() const { return isCapturing_; }
    bool isMonitoring() const { return isMonitoring_; }
    bool isReady() const { return isReady_; }
    HostTime firstBufferHostTime() const { return firstBufferHostTime_; }
    // 0...1; changes on the main thread.
    float audioLevel() const { return audioLevel_; }
    // The input of the running or last capture ("Name (id)"), for warnings.
    const std::string& deviceDescription() const { return deviceDescription_; }

    // The AAC settings microphone.m4a is written with at an input rate: the rate capped at
    // 48 kHz and rate x 128000 / 48000 bit/s, else the encoder's own bit rate. Adds the
    // input to `writer`; none when the writer takes neither.
    static std::optional<CaptureAudioSettings> addAacInput(CaptureWriter& writer, double inputRate);

signals:
    void audioLevelChanged(float level);
    void isCapturingChanged(bool capturing);
    void isMonitoringChanged(bool monitoring);

private:
    std::unique_ptr<AudioInputEngine> makeEngine(const std::optional<std::string>& uniqueID);
    void setUpWriter(const std::filesystem::path& url, double inputRate);
    void handleAudioBuffer(const AudioSample& block);
    void postAudioLevel(float level);
    void setAudioLevel(float level, std::uint64_t generation);
    void handleConfigurationChange(const std::weak_ptr<AudioInputEngine>& engine);
    std::optional<std::filesystem::path> finishWriting();
    void setCapturing(bool capturing);

    Dependencies dependencies_;
    SerialQueue captureQueue_{"com.tavren.microphone"};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::function<void()> onDeviceFailed_;

    std::atomic<bool> isCapturing_{false};
    std::atomic<bool> isMonitoring_{false};
    std::atomic<bool> isReady_{false};
    std::atomic<HostTime> firstBufferHostTime_{0};
    float audioLevel_ = 0;
    // Level updates of an ended capture or monitoring run are dropped.
    std::atomic<std::uint64_t> levelGeneration_{0};
    std::string deviceDescription_;

    std::shared_ptr<AudioInputEngine> audioEngine_;
    std::shared_ptr<AudioInputEngine> monitoringEngine_;

    // Set by startCapture before the engine runs, then only on the capture queue.
    std::unique_ptr<CaptureWriter> writer_;
    std::optional<std::filesystem::path> outputURL_;
    std::optional<HostTime> startTime_;
    HostTime referenceHostTime_ = 0;
    std::int64_t sampleCount_ = 0;
    bool isRecordingStarted_ = false;
    std::function<void()> onReadyCallback_;
};

} // namespace tavren
