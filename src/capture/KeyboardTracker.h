#pragma once
// Logs the key presses worth showing in the finished video while a recording runs: presses
// with Command, Option or Control, presses of the editing and navigation keys that show
// alone, presses that carry the fn flag, and every press when "recordSingleKeys" is on. It
// only listens: no key is delayed, changed or swallowed. Main thread only.
//
// Time stamps are seconds on the monotonic host clock since the start's host time, the
// moment the start date names, so that a change of the wall clock during a recording cannot
// shift the labels against the video.

#include "capture/TrackingState.h"
#ifndef Q_MOC_RUN // see TrackingState.h
#include "models/KeyboardData.h"
#endif
#include "platform/PreferencesStore.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tavren {

class KeyboardTracker final : public TrackingState {
    Q_OBJECT

public:
    static constexpr std::string_view recordSingleKeysKey = "recordSingleKeys";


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

    const std::vector<KeyboardEvent>& events() const { return events_; }
    bool recordsSingleKeys() const { return recordsSingleKeys_; }

signals:
    void eventsChanged();
    void recordsSingleKeysChanged();

private:
    void handleKeyEvent(const InputEvent& event);

    PreferencesStore& preferences_;
    std::vector<KeyboardEvent> events_;
    bool recordsSingleKeys_ = false;
};

} // namespace tavren
