/*
 * Keeps flags that signal only a real change, and owns the input tap that goes with tracking.
 * beginTracking installs the tap before raising the flag; endTracking removes it before clearing
 * tracking and pause.
 */
#include "capture/TrackingState.h"

#include "platform/ChangeValue.h"

namespace tavren {

TrackingState::TrackingState(InputEventSource& input, std::function<HostTime()> clock, QObject* parent)
    : QObject(parent)
    , input_(input)
    , clock_(std::move(clock))
{
}

TrackingState::~TrackingState() = default;

void TrackingState::setIsTracking(bool value)
{
    if (changeValue(isTracking_, value)) {
        emit isTrackingChanged();
    }
}

void TrackingState::setIsPaused(bool value)
{
    if (changeValue(isPaused_, value)) {
        emit isPausedChanged();
    }
}

void TrackingState::setStart(Date startDate, HostTime startHostTime)
{
    if (changeValue(recordingStartTime_, startDate)) {
        emit recordingStartTimeChanged();
    }
    // Stored even when the date is unchanged and no signal was sent, because secondsSinceStart
    // measures from here.
    startHostTime_ = startHostTime;
}

double TrackingState::secondsSinceStart() const
{
    return hostSecondsBetween(startHostTime_, clock_());
}

bool TrackingState::beginTracking(InputEventMask mask, InputEventSource::Callback callback)
{
    // A null tap means refusal and leaves the tracking flag as it was.
    eventTap_ = input_.createTap(mask, std::move(callback));
    if (eventTap_) {
        setIsTracking(true);
    }
    return eventTap_ != nullptr;
}

void TrackingState::endTracking()
{
    eventTap_.reset();
    setIsTracking(false);
    setIsPaused(false);
}

} // namespace tavren
