#pragma once
// The one orchestrator of a recording. Between recordings it keeps the lists of displays,
// windows, microphones and cameras, follows devices that come and go, meters the chosen
// microphone and starts the camera preview. A recording it starts with every recorder
// writing from one common host time, pauses and resumes by noting pause periods, reports
// partial failures as warnings, and ends by finishing every file and writing the pointer,
// key and metadata logs into the session folder.
//
// Main thread only. Every observed field announces through `changed` only when its value
// really changes (lists element by element, timers by identity); the current metadata
// announces every assignment. What the windows must hear of (an interrupted capture, the
// warnings, the recorded window moving, the chosen camera replaced) goes out as signals to
// any number of listeners.

#include "recording/CaptureRecorders.h"
#include "recording/RecordingDisplays.h"

#include "platform/ChangeValue.h"
#include "platform/Geometry.h"
#include "platform/HostClock.h"

#include <QObject>
#include <QTimer>

// moc cannot read the C++20 library headers these bring in; it needs none of them.
#ifndef Q_MOC_RUN
#include "models/RecordingMetadata.h"
#include "platform/Date.h"
#include "platform/MainTask.h"
#endif

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavren {

class AnalyticsClient;
class AppState;
class CaptureDeviceWatcher;
class KeyboardTracker;
class MouseTracker;
class PermissionsManager;
class PreferencesStore;
class PrivacyAccess;

// The wall clock, the host clock and waiting, in one place so that tests can run a
// recording on time of their own.
class RecordingClock {
public:
    virtual ~RecordingClock() = default;
    virtual Date now() = 0;
    virtual HostTime hostTimeNow() = 0;
    // Resumes the awaiting start on the main thread after `delay`.
    virtual MainTask<> sleep(std::chrono::milliseconds delay) = 0;
};

class SystemRecordingClock final : public RecordingClock {
public:
    Date now() override { return Date::now(); }
    HostTime hostTimeNow() override { return tavren::hostTimeNow(); }
    MainTask<> sleep(std::chrono::milliseconds delay) override;
};

// The camera size chosen by its stored text: exactly "720p" or "4K", anything else 1080p.
CameraResolution cameraResolutionFor(const std::string& text);

class RecordingManager : public QObject {
    Q_OBJECT

public:
    // Where new recordings go: the stored projects path ("~" is the home), else the default.
    std::filesystem::path projectsFolder() const;
    // Where they go while no projects path is stored.
    const std::filesystem::path& defaultProjectsFolder() const { return defaultProjectsFolder_; }
    // The observed fields, in declaration order.
    enum class Field {
        availableDisplays,
        availableWindows,
        availableMicrophones,
        availableCameras,
        recordingTimer,
        recordingStartTime,
        currentSessionURL,
        currentMetadata,
        currentPauseStartTime,
        isStarting,
        warnings,
        recordingMicrophoneDescription,
        recordingCameraDescription,
        windowFrameTimer,
        monitoringTimer,
    };
    Q_ENUM(Field)

    // Preference keys read here.
    static constexpr std::string_view projectsPathKey = "projectsPath";
    static constexpr std::string_view recordingFPSKey = "recordingFPS";
    static constexpr std::string_view deviceNamesKey = "deviceNames";
    // The frame rate of new recordings: the stored "recordingFPS" when it is a whole number
    // the writers take (1 to 240), else 60, as when nothing is stored.
    static int recordingFramesPerSecond(const PreferencesStore& preferences);

    // Warning keys; their lines are shown in this (ascending) order.
    static constexpr std::string_view cameraWarning = "camera";
    static constexpr std::string_view cameraSubstituteWarning = "cameraSubstitute";
    static constexpr std::string_view cursorWarning = "cursor";
    static constexpr std::string_view microphoneWarning = "microphone";
    // A log that could not be written at the stop.
    static constexpr std::string_view cursorLogWarning = "cursorLog";
    static constexpr std::string_view keyboardLogWarning = "keyboardLog";
    static constexpr std::string_view metadataLogWarning = "metadataLog";

    struct Dependencies {
        CaptureRecorders recorders;
        MouseTracker* mouseTracker = nullptr;
        KeyboardTracker* keyboardTracker = nullptr;
        // Whether the pointer can be listened to at all (the trackers' input probe).
        std::function<bool()> canCreateEventTap;
        PermissionsManager* permissions = nullptr;
        // Microphone and camera authorisation, accessibility trust.
        PrivacyAccess* privacy = nullptr;
        AppState* appState = nullptr;
        PreferencesStore* preferences = nullptr;
        AnalyticsClient* analytics = nullptr;
        std::unique_ptr<RecordingDisplays> displays;
        std::unique_ptr<RecordingClock> clock;
        // Told when microphones or cameras come or go; none: nothing is followed.
        CaptureDeviceWatcher* deviceWatcher = nullptr;
        // Where "projectsPath" is missing or empty ("Tavren Projects" in Documents).
        std::filesystem::path defaultProjectsFolder;
    };

    explicit RecordingManager(Dependencies dependencies, QObject* parent = nullptr);
    // Only while no start, stop or refresh is under way: their steps resume on the manager.
    ~RecordingManager() override;

    // Recorders and trackers (constant).
    ScreenRecorder& screenCaptureService() const { return *screen_; }
    MicrophoneRecorder& microphoneCaptureService() const { return *microphone_; }
    CameraRecorder& cameraCaptureService() const { return *camera_; }
    MouseTracker& mouseTracker() const { return mouseTracker_; }
    KeyboardTracker& keyboardTracker() const { return keyboardTracker_; }

    // Observed fields.
    const std::vector<ShareableDisplay>& availableDisplays() const { return availableDisplays_; }
    const std::vector<ShareableWindow>& availableWindows() const { return availableWindows_; }
    const std::vector<AudioInputDevice>& availableMicrophones() const { return availableMicrophones_; }
    const std::vector<CameraDevice>& availableCameras() const { return availableCameras_; }
    QTimer* recordingTimer() const { return recordingTimer_; }
    const std::optional<Date>& recordingStartTime() const { return recordingStartTime_; }
    const std::optional<std::filesystem::path>& currentSessionURL() const { return currentSessionURL_; }
    const std::optional<RecordingMetadata>& currentMetadata() const { return currentMetadata_; }
    std::optional<double> currentPauseStartTime() const { return currentPauseStartTime_; }
    bool isStarting() const { return isStarting_; }
    const std::map<std::string, std::string, std::less<>>& warnings() const { return warnings_; }
    const std::string& recordingMicrophoneDescription() const { return recordingMicrophoneDescription_; }
    const std::string& recordingCameraDescription() const { return recordingCameraDescription_; }
    QTimer* windowFrameTimer() const { return windowFrameTimer_; }
    QTimer* monitoringTimer() const { return monitoringTimer_; }

    // Sources and devices.
    MainTask<> refreshAvailableSources();
    // Only the window list, as the window picker opens. Throws the listing's error.
    MainTask<> refreshAvailableWindows();
    void handleCaptureDevicesChanged();
    void updateDeviceNames();
    // How a warning names a chosen device: Kind "Name", or "The selected kind".
    std::string deviceDescription(std::string_view kind, const std::optional<std::string>& selectedID,
                                  const std::optional<std::string>& fallbackDeviceName) const;
    std::string cameraDescription();

    // Microphone level and camera preview.
    void startMicrophoneMonitoring();
    void stopMicrophoneMonitoring();
    // Throws what the camera throws (CameraError).
    void startCameraPreview();

    // Session folder, capture configuration and metadata.
    // Creates the session folder and gives the URL of screen.mov inside it. Throws FileError.
    std::filesystem::path createSessionFolder();
    // The configuration of the chosen source. Throws RecordingError or the window listing's error.
    MainTask<CaptureConfiguration> makeCaptureConfiguration(int frameRate, bool showsCursor);
    // Pixel width and height of a listed window. Throws RecordingError::windowNotFound.
    std::pair<int, int> windowCaptureSize(std::uint32_t windowID);
    RecordingMetadata makeMetadata(const CaptureConfiguration& configuration) const;
    // The recorded rectangle in top-left global points. Throws RecordingError::windowNotFound.
    Rect cursorTrackingBounds(const CaptureConfiguration& configuration) const;
    double displayScaleFactor(const CaptureConfiguration& configuration) const;

    // The recording.
    // Throws RecordingError, CaptureError or FileError; a failed start leaves nothing running.
    MainTask<> startRecording();
    // The finished screen.mov, or nothing. Refused (nothing) while a start runs.
    MainTask<std::optional<std::filesystem::path>> stopRecording();
    void pauseRecording();
    void resumeRecording();
    void updateRecordingDuration();
    void startWindowFrameTracking(std::uint32_t windowID, Rect frame);

    // Warnings by key; the joined text goes to the application state.
    void setWarning(std::string_view key, std::string text);
    void removeWarning(std::string_view key);
    void clearWarnings();

signals:
    void changed(RecordingManager::Field field);
    // The screen capture stopped by itself while recording (reported once a start under
    // way has completed). The error is the recorder's own (CaptureError or the stream's).
    void captureInterrupted(std::exception_ptr error);
    // The warnings changed; warnings() holds them by key.
    void recordingWarningChanged();
    // The recorded window moved or changed size: its new frame in top-left global points.
    void recordedWindowFrameChanged(tavren::Rect frame);
    // The chosen camera went away and another was chosen while no recording was under way.
    void selectedCameraReplaced();

private:
    template <typename T, typename U>
    void assign(T& field, U&& value, Field which)
    {
        if (changeValue(field, std::forward<U>(value))) {
            emit changed(which);
        }
    }
    void setTimer(QTimer*& field, QTimer* timer, Field which);
    void invalidateTimer(QTimer*& field, Field which);
    QTimer* makeRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> onFire);
    void setWarnings(std::map<std::string, std::string, std::less<>> warnings);
    void postToSelf(std::function<void()> task);
    double secondsSinceStart() const;
    std::optional<PreferenceDictionary> deviceNames() const;

    struct Readiness;
    struct DeviceWords;
    struct RecordedFiles {
        std::optional<std::filesystem::path> screen;
        std::optional<std::filesystem::path> microphone;
        std::optional<std::filesystem::path> camera;
    };
    static void serviceDidBecomeReady(const std::string& name, Readiness& readiness);
    MainTask<> runStart();
    MainTask<> abandonStart();
    ReadyNotice readyNotice(std::string name, std::string_view warningKey, std::shared_ptr<Readiness> readiness);
    void startTrackers(const CaptureConfiguration& configuration, int framesPerSecond, Date startDate,
                       HostTime reference);
    void startRecordingClock();
    // Stops the three recorders in the order they were started.
    MainTask<RecordedFiles> stopRecorders();
    // Keeps the logs of the running recording on disk (see RecordingManagerCheckpoint.cpp).
    struct LogCheckpoints;
    void startLogCheckpoints();
    void checkpointLogs();
    // Stops them and waits for a write still under way, off the main thread.
    MainTask<> stopLogCheckpoints();
    // Writes a tracker's log into the session folder; a failure becomes the warning `warningKey`.
    template <typename Data>
    void saveTrackerLog(const std::optional<Data>& data, const std::string& label, std::string_view warningKey,
                        const std::string& warningText);
    // Starts the microphone or camera recorder; a failure becomes a warning and leaves the
    // device out of the readiness count. Gives whether it started.
    bool startDeviceRecorder(const DeviceWords& words, std::string_view warningKey, const std::string& description,
                             Readiness& readiness, const std::function<void(const std::filesystem::path&)>& start);
    void handleCaptureInterrupted(std::exception_ptr error);

    std::unique_ptr<ScreenRecorder> screen_;
    std::unique_ptr<MicrophoneRecorder> microphone_;
    std::unique_ptr<CameraRecorder> camera_;
    MouseTracker& mouseTracker_;
    KeyboardTracker& keyboardTracker_;
    std::function<bool()> canCreateEventTap_;
    PermissionsManager& permissions_;
    PrivacyAccess& privacy_;
    AppState& appState_;
    PreferencesStore& preferences_;
    AnalyticsClient& analytics_;
    std::unique_ptr<RecordingDisplays> displays_;
    std::unique_ptr<RecordingClock> clock_;
    std::filesystem::path defaultProjectsFolder_;

    std::vector<ShareableDisplay> availableDisplays_;
    std::vector<ShareableWindow> availableWindows_;
    std::vector<AudioInputDevice> availableMicrophones_;
    std::vector<CameraDevice> availableCameras_;
    QTimer* recordingTimer_ = nullptr;
    std::optional<Date> recordingStartTime_;
    std::optional<std::filesystem::path> currentSessionURL_;
    std::optional<RecordingMetadata> currentMetadata_;
    std::optional<double> currentPauseStartTime_;
    bool isStarting_ = false;
    std::map<std::string, std::string, std::less<>> warnings_;
    std::string recordingMicrophoneDescription_;
    std::string recordingCameraDescription_;
    QTimer* windowFrameTimer_ = nullptr;
    QTimer* monitoringTimer_ = nullptr;

    // An interruption reported while a start runs, handled once the start has completed.
    std::exception_ptr pendingInterruption_;
    std::shared_ptr<LogCheckpoints> checkpoints_; // made by the first recording
};

} // namespace tavren
