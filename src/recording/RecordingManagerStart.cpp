// The start of a recording: every recorder started, their first samples awaited, one
// common reference host time handed to all of them, then the trackers and the clock.
#include "recording/RecordingManager.h"

#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"
#include "capture/PermissionsManager.h"
#include "models/AnalyticsService.h"
#include "models/AppState.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"
#include "platform/PreferencesStore.h"
#include "platform/privacy/PrivacyAccess.h"
#include "recording/RecordingError.h"

#include <mutex>

namespace tavren {
namespace {

// Carries one start from the permission check to the running clock, and undoes it if a step
// throws. startRecording guards the state around runStart, which prepares the session, starts the
// screen and then the optional devices, waits for their ready notices and gives them all the
// latest first-sample time as common reference. A Readiness object, shared by the notices and the
// waiting loop, counts who has delivered. A device that can't start costs only a warning, while a
// screen failure ends the start. Interruptions that arrive meanwhile are held until the start is
// over.
constexpr Logger logger("RecordingManager");

constexpr std::chrono::milliseconds readinessPoll{10};
// In seconds, unlike the poll interval. Reaching it doesn't fail the start; recording goes on with
// what has arrived.
constexpr double readinessTimeout = 5.0;

const char* const cursorUnusableText = "Cursor tracking is unavailable: the display doesn't report pointer input "
                                       "(XInput 2). The cursor stays in the video and can't be edited.";
const char* const cursorNotStartedText = "Cursor tracking couldn't start, so this recording has no cursor.";

std::string optionalText(const std::optional<std::uint32_t>& value)
{
    return value ? std::to_string(*value) : std::string("nil");
}

std::string configurationText(const CaptureConfiguration& c)
{
    std::string crop = "nil";
    if (c.cropRect) {
        crop = "(" + formatNumber(c.cropRect->x) + ", " + formatNumber(c.cropRect->y) + ", " +
               formatNumber(c.cropRect->width) + ", " + formatNumber(c.cropRect->height) + ")";
    }
    return "CaptureConfiguration(displayID: " + optionalText(c.displayID) + ", windowID: " + optionalText(c.windowID) +
           ", cropRect: " + crop + ", width: " + std::to_string(c.width) + ", height: " + std::to_string(c.height) +
           ", frameRate: " + std::to_string(c.frameRate) + ", showsCursor: " + (c.showsCursor ? "true" : "false") + ")";
}

const char* sourceText(std::optional<AppState::RecordingSource> source)
{
    // No selection counts as display, as it does in makeCaptureConfiguration.
    switch (source.value_or(AppState::RecordingSource::display)) {
    case AppState::RecordingSource::window:
        return "window";
    case AppState::RecordingSource::area:
        return "area";
    case AppState::RecordingSource::display:
        break;
    }
    return "display";
}

} // namespace

// The ready notices of one start and the count they are checked against.
struct RecordingManager::Readiness {
    // Held around each read and write of ready, so a notice can arrive on another thread while
    // runStart polls the count.
    std::mutex lock;
    int ready = 0;
    int expected = 1; // the screen

    int readyCount()
    {
        std::lock_guard guard(lock);
        return ready;
    }
};

// Takes both numbers under the lock and logs after releasing it. The total grows as devices are
// started, so the screen may log 1/1 and the microphone 2/2 later.
void RecordingManager::serviceDidBecomeReady(const std::string& name, Readiness& readiness)
{
    int ready = 0;
    int expected = 0;
    {
        std::lock_guard guard(readiness.lock);
        ready = ++readiness.ready;
        expected = readiness.expected;
    }
    logger.info("Service '" + name + "' is READY (" + std::to_string(ready) + "/" +
                std::to_string(expected) + ")");
}

// How the log lines and warnings of one device recorder name it.
struct RecordingManager::DeviceWords {
    const char* name;  // "Microphone"
    const char* kind;  // "microphone"
    const char* media; // "microphone audio"
};

// Returns whether the device was started. A std::exception from the start becomes a warning under
// warningKey, so the recording continues without that device.
bool RecordingManager::startDeviceRecorder(const DeviceWords& words, std::string_view warningKey,
                                           const std::string& description, Readiness& readiness,
                                           const std::function<void(const std::filesystem::path&)>& start)
{
    // Counted before the start call because the notice may arrive before that call returns; with
    // the screen already ready, the log would then show 2/1.
    ++readiness.expected;
    try {
        // createSessionFolder sets this earlier in runStart. The throw is caught below, so a
        // missing session also ends in a warning.
        if (!currentSessionURL_) {
            throw RecordingError::recordingFailed("No session URL");
        }
        start(*currentSessionURL_);
        logger.info(std::string("") + words.name + " capture started successfully");
        return true;
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to start ") + words.kind + " capture: " + error.what());
        setWarning(warningKey, description + " couldn't be used, so this recording has no " + words.media + ". " +
                                   error.what());
        // Takes the device out of the count again, otherwise the wait in runStart would last until
        // the timeout for a notice that can't come.
        --readiness.expected;
        return false;
    }
}

MainTask<> RecordingManager::startRecording()
{
    // isStarting_ covers the stretches in which a start is suspended before the screen captures.
    // Throwing before any field is touched leaves the running recording's state alone.
    if (isStarting_ || screen_->isCapturing()) {
        throw RecordingError::alreadyRecording();
    }
    assign(isStarting_, true, Field::isStarting);
    // A later stop must never measure from an earlier recording.
    assign(recordingStartTime_, std::nullopt, Field::recordingStartTime);
    pendingInterruption_ = nullptr;
    // A co_await isn't allowed inside a catch block, so the exception is carried out of it and the
    // cleanup is awaited afterwards.
    std::exception_ptr failure;
    try {
        co_await runStart();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // isStarting_ stays true during the cleanup, which refuses a second start while recorders
        // are still stopping and keeps interruptions they report from being sent out.
        co_await abandonStart();
        // The caller gets the failure itself, so an interruption held back during this start is
        // dropped.
        pendingInterruption_ = nullptr;
        assign(isStarting_, false, Field::isStarting);
        std::rethrow_exception(failure);
    }
    assign(isStarting_, false, Field::isStarting);
    // The flag has to be cleared first, or handleCaptureInterrupted would only store the error
    // again. The exchange empties the field, so the error is delivered once.
    if (std::exception_ptr interruption = std::exchange(pendingInterruption_, nullptr)) {
        handleCaptureInterrupted(interruption);
    }
}

// Holds an error back while a start runs, so listeners don't hear of an interrupted capture before
// the start has finished. A later error replaces an earlier one.
void RecordingManager::handleCaptureInterrupted(std::exception_ptr error)
{
    if (isStarting_) {
        pendingInterruption_ = error;
        return;
    }
    emit captureInterrupted(error);
}

// Runs after a failure at any point of runStart, including a denied permission before anything was
// started. The recorders are therefore stopped only if at least one of them is capturing.
MainTask<> RecordingManager::abandonStart()
{
    mouseTracker_.stopTracking();
    keyboardTracker_.stopTracking();
    invalidateTimer(windowFrameTimer_, Field::windowFrameTimer);
    if (screen_->isCapturing() || microphone_->isCapturing() || camera_->isCapturing()) {
        logger.info("Stopping the recorders of a failed start");
        co_await stopRecorders();
    }
}

// warningKey is kept as a view in the returned notice, so its characters must outlive the
// recorder's use of it. An empty key, as for the screen, means there is no warning to remove.
ReadyNotice RecordingManager::readyNotice(std::string name, std::string_view warningKey,
                                          std::shared_ptr<Readiness> readiness)
{
    // The notice owns a share of the Readiness object because a slow device may deliver after the
    // timeout, when runStart has already returned.
    return [this, name = std::move(name), warningKey, readiness] {
        serviceDidBecomeReady(name, *readiness);
        if (!warningKey.empty()) {
            // A "sends nothing" warning set when the wait ended goes once the device delivers.
            postToSelf([this, warningKey] { removeWarning(warningKey); });
        }
    };
}

// The steps build on one another: session folder, configuration, metadata, recorders, wait,
// reference, trackers. An exception leaves through startRecording, which cleans up and passes it
// on.
MainTask<> RecordingManager::runStart()
{
    logger.info("startRecording called");
    PermissionsManager* permissions = &permissions_;
    const bool permitted = co_await runOffMain([permissions] { return permissions->checkScreenRecordingPermission(); });
    // Stored before the test, so the app state also reflects a refusal.
    appState_.setHasScreenRecordingPermission(permitted);
    logger.info(std::string("Screen recording permission: ") + (permitted ? "true" : "false"));
    if (!permitted) {
        logger.error("Permission denied");
        throw RecordingError::permissionDenied();
    }
    // The refresh swallows query errors. If the list stays empty and no display is chosen, a
    // display recording fails later, in makeCaptureConfiguration.
    if (availableDisplays_.empty()) {
        logger.info("Refreshing available sources...");
        co_await refreshAvailableSources();
    }
    logger.info("Creating output URL...");
    const std::filesystem::path screenURL = createSessionFolder();
    logger.info("Output URL: " + screenURL.string());
    const int framesPerSecond = recordingFramesPerSecond(preferences_);
    // Must come before the first setWarning below, or this start would erase its own warnings.
    clearWarnings();
    appState_.setHasMicrophonePermission(privacy_.authorizationStatus(CaptureMediaType::audio) ==
                                         AuthorizationStatus::authorized);
    appState_.setHasCameraPermission(privacy_.authorizationStatus(CaptureMediaType::video) ==
                                     AuthorizationStatus::authorized);
    appState_.setHasAccessibilityPermission(privacy_.isTrustedForAccessibility());
    // The event tap is tried only when accessibility permission is there.
    const bool trackingUsable = appState_.hasAccessibilityPermission() && canCreateEventTap_();
    if (!trackingUsable) {
        setWarning(cursorWarning, cursorUnusableText);
    }

    // The pointer is drawn into the video only when it can't be tracked. Otherwise it stays out of
    // the picture, and its movements are logged by the mouse tracker.
    const CaptureConfiguration configuration = co_await makeCaptureConfiguration(framesPerSecond, !trackingUsable);
    currentMetadata_ = makeMetadata(configuration);
    emit changed(Field::currentMetadata);
    assign(currentPauseStartTime_, std::nullopt, Field::currentPauseStartTime);
    auto readiness = std::make_shared<Readiness>();
    logger.info("Starting capture with config: " + configurationText(configuration));

    ScreenRecorder* screen = screen_.get();
    // Named, not built inside the co_await: g++ 12 destroys class-type captures made there twice.
    auto startScreen = [screen, configuration, screenURL, notice = readyNotice("screen", {}, readiness)] {
        screen->startCapture(configuration, screenURL, notice);
    };
    // Nothing catches an exception here, unlike for the devices: without the screen there is no
    // recording.
    co_await runOffMain(std::move(startScreen));
    logger.info("Screen capture started successfully");
    const std::optional<AudioInputDevice> defaultMicrophone = microphone_->defaultMicrophone();
    // The text is fixed at this point, so later warnings name the device chosen for this recording
    // even if the selection changes meanwhile.
    assign(recordingMicrophoneDescription_,
           deviceDescription("microphone", appState_.selectedMicrophoneID(),
                             defaultMicrophone ? std::optional<std::string>(defaultMicrophone->localizedName)
                                               : std::nullopt),
           Field::recordingMicrophoneDescription);
    assign(recordingCameraDescription_, cameraDescription(), Field::recordingCameraDescription);

    // Evaluated once and reused for synchronisation and analytics, so a switch flipped during the
    // waits below doesn't change this recording.
    const bool recordsMicrophone = appState_.isMicrophoneEnabled() && appState_.hasMicrophonePermission();
    if (recordsMicrophone) {
        // The function passed here captures by reference, which works because startDeviceRecorder
        // calls it before returning. The notice gets its own copy of the shared pointer.
        startDeviceRecorder({"Microphone", "microphone", "microphone audio"}, microphoneWarning,
                            recordingMicrophoneDescription_, *readiness, [&](const std::filesystem::path& session) {
                                microphone_->startCapture(session / "microphone.m4a", appState_.selectedMicrophoneID(),
                                                          readyNotice("microphone", microphoneWarning, readiness));
                            });
    }
    const bool recordsCamera = appState_.isCameraEnabled() && appState_.hasCameraPermission();
    if (recordsCamera &&
        startDeviceRecorder({"Camera", "camera", "camera video"}, cameraWarning, recordingCameraDescription_, *readiness,
                            [&](const std::filesystem::path& session) {
                                camera_->startCapture(session / "camera.mov", appState_.selectedCameraID(),
                                                      cameraResolutionFor(appState_.cameraResolution()),
                                                      readyNotice("camera", cameraWarning, readiness));
                            })) {
        const std::optional<CameraDevice> opened = camera_->videoInput();
        // Warns only when a particular camera was chosen and a different one was opened. With no
        // choice, whichever camera opens is accepted.
        if (appState_.selectedCameraID() && opened && opened->uniqueID != *appState_.selectedCameraID()) {
            setWarning(cameraSubstituteWarning, recordingCameraDescription_ + " isn't available. Recording from \"" +
                                                    opened->localizedName + "\" instead.");
        }
    }

    logger.info("Waiting for " + std::to_string(readiness->expected) + " services to be ready...");
    const Date waitStart = clock_->now();
    // With screen and microphone started, expected is 2 and the loop ends at the second notice.
    // Sleeping through co_await suspends this coroutine between polls instead of blocking its
    // thread.
    while (readiness->readyCount() < readiness->expected) {
        if (clock_->now().secondsSinceReferenceDate - waitStart.secondsSinceReferenceDate > readinessTimeout) {
            logger.warning("Timeout waiting for services, proceeding anyway");
            break;
        }
        co_await clock_->sleep(readinessPoll);
    }
    // A microphone that failed to start isn't capturing, so this doesn't overwrite the reason
    // already stored under the same key.
    if (microphone_->isCapturing() && !microphone_->isReady()) {
        setWarning(microphoneWarning, recordingMicrophoneDescription_ + " isn't sending any audio.");
    }
    if (camera_->isCapturing() && !camera_->isReady()) {
        setWarning(cameraWarning, recordingCameraDescription_ + " isn't sending any video. It may be in use by another app.");
    }
    logger.info("========== ALL SERVICES READY ==========");

    // The latest first sample; of equal ones the earlier recorder (screen, microphone, camera).
    const bool synchronisesMicrophone = recordsMicrophone && microphone_->isCapturing();
    const bool synchronisesCamera = recordsCamera && camera_->isCapturing();
    std::string latestName = "screen";
    // The latest time is the first at which all the streams have data. With the screen at 10.00,
    // the microphone at 10.25 and the camera at 10.10, the reference is 10.25.
    HostTime latest = screen_->firstFrameTime();
    logger.info("Screen first frame time: " + formatNumber(hostTimeToSeconds(latest)) + " seconds");
    const auto consider = [&](const char* name, HostTime time, const char* line) {
        logger.info(std::string("") + line + formatNumber(hostTimeToSeconds(time)) + " seconds");
        if (time > latest) {
            latest = time;
            latestName = name;
        }
    };
    if (synchronisesMicrophone) {
        consider("microphone", microphone_->firstBufferHostTime(), "Microphone first buffer time: ");
    }
    if (synchronisesCamera) {
        consider("camera", camera_->firstFrameTime(), "Camera first frame time: ");
    }
    logger.info("Using maximum first sample time from '" + latestName +
                "': " + formatNumber(hostTimeToSeconds(latest)) + " seconds");
    // If no recorder gave a time above zero, which can happen after the timeout, the present host
    // time is used instead.
    const HostTime reference = latest > 0 ? latest : clock_->hostTimeNow();
    logger.info("Reference time in host units: " + std::to_string(reference));
    logger.info("Starting synchronized recording on all services...");
    // All recorders get the same value. Separate readings of the clock would shift the streams
    // against each other.
    screen_->beginSynchronizedRecording(reference);
    if (synchronisesMicrophone) {
        microphone_->beginSynchronizedRecording(reference);
    }
    if (synchronisesCamera) {
        camera_->beginSynchronizedRecording(reference);
    }
    logger.info(std::string(43, '='));
    // The wall-clock instant at which the host clock showed the reference.
    const Date wallNow = clock_->now();
    // Read directly after the wall clock, because a delay between the two readings goes straight
    // into startDate as an error.
    const HostTime hostNow = clock_->hostTimeNow();
    // The reference normally lies in the past, so the added difference is negative: if it was 0.2
    // seconds ago and the wall clock shows 100.0, the start is 99.8.
    const Date startDate{wallNow.secondsSinceReferenceDate + hostSecondsBetween(hostNow, reference)};

    // The trackers start only now because they need the final reference and the wall-clock time
    // that matches it.
    if (trackingUsable) {
        startTrackers(configuration, framesPerSecond, startDate, reference);
    } else {
        logger.info("Mouse/keyboard tracking skipped - no accessibility permission");
    }
    // Gives the tracking the frame from the last refresh as its first value. A window missing from
    // the list gets no frame tracking.
    if (configuration.windowID) {
        for (const ShareableWindow& window : availableWindows_) {
            if (window.windowID == *configuration.windowID) {
                const PixelRect& f = window.frame;
                startWindowFrameTracking(window.windowID, Rect{double(f.x), double(f.y), double(f.width), double(f.height)});
                break;
            }
        }
    }
    // Set only once the recorders and trackers have been started, so a start that throws earlier
    // never shows as recording.
    appState_.setIsRecording(true);
    appState_.setRecordingDuration(0);
    // This is the instant of the reference, not of this line, so a duration measured from it
    // leaves out the setup done since.
    assign(recordingStartTime_, startDate, Field::recordingStartTime);
    // The camera and microphone values say that the device was enabled and permitted, not that its
    // recorder started.
    analytics_.signal(AnalyticsEvent::recordingStarted,
                      makeSignalParameters({{"source", sourceText(appState_.selectedSource())},
                                            {"has_camera", signalValue(recordsCamera)},
                                            {"has_microphone", signalValue(recordsMicrophone)},
                                            {"has_system_audio", signalValue(appState_.isSystemAudioEnabled())}}));
    startRecordingClock();
    startLogCheckpoints();
}

// Throws if the recorded window is no longer listed, and the recorders already running are then
// stopped by abandonStart. Bounds and scale are both worked out before either tracker starts.
void RecordingManager::startTrackers(const CaptureConfiguration& configuration, int framesPerSecond, Date startDate,
                                     HostTime reference)
{
    const Rect bounds = cursorTrackingBounds(configuration);
    const double scale = displayScaleFactor(configuration);
    mouseTracker_.startTracking(startDate, reference, QRectF(bounds.x, bounds.y, bounds.width, bounds.height), scale,
                                framesPerSecond);
    logger.info("Mouse tracking started with scale factor: " + formatNumber(scale));
    // A mouse tracker that didn't start is noticed only by asking it afterwards. The video was
    // configured without a pointer by then, so the warning says that this recording has none; the
    // keyboard is tracked all the same.
    if (!mouseTracker_.isTracking()) {
        setWarning(cursorWarning, cursorNotStartedText);
    }
    keyboardTracker_.startTracking(startDate, reference);
    logger.info("Keyboard tracking started");
}

} // namespace tavren
