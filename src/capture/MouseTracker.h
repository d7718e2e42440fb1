#pragma once
// Logs the pointer while a recording runs: moves (thinned to the recording's frame rate,
// drags included), presses and releases of the left and right buttons, wheel steps and the
// cursor's shape, each with its place on the display and in the recorded area. It only
// listens: no event is delayed, changed or swallowed. Main thread only.
//
// Time stamps are seconds on the monotonic host clock since the start's host time, the
// moment the start date names, so that a change of the wall clock during a recording cannot
// shift the pointer against the video. Pauses stay on that clock; the recording's pause
// periods remove them later.

#include "capture/TrackingState.h"
#ifndef Q_MOC_RUN // see TrackingState.h
#include "models/CursorData.h"
#endif
#include "models/CursorType.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tavren {

class MouseTracker final : public TrackingState {
    Q_OBJECT

public:
    // Whether pointer tracking is possible at all (the session's input can be listened to).
    static bool canCreateEventTap(InputEventSource& input);

    MouseTracker(InputEventSource& input, std::function<CursorType()> currentCursorType,
                 std::function<HostTime()> clock = hostTimeNow, QObject* parent = nullptr);
    ~MouseTracker() override;

    // `startDate` is the wall-clock moment of `startHostTime`, the recording's time zero;
    // `recordedArea` is in global display points (top-left, y down); `frameRate` at least 1.
    void startTracking(Date startDate, HostTime startHostTime, QRectF recordedArea, double displayScaleFactor,
                       int frameRate);
    void pauseTracking();
    void resumeTracking();
    // Ends tracking; the log and the start date stay for cursorData().
    std::vector<CursorEvent> stopTracking();
    // None when no start ever set a start date.
    std::optional<CursorData> cursorData() const;

    // The recorded area's frame now (it follows a recorded window); relative places are
    // mapped from it into the area's size at the start.
    QRectF liveFrame() const { return liveFrame_; }
    void setLiveFrame(QRectF frame);

    const std::vector<CursorEvent>& events() const { return events_; }
    QPointF recordedAreaOrigin() const { return recordedAreaOrigin_; }
    QSizeF recordedAreaSize() const { return recordedAreaSize_; }
    CursorType cursorType() const { return cursorType_; }
    double lastCursorTypeCheck() const { return lastCursorTypeCheck_; }
    double displayScaleFactor() const { return displayScaleFactor_; }
    int frameRate() const { return frameRate_; }
    double lastMoveEventTime() const { return lastMoveEventTime_; }
    double samplingInterval() const { return samplingInterval_; }
    int totalEventsReceived() const { return totalEventsReceived_; }

signals:
    void eventsChanged();
    void liveFrameChanged();
    void cursorTypeChanged();

private:
    void append(CursorEvent event);
    QPointF relative(QPointF location) const;
    void recordInitialPosition(double timestamp);
    void handleEvent(const InputEvent& event);

    std::function<CursorType()> currentCursorType_;
    std::vector<CursorEvent> events_;
    QPointF recordedAreaOrigin_;
    QSizeF recordedAreaSize_{0, 0};
    QRectF liveFrame_;
    CursorType cursorType_ = CursorType::arrow;
    double lastCursorTypeCheck_ = -std::numeric_limits<double>::infinity();
    double displayScaleFactor_ = 1.0;
    int frameRate_ = 60;
    double lastMoveEventTime_ = 0;
    double samplingInterval_ = 1.0 / 60;
    int totalEventsReceived_ = 0;
};

} // namespace tavren
