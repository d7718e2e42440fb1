/*
 * Collects key presses between a start and a stop into a log with times relative to the start. The
 * base class holds the tap, the start time and the paused state; this class chooses which presses
 * enter the log. A stop ends the tap but keeps the log, which can be read until the next start
 * clears it.
 */
#include "capture/KeyboardTracker.h"

#include "platform/ChangeValue.h"
#include "platform/Logger.h"
#include "platform/input/InputEvent.h"

#include <string>

namespace tavren {

namespace {
constexpr Logger logger("KeyboardTracker");
} // namespace

KeyboardTracker::KeyboardTracker(InputEventSource& input, PreferencesStore& preferences,
                                 std::function<HostTime()> clock, QObject* parent)
    : TrackingState(input, std::move(clock), parent)
    , preferences_(preferences)
{
}

KeyboardTracker::~KeyboardTracker() = default;

void KeyboardTracker::startTracking(Date startDate, HostTime startHostTime)
{
    if (isTracking()) {
        logger.info("Already tracking");
        return;
    }
    logger.info("Starting tracking...");
    setStart(startDate, startHostTime);
    // Cleared at the start and not at the stop, so the last recording's log stays readable in
    // between.
    if (!events_.empty()) {
        events_.clear();
        emit eventsChanged();
    }
    // The preference is read once per start; changing it during a recording takes effect at the
    // next one.
    if (changeValue(recordsSingleKeys_, preferences_.boolean(recordSingleKeysKey).value_or(false))) {
        emit recordsSingleKeysChanged();
    }
    if (!beginTracking(inputEventBit(InputEventType::keyDown),
                       [this](const InputEvent& event) { handleKeyEvent(event); })) {
        logger.info("Failed to create event tap. Accessibility permission may be required.");
        return;
    }
    logger.info("Event tap created and enabled");
}

void KeyboardTracker::pauseTracking()
{
    if (!isTracking() || isPaused()) {
        return;
    }
    // The tap stays installed during a pause; handleKeyEvent drops what arrives.
    setIsPaused(true);
    logger.info("Tracking paused");
}

void KeyboardTracker::resumeTracking()
{
    if (!isTracking() || !isPaused()) {
        return;
    }
    setIsPaused(false);
    logger.info("Tracking resumed");
}

std::vector<KeyboardEvent> KeyboardTracker::stopTracking()
{
    if (isTracking()) {
        logger.info("Stopping tracking...");
        logger.info("Total events captured: " + std::to_string(events_.size()));
        endTracking();
    }
    // A call while not tracking returns the last log again, or an empty one if nothing was logged.
    return events_;
}

std::optional<KeyboardData> KeyboardTracker::keyboardData() const
{
    if (!recordingStartTime()) {
        return std::nullopt;
    }
    return KeyboardData{KeyboardData::currentVersion, *recordingStartTime(), events_};
}

void KeyboardTracker::handleKeyEvent(const InputEvent& event)
{
    if (event.type != InputEventType::keyDown || !recordingStartTime() || isPaused()) {
        return;
    }
    // The time is taken before the press is filtered, so the filter's own work does not delay the
    // stamp.
    const double t = secondsSinceStart();
    const ModifierKeys modifiers = ModifierKeys::fromEventFlags(event.flags, event.keyCode);
    // With single keys off, ordinary typing is rejected here and never reaches the log.
    if (!KeyboardEvent::isLoggedPress(event.keyCode, modifiers, recordsSingleKeys_)) {
        return;
    }
    events_.push_back(
        KeyboardEvent{t, KeyboardEventType::keyDown, event.keyCode, event.charactersIgnoringModifiers, modifiers});
    emit eventsChanged();
}

} // namespace tavren
