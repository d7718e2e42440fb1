#pragma once
// What the pointer and key trackers share: the tracking and paused flags (announced only
// when they change), the recording's time zero on the wall clock and on the host clock,
// and the input tap while tracking. Main thread only.

// moc cannot read the C++20 library headers that Date.h brings in; it needs none of them.
#ifndef Q_MOC_RUN
#include "platform/Date.h"
#endif
#include "platform/HostClock.h"
#include "platform/input/InputEventSource.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tavren {

class TrackingState : public QObject {
    Q_OBJECT

public:
    ~TrackingState() override;

    bool isTracking() const { return isTracking_; }
    bool isPaused() const { return isPaused_; }
    const std::optional<Date>& recordingStartTime() const { return recordingStartTime_; }

signals:
    void isTrackingChanged();
    void isPausedChanged();
    void recordingStartTimeChanged();

protected:
    TrackingState(InputEventSource& input, std::function<HostTime()> clock, QObject* parent);

    void setIsPaused(bool value);
    // `startDate` is the wall-clock moment of `startHostTime`.
    void setStart(Date startDate, HostTime startHostTime);
    // Seconds on the host clock since the start's host time: a change of the wall clock
    // during a recording moves nothing.
    double secondsSinceStart() const;
    // Installs the tap and starts tracking; false when the input refuses the tap.
    bool beginTracking(InputEventMask mask, InputEventSource::Callback callback);
    // Removes the tap and leaves tracking and pause.
    void endTracking();

    InputEventSource& input_;

private:
    void setIsTracking(bool value);

    std::function<HostTime()> clock_;
    bool isTracking_ = false;
    bool isPaused_ = false;
    std::optional<Date> recordingStartTime_;
    HostTime startHostTime_ = 0;
    std::unique_ptr<InputTap> eventTap_;
};

} // namespace tavren
