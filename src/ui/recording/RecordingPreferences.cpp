/*
 * Reads each setting from the store on every call and supplies the fallback at that point, so a
 * changed preference takes effect at the next read.
 */
#include "ui/recording/RecordingPreferences.h"

namespace tavren {

long long countdownSeconds(const PreferencesStore& preferences)
{
    return preferences.integer(recordingCountdownKey).value_or(3);
}

bool restartKeepsPanel(const PreferencesStore& preferences)
{
    const auto stored = preferences.integer(recordingCountdownKey);
    // A missing value gives false, matching the fallback of 3 above.
    return stored && *stored <= 0;
}

bool hidesDockIconWhileRecording(const PreferencesStore& preferences)
{
    return preferences.boolean(hideDockIconWhileRecordingKey).value_or(true);
}

bool highlightsRecordedArea(const PreferencesStore& preferences)
{
    return preferences.boolean(highlightRecordedAreaKey).value_or(true);
}

} // namespace tavren
