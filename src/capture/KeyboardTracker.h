#pragma once
// Logs the key presses worth showing in the finished video while a recording runs: presses
// with Command, Option or Control, presses of the editing and navigation keys that show
// alone, presses that carry the fn flag, and every press when "recordSingleKeys" is on. It
// only listens: no key is delayed, changed or swallowed. Main thread only.
//
// Time stamps are seconds on the monotonic host clock since the start's host time, the
// moment the start date names, so that a change of the wall clock during a recording cannot
// shift the labels against the video.

#include "models/KeyboardData.h"
#include "platform/Date.h"
#include "platform/HostClock.h"
#include "platform/PreferencesStore.h"
#include "platform/input/InputEventSource.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tavren {

class KeyboardTracker final : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view recordSingleKeysKey = "recordSingleKeys";

    // The instance of the application, on the session's input and the standard preferences.
    static KeyboardTracker& shared();

    KeyboardTracker(InputEventSource& input, PreferencesStore& preferences,
                    std::function<HostTime()> clock = hostTimeNow, QObject* parent = nullptr);
    ~KeyboardTracker() override;

    // `startDate` is the wall-clock moment of `startHostTime`, the recording's time zero.
    void startTracking(Date startDate, HostTime startHostTime);
    void pauseTracking();
    void resumeTracking();
    // Ends tracking; the log and the start date stay for keyboardData().
    std::vector<KeyboardEvent> stopTracking();
    // None when no start ever set a start date.
    std::optional<KeyboardData> keyboardData() const;

    bool isTracking() const { return isTracking_; }
    bool isPaused() const { return isPaused_; }
    const std::vector<KeyboardEvent>& events() const { return events_; }
    const std::optional<Date>& recordingStartTime() const { return recordingStartTime_; }
    bool recordsSingleKeys() const { return recordsSingleKeys_; }

signals:
    void isTrackingChanged();
    void isPausedChanged();
    void eventsChanged();
    void recordingStartTimeChanged();
    void recordsSingleKeysChanged();

private:
    void setIsTracking(bool value);
    void setIsPaused(bool value);
    void handleKeyEvent(const InputEvent& event);

    InputEventSource& input_;
    PreferencesStore& preferences_;
    std::function<HostTime()> clock_;

    bool isTracking_ = false;
    bool isPaused_ = false;
    std::vector<KeyboardEvent> events_;
    std::unique_ptr<InputTap> eventTap_;
    std::optional<Date> recordingStartTime_;
    HostTime startHostTime_ = 0;
    bool recordsSingleKeys_ = false;
};

} // namespace tavren
