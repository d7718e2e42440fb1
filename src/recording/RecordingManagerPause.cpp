// Pause and resume (only noted as pause periods: every recorder keeps recording), the
// recording clock in content time, and following a recorded window that moves.
#include "recording/RecordingManager.h"

#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"
#include "models/AppState.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"

#include <algorithm>

namespace tavren {
namespace {

constexpr Logger logger("RecordingManager");

constexpr std::chrono::milliseconds clockInterval{100};
constexpr std::chrono::milliseconds windowCheckInterval{200};
} // namespace

// Wall-clock seconds with pauses included. The start time is dereferenced unchecked, so callers
// first make sure that recordingStartTime_ is set.
double RecordingManager::secondsSinceStart() const
{
    return clock_->now().secondsSinceReferenceDate - recordingStartTime_->secondsSinceReferenceDate;
}

// Expects an empty timer field, as pauseRecording leaves it, because setTimer would not stop a
// timer already there.
void RecordingManager::startRecordingClock()
{
    setTimer(recordingTimer_, makeRepeatingTimer(clockInterval, [this] { updateRecordingDuration(); }),
             Field::recordingTimer);
}

void RecordingManager::pauseRecording()
{
    // A start under way may already have set the start time, so this is tested before it.
    if (isStarting_) {
        logger.info("Pause refused: a recording is starting");
        return;
    }
    if (!recordingStartTime_) {
        return;
    }
    const double pauseStart = secondsSinceStart();
    assign(currentPauseStartTime_, pauseStart, Field::currentPauseStartTime);
    logger.info("Recording paused at " + formatNumber(pauseStart) + " seconds");
    if (mouseTracker_.isTracking()) {
        mouseTracker_.pauseTracking();
    }
    if (keyboardTracker_.isTracking()) {
        keyboardTracker_.pauseTracking();
    }
    appState_.setIsPaused(true);
    invalidateTimer(recordingTimer_, Field::recordingTimer);
}

void RecordingManager::resumeRecording()
{
    if (!recordingStartTime_ || !currentPauseStartTime_) {
        return;
    }
    // Copied out because the field is cleared before the log line below still needs the value.
    const double pauseStart = *currentPauseStartTime_;
    const double resumeTime = secondsSinceStart();
    if (currentMetadata_) {
        // The metadata is edited in place, which bypasses assign, so the change has to be
        // announced by hand.
        currentMetadata_->pausePeriods.push_back(PausePeriod{pauseStart, resumeTime});
        emit changed(Field::currentMetadata);
    }
    assign(currentPauseStartTime_, std::nullopt, Field::currentPauseStartTime);
    logger.info("Recording resumed at " + formatNumber(resumeTime) + " seconds (paused for " +
                formatNumber(resumeTime - pauseStart) + " seconds)");
    if (appState_.hasAccessibilityPermission()) {
        mouseTracker_.resumeTracking();
        keyboardTracker_.resumeTracking();
    }
    // Has to be false by the first tick of the new clock, or updateRecordingDuration would return
    // without writing a duration.
    appState_.setIsPaused(false);
    startRecordingClock();
}

// Shows content time: the time since the start less the finished pauses. At 20 seconds, with
// pauses from 5 to 8 and from 12 to 14, the duration is 20 - 3 - 2 = 15.
void RecordingManager::updateRecordingDuration()
{
    if (!recordingStartTime_ || appState_.isPaused()) {
        return;
    }
    const double elapsed = secondsSinceStart();
    std::vector<PausePeriod> periods = currentMetadata_ ? currentMetadata_->pausePeriods : std::vector<PausePeriod>{};
    std::sort(periods.begin(), periods.end(),
              [](const PausePeriod& a, const PausePeriod& b) { return a.pauseTime < b.pauseTime; });
    double duration = elapsed;
    for (const PausePeriod& period : periods) {
        // A period is counted only up to the present moment, which matters if the wall clock is
        // set back. At 10 seconds a pause from 8 to 12 takes off 2, not 4, and one starting at 11
        // takes off nothing.
        if (period.pauseTime < elapsed) {
            duration -= std::min(period.resumeTime, elapsed) - period.pauseTime;
        }
    }
    appState_.setRecordingDuration(duration);
    // The level is fed from this same tick, so a pause stops these updates too.
    appState_.setMicrophoneLevel(microphone_->audioLevel());
}

void RecordingManager::startWindowFrameTracking(std::uint32_t windowID, Rect frame)
{
    // A new call replaces the window being followed, so one tracking timer runs at a time.
    invalidateTimer(windowFrameTimer_, Field::windowFrameTimer);
    // Shared between the callback and its copies, so each tick compares with the frame last seen
    // and not with the first one.
    auto lastBounds = std::make_shared<Rect>(frame);
    setTimer(windowFrameTimer_, makeRepeatingTimer(windowCheckInterval, [this, windowID, lastBounds] {
                 const std::optional<Rect> bounds = displays_->windowBounds(windowID);
                 // A window that gives no bounds is skipped and the last frame kept; polling goes
                 // on in case bounds come back.
                 if (!bounds || *bounds == *lastBounds) {
                     return;
                 }
                 *lastBounds = *bounds;
                 // Runs in a later turn, outside the timer's callback, with the frame captured by
                 // value. The mouse tracker gets the new frame before listeners hear of the move.
                 postToSelf([this, moved = *bounds] {
                     mouseTracker_.setLiveFrame(QRectF(moved.x, moved.y, moved.width, moved.height));
                     emit recordedWindowFrameChanged(moved);
                 });
             }),
             Field::windowFrameTimer);
}

} // namespace tavren
