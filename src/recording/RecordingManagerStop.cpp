// The stop of a recording: timers, then the recorders in the order they were started,
// then the trackers, and the three logs written into the session folder over the ones
// kept up to date while it ran.
#include "recording/RecordingManager.h"

#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"
#include "models/AnalyticsService.h"
#include "models/AppState.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"

#include <cctype>

namespace tavren {
namespace {

constexpr Logger logger("RecordingManager");

// Writes one log; a failure is logged and returned as its text.
template <typename Write>
std::optional<std::string> saveLog(Write write, const std::string& failureLine)
{
    // Only a std::exception is turned into text, and no text means success. Catching it here lets
    // the stop carry on with the remaining logs and the state reset after one write has failed.
    try {
        write();
        return std::nullopt;
    } catch (const std::exception& error) {
        logger.info(failureLine + error.what());
        return std::string(error.what());
    }
}

// The two logs expose their events differently, one through a method and one through a field;
// these overloads let saveTrackerLog count either with the same call.
std::size_t eventCount(const CursorData& data)
{
    return data.events().size();
}

std::size_t eventCount(const KeyboardData& data)
{
    return data.events.size();
}

} // namespace

// Serves both trackers: the type supplies the file name and the write, the label supplies the log
// wording. Without data or a session folder it returns silently, with no warning set.
template <typename Data>
void RecordingManager::saveTrackerLog(const std::optional<Data>& data, const std::string& label,
                                      std::string_view warningKey, const std::string& warningText)
{
    if (!data || !currentSessionURL_) {
        return;
    }
    const std::filesystem::path file = *currentSessionURL_ / Data::fileName;
    std::string lowercase = label;
    // The label stands inside the failure sentence, so "Cursor" becomes "cursor". The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    lowercase[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowercase[0])));
    const auto failure = saveLog(
        [&] {
            data->write(file);
            logger.info(label + " data saved: " + std::to_string(eventCount(*data)) + " events to " + file.string());
        },
        "Failed to save " + lowercase + " data: ");
    if (failure) {
        setWarning(warningKey, warningText + *failure);
    }
}

// Awaits each recorder before stopping the next, which keeps the stops in sequence. The lambdas
// capture plain pointers read before the first suspension, so the recorders must outlive all three
// awaits.
MainTask<RecordingManager::RecordedFiles> RecordingManager::stopRecorders()
{
    RecordedFiles files;
    ScreenRecorder* screen = screen_.get();
    MicrophoneRecorder* microphone = microphone_.get();
    CameraRecorder* camera = camera_.get();
    files.screen = co_await runOffMain([screen] { return screen->stopCapture(); });
    files.microphone = co_await runOffMain([microphone] { return microphone->stopCapture(); });
    files.camera = co_await runOffMain([camera] { return camera->stopCapture(); });
    co_return files;
}

// Returns the screen recorder's result, or nothing when refused. The trackers and the session
// state are touched only after both awaits, so tracking goes on while the recorders finish.
MainTask<std::optional<std::filesystem::path>> RecordingManager::stopRecording()
{
    // A refusal comes before any change, leaving timers, trackers and state as they were.
    if (isStarting_) {
        logger.info("Stop refused: a recording is starting");
        co_return std::nullopt;
    }
    logger.info("stopRecording called");
    invalidateTimer(recordingTimer_, Field::recordingTimer);
    invalidateTimer(windowFrameTimer_, Field::windowFrameTimer);
    const RecordedFiles files = co_await stopRecorders();
    // Must finish before the final logs are written below, since those replace the files that the
    // checkpoints keep up to date.
    co_await stopLogCheckpoints();

    if (mouseTracker_.isTracking()) {
        logger.info("Stopping mouse tracking...");
        mouseTracker_.stopTracking();
        saveTrackerLog(mouseTracker_.cursorData(), "Cursor", cursorLogWarning,
                       "The cursor movements couldn't be saved, so the cursor can't be edited. ");
    }
    if (keyboardTracker_.isTracking()) {
        logger.info("Stopping keyboard tracking...");
        keyboardTracker_.stopTracking();
        saveTrackerLog(keyboardTracker_.keyboardData(), "Keyboard", keyboardLogWarning,
                       "The pressed keys couldn't be saved, so no shortcuts can be shown. ");
    }
    if (currentMetadata_ && currentSessionURL_ && recordingStartTime_) {
        // Read once, so that the metadata, a pause still open and the analytics all carry the same
        // length.
        const double duration = secondsSinceStart();
        RecordingMetadata metadata = *currentMetadata_;
        metadata.duration = duration;
        // These flags follow what the recorders delivered: one that returned no file counts as not
        // enabled, whatever the metadata said before.
        metadata.microphoneEnabled = files.microphone.has_value();
        metadata.cameraEnabled = files.camera.has_value();
        // Stopping while paused closes the pause at the end of the recording: paused at 40 s and
        // stopped at 55 s gives a period from 40 to 55.
        if (currentPauseStartTime_) {
            metadata.pausePeriods.push_back(PausePeriod{*currentPauseStartTime_, duration});
        }
        const std::filesystem::path file = *currentSessionURL_ / RecordingMetadata::fileName;
        const auto failure = saveLog(
            [&] {
                metadata.write(file);
                logger.info("Metadata saved to " + file.string());
                logger.info("Duration: " + formatNumber(duration) +
                            " seconds, Pause periods: " + std::to_string(metadata.pausePeriods.size()));
            },
            "Failed to save metadata: ");
        if (failure) {
            setWarning(metadataLogWarning,
                       "The recording's details couldn't be saved, so its pauses can't be removed. " + *failure);
        }
        // Sent even when the metadata could not be saved; the count includes a pause closed just
        // above.
        AnalyticsService(analytics_).trackRecordingStopped(static_cast<std::int64_t>(metadata.pausePeriods.size()),
                                                           duration);
    }
    // The reset lies outside the condition above, so it also runs when there was no metadata,
    // session folder or start time.
    currentMetadata_.reset();
    emit changed(Field::currentMetadata);
    assign(currentPauseStartTime_, std::nullopt, Field::currentPauseStartTime);
    // A later stop must never measure from this recording.
    assign(recordingStartTime_, std::nullopt, Field::recordingStartTime);
    appState_.setIsRecording(false);
    appState_.setIsPaused(false);
    appState_.setMicrophoneLevel(0);
    co_return files.screen;
}

} // namespace tavren
