/*
 * Holds the application's observable state and mirrors part of it in the preferences store. Each
 * setter ends in assign, which updates the field and emits the matching signal. Setters of
 * persistent values write the store first, and the constructor reads those values back through the
 * same setters. Recording state, permissions and the microphone level live in memory only.
 */
#include "models/AppState.h"

#include "platform/ChangeValue.h"

namespace tavren {

AppState::AppState(PreferencesStore& preferences, QObject* parent) : QObject(parent), preferences_(preferences)
{
    // Runs before anyone can connect to this object, so the signals emitted while loading reach no
    // slot; observers have to read the initial values themselves.
    loadSettings();
}

// The common end of the setters. U is deduced apart from T, so a caller can pass a value to copy
// or one to move into the field.
template <typename T, typename U>
void AppState::assign(T& field, U&& value, void (AppState::*changed)())
{
    // The signal goes out only when changeValue returns true, and after the field was handed to
    // it, so a slot that calls the getter sees the new value.
    if (changeValue(field, std::forward<U>(value))) {
        emit(this->*changed)();
    }
}

// No value is stored as a missing key, not as an empty text, so loading gives back std::nullopt.
void AppState::storeOptionalText(std::string_view key, const std::optional<std::string>& value)
{
    if (value) {
        preferences_.set(key, *value);
    } else {
        preferences_.remove(key);
    }
}

// Goes through the setters, so each value found is also written back to the store. A missing
// switch, mode or resolution leaves its field as it is, which in the constructor means the
// member's default.
void AppState::loadSettings()
{
    // The two device IDs need no check: a missing key reads as std::nullopt, which is itself a
    // valid choice.
    setSelectedMicrophoneID(preferences_.string(selectedMicrophoneIDKey));
    setSelectedCameraID(preferences_.string(selectedCameraIDKey));
    if (const auto value = preferences_.boolean(isMicrophoneEnabledKey)) {
        setIsMicrophoneEnabled(*value);
    }
    if (const auto value = preferences_.boolean(isCameraEnabledKey)) {
        setIsCameraEnabled(*value);
    }
    if (const auto value = preferences_.boolean(isSystemAudioEnabledKey)) {
        setIsSystemAudioEnabled(*value);
    }
    if (const auto text = preferences_.string(systemAudioModeKey)) {
        // A text that matches no mode is skipped: the field keeps its value and the stored text
        // stays until the next setSystemAudioMode.
        if (const auto mode = enumFromText<SystemAudioMode>(*text)) {
            setSystemAudioMode(*mode);
        }
    }
    if (auto text = preferences_.string(cameraResolutionKey)) {
        setCameraResolution(std::move(*text));
    }
}

// Covers the seven values that loadSettings reads. The device ID keys are removed while the other
// five are stored explicitly; the last project path, the selection and the recording state are
// left alone.
void AppState::resetSettings()
{
    setSelectedMicrophoneID(std::nullopt);
    setSelectedCameraID(std::nullopt);
    setIsMicrophoneEnabled(true);
    setIsCameraEnabled(false);
    setIsSystemAudioEnabled(true);
    setSystemAudioMode(SystemAudioMode::all);
    setCameraResolution(std::string(defaultCameraResolution));
}

std::optional<std::filesystem::path> AppState::lastProjectURL() const
{
    // Read from the store on each call, not from currentProjectURL_, so it also works in a new
    // session before a project is open.
    const auto path = preferences_.string(lastProjectPathKey);
    std::error_code error;
    // With the error code a failed lookup counts as not existing instead of throwing. The stored
    // path is kept, so a project on a drive that comes back is found again.
    if (!path || !std::filesystem::exists(*path, error)) {
        return std::nullopt;
    }
    return std::filesystem::path(*path);
}

void AppState::setIsRecording(bool value) { assign(isRecording_, value, &AppState::isRecordingChanged); }
void AppState::setIsPaused(bool value) { assign(isPaused_, value, &AppState::isPausedChanged); }
void AppState::setRecordingDuration(double value)
{
    assign(recordingDuration_, value, &AppState::recordingDurationChanged);
}
void AppState::setRecordingWarning(std::optional<std::string> value)
{
    assign(recordingWarning_, std::move(value), &AppState::recordingWarningChanged);
}
// Source, display, window and area are independent here: setting one does not clear the others.
void AppState::setSelectedSource(std::optional<RecordingSource> value)
{
    assign(selectedSource_, value, &AppState::selectedSourceChanged);
}
void AppState::setSelectedDisplayID(std::optional<std::uint32_t> value)
{
    assign(selectedDisplayID_, value, &AppState::selectedDisplayIDChanged);
}
void AppState::setSelectedWindowID(std::optional<std::uint32_t> value)
{
    assign(selectedWindowID_, value, &AppState::selectedWindowIDChanged);
}
void AppState::setSelectedArea(std::optional<Rect> value)
{
    assign(selectedArea_, value, &AppState::selectedAreaChanged);
}

void AppState::setSelectedMicrophoneID(std::optional<std::string> value)
{
    // Stored before assign because the value is moved from there. It also means a slot of the
    // signal finds the store up to date, and that the store is written even when the field does
    // not change.
    storeOptionalText(selectedMicrophoneIDKey, value);
    assign(selectedMicrophoneID_, std::move(value), &AppState::selectedMicrophoneIDChanged);
}
void AppState::setSelectedCameraID(std::optional<std::string> value)
{
    storeOptionalText(selectedCameraIDKey, value);
    assign(selectedCameraID_, std::move(value), &AppState::selectedCameraIDChanged);
}
void AppState::setIsMicrophoneEnabled(bool value)
{
    preferences_.set(isMicrophoneEnabledKey, value);
    assign(isMicrophoneEnabled_, value, &AppState::isMicrophoneEnabledChanged);
}
void AppState::setIsCameraEnabled(bool value)
{
    preferences_.set(isCameraEnabledKey, value);
    assign(isCameraEnabled_, value, &AppState::isCameraEnabledChanged);
}
void AppState::setIsSystemAudioEnabled(bool value)
{
    preferences_.set(isSystemAudioEnabledKey, value);
    assign(isSystemAudioEnabled_, value, &AppState::isSystemAudioEnabledChanged);
}
void AppState::setSystemAudioMode(SystemAudioMode value)
{
    // Stored as the text that enumFromText reads back in loadSettings; renaming a mode's text
    // would make saved choices fall back to the default.
    preferences_.set(systemAudioModeKey, std::string(enumToText(value)));
    assign(systemAudioMode_, value, &AppState::systemAudioModeChanged);
}
void AppState::setCameraResolution(std::string value)
{
    preferences_.set(cameraResolutionKey, value);
    assign(cameraResolution_, std::move(value), &AppState::cameraResolutionChanged);
}

void AppState::setMicrophoneLevel(float value) { assign(microphoneLevel_, value, &AppState::microphoneLevelChanged); }
void AppState::setIsEditorVisible(bool value) { assign(isEditorVisible_, value, &AppState::isEditorVisibleChanged); }

void AppState::setCurrentProjectURL(std::optional<std::filesystem::path> value)
{
    // Clearing the current project keeps the stored path, so lastProjectURL can still offer the
    // project that was open last.
    if (value) {
        preferences_.set(lastProjectPathKey, value->string());
    }
    assign(currentProjectURL_, std::move(value), &AppState::currentProjectURLChanged);
}
void AppState::setJustRecordedProjectURL(std::optional<std::filesystem::path> value)
{
    assign(justRecordedProjectURL_, std::move(value), &AppState::justRecordedProjectURLChanged);
}

void AppState::setHasScreenRecordingPermission(bool value)
{
    assign(hasScreenRecordingPermission_, value, &AppState::hasScreenRecordingPermissionChanged);
}
void AppState::setHasMicrophonePermission(bool value)
{
    assign(hasMicrophonePermission_, value, &AppState::hasMicrophonePermissionChanged);
}
void AppState::setHasCameraPermission(bool value)
{
    assign(hasCameraPermission_, value, &AppState::hasCameraPermissionChanged);
}
void AppState::setHasAccessibilityPermission(bool value)
{
    assign(hasAccessibilityPermission_, value, &AppState::hasAccessibilityPermissionChanged);
}
// Not written to the preferences here, nor read by loadSettings, so a new AppState starts from the
// member's default.
void AppState::setHasCompletedOnboarding(bool value)
{
    assign(hasCompletedOnboarding_, value, &AppState::hasCompletedOnboardingChanged);
}

} // namespace tavren
