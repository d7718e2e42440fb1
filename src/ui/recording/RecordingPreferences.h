#pragma once
// The preferences the recording flow reads at the moment it needs them.

#include "platform/PreferencesStore.h"

#include <string_view>

namespace tavren {

inline constexpr std::string_view recordingCountdownKey = "recordingCountdown";
inline constexpr std::string_view hideDockIconWhileRecordingKey = "hideDockIconWhileRecording";
inline constexpr std::string_view highlightRecordedAreaKey = "highlightRecordedArea";

// Seconds of countdown before a recording starts: the stored whole number, 3 when it is
// missing or of another type; 0 or less starts at once.
long long countdownSeconds(const PreferencesStore& preferences);

// A restart keeps the panel on screen only when the stored countdown is a whole number of
// 0 or less.
bool restartKeepsPanel(const PreferencesStore& preferences);

// The application's icon leaves the task bar while recording unless the stored value is
// false.
bool hidesDockIconWhileRecording(const PreferencesStore& preferences);

// A window or area recording darkens the screen around it unless the stored value is false.
bool highlightsRecordedArea(const PreferencesStore& preferences);

} // namespace tavren
