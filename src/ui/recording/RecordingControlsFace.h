#pragma once
// What the recording panel shows for the state of the running recording.

#include "ui/recording/RecordingBusyGate.h"

#include <optional>
#include <string>

namespace tavren {

enum class RecordingTint { red, orange };

struct RecordingControlsFace {
    std::string timeText;
    RecordingTint tint = RecordingTint::red;   // of the time, the dot and the status word
    std::string statusText;                     // "REC" or "Paused"
    std::string accessibleStatus;               // "Recording" or "Paused"
    std::string pauseIcon;                      // "pause.fill" while running, "play.fill" while paused
    bool dotPulses = false;
    bool showsWarning = false;
    // Pause, restart and delete wait until the recording has started.
    bool pauseEnabled = false;
    bool restartEnabled = false;
    bool deleteEnabled = false;
    bool stopEnabled = false;

    bool operator==(const RecordingControlsFace&) const = default;
};

RecordingControlsFace recordingControlsFace(double duration, bool isPaused, const std::optional<std::string>& warning,
                                            const RecordingActivity& activity, bool reduceMotion);

} // namespace tavren
