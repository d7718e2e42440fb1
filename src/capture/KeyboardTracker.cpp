#include "capture/KeyboardTracker.h"

#include "platform/ChangeValue.h"
#include "platform/DebugLog.h"
#include "platform/input/InputEvent.h"

#include <string>

namespace tavren {

KeyboardTracker& KeyboardTracker::shared()
{
    // Kept for the life of the application, like the input source it listens to.
    static auto* tracker = new KeyboardTracker(systemInputSource(), PreferencesStore::standard());
    return *tracker;
}

KeyboardTracker::KeyboardTracker(InputEventSource& input, PreferencesStore& preferences,
                                 std::function<HostTime()> clock, QObject* parent)
    : QObject(parent)
    , input_(input)
    , preferences_(preferences)
    , clock_(std::move(clock))
{
}

KeyboardTracker::~KeyboardTracker() = default;

void KeyboardTracker::setIsTracking(bool value)
{
    if (changeValue(isTracking_, value)) {
        emit isTrackingChanged();
    }
}

void KeyboardTracker::setIsPaused(bool value)
{
    if (changeValue(isPaused_, value)) {
        emit isPausedChanged();
    }
}

void KeyboardTracker::startTracking(Date startDate, HostTime startHostTime)
{
    if (isTracking_) {
        debugLog("[KeyboardTracker] Already tracking");
        return;
    }
    debugLog("[KeyboardTracker] Starting tracking...");
    if (changeValue(recordingStartTime_, startDate)) {
        emit recordingStartTimeChanged();
    }
    startHostTime_ = startHostTime;
    if (!events_.empty()) {
        events_.clear();
        emit eventsChanged();
    }
    if (changeValue(recordsSingleKeys_, preferences_.boolean(recordSingleKeysKey).value_or(false))) {
        emit recordsSingleKeysChanged();
    }
    eventTap_ = input_.createTap(inputEventBit(InputEventType::keyDown),
                                 [this](const InputEvent& event) { handleKeyEvent(event); });
    if (!eventTap_) {
        debugLog("[KeyboardTracker] Failed to create event tap. Accessibility permission may be required.");
        return;
    }
    setIsTracking(true);
    debugLog("[KeyboardTracker] Event tap created and enabled");
}

void KeyboardTracker::pauseTracking()
{
    if (!isTracking_ || isPaused_) {
        return;
    }
    setIsPaused(true);
    debugLog("[KeyboardTracker] Tracking paused");
}

void KeyboardTracker::resumeTracking()
{
    if (!isTracking_ || !isPaused_) {
        return;
    }
    setIsPaused(false);
    debugLog("[KeyboardTracker] Tracking resumed");
}

std::vector<KeyboardEvent> KeyboardTracker::stopTracking()
{
    if (isTracking_) {
        debugLog("[KeyboardTracker] Stopping tracking...");
        debugLog("[KeyboardTracker] Total events captured: " + std::to_string(events_.size()));
        eventTap_.reset();
        setIsTracking(false);
        setIsPaused(false);
    }
    return events_;
}

std::optional<KeyboardData> KeyboardTracker::keyboardData() const
{
    if (!recordingStartTime_) {
        return std::nullopt;
    }
    return KeyboardData{KeyboardData::currentVersion, *recordingStartTime_, events_};
}

void KeyboardTracker::handleKeyEvent(const InputEvent& event)
{
    if (event.type != InputEventType::keyDown || !recordingStartTime_ || isPaused_) {
        return;
    }
    const double t = hostSecondsBetween(startHostTime_, clock_());
    const ModifierKeys modifiers = ModifierKeys::fromEventFlags(event.flags, event.keyCode);
    if (!KeyboardEvent::isLoggedPress(event.keyCode, modifiers, recordsSingleKeys_)) {
        return;
    }
    events_.push_back(
        KeyboardEvent{t, KeyboardEventType::keyDown, event.keyCode, event.charactersIgnoringModifiers, modifiers});
    emit eventsChanged();
}

} // namespace tavren
