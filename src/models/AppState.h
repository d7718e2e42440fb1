#pragma once
// The one application-wide state object: what the next or running recording captures,
// the live state of a running recording, the microphone level, the project open in the
// editor and what the system permits. The editor's own state lives with the editor's window. The capture choices (device identifiers, the three
// switches, the system-audio mode and the camera resolution) are kept in the preferences
// store across launches, and the open project's folder as "lastProjectPath".
//
// Every setter announces through the field's ...Changed signal only when the value really
// changes (a NaN always counts as a change).
// The stored fields write their key at every assignment, changed or not. Main thread only.

#include "platform/EnumText.h"
#include "platform/Geometry.h"
#include "platform/PreferencesStore.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {


class AppState final : public QObject {
    Q_OBJECT

public:
    enum class RecordingSource { display, window, area };
    enum class SystemAudioMode { all, none };

    // Preference keys of the stored fields.
    static constexpr std::string_view selectedMicrophoneIDKey = "selectedMicrophoneID";
    static constexpr std::string_view selectedCameraIDKey = "selectedCameraID";
    static constexpr std::string_view isMicrophoneEnabledKey = "isMicrophoneEnabled";
    static constexpr std::string_view isCameraEnabledKey = "isCameraEnabled";
    static constexpr std::string_view isSystemAudioEnabledKey = "isSystemAudioEnabled";
    static constexpr std::string_view systemAudioModeKey = "systemAudioMode";
    static constexpr std::string_view cameraResolutionKey = "cameraResolution";
    static constexpr std::string_view lastProjectPathKey = "lastProjectPath";

    static constexpr std::string_view defaultCameraResolution = "720p";

    // Initial values, then loadSettings() from `preferences`, which must outlive the state.
    explicit AppState(PreferencesStore& preferences, QObject* parent = nullptr);

    // Reads the stored fields; values of the wrong type count as absent.
    void loadSettings();
    // Assigns the stored fields their initial values (and so stores those).
    void resetSettings();
    // The stored "lastProjectPath" when something exists at that path now.
    std::optional<std::filesystem::path> lastProjectURL() const;

    bool isRecording() const { return isRecording_; }
    bool isPaused() const { return isPaused_; }
    double recordingDuration() const { return recordingDuration_; }
    const std::optional<std::string>& recordingWarning() const { return recordingWarning_; }
    std::optional<RecordingSource> selectedSource() const { return selectedSource_; }
    std::optional<std::uint32_t> selectedDisplayID() const { return selectedDisplayID_; }
    std::optional<std::uint32_t> selectedWindowID() const { return selectedWindowID_; }
    const std::optional<Rect>& selectedArea() const { return selectedArea_; }
    const std::optional<std::string>& selectedMicrophoneID() const { return selectedMicrophoneID_; }
    const std::optional<std::string>& selectedCameraID() const { return selectedCameraID_; }
    bool isMicrophoneEnabled() const { return isMicrophoneEnabled_; }
    bool isCameraEnabled() const { return isCameraEnabled_; }
    bool isSystemAudioEnabled() const { return isSystemAudioEnabled_; }
    SystemAudioMode systemAudioMode() const { return systemAudioMode_; }
    const std::string& cameraResolution() const { return cameraResolution_; }
    float microphoneLevel() const { return microphoneLevel_; }
    bool isEditorVisible() const { return isEditorVisible_; }
    const std::optional<std::filesystem::path>& currentProjectURL() const { return currentProjectURL_; }
    const std::optional<std::filesystem::path>& justRecordedProjectURL() const { return justRecordedProjectURL_; }
    bool hasScreenRecordingPermission() const { return hasScreenRecordingPermission_; }
    bool hasMicrophonePermission() const { return hasMicrophonePermission_; }
    bool hasCameraPermission() const { return hasCameraPermission_; }
    bool hasAccessibilityPermission() const { return hasAccessibilityPermission_; }
    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }

    void setIsRecording(bool value);
    void setIsPaused(bool value);
    void setRecordingDuration(double value);
    void setRecordingWarning(std::optional<std::string> value);
    void setSelectedSource(std::optional<RecordingSource> value);
    void setSelectedDisplayID(std::optional<std::uint32_t> value);
    void setSelectedWindowID(std::optional<std::uint32_t> value);
    void setSelectedArea(std::optional<Rect> value);
    void setSelectedMicrophoneID(std::optional<std::string> value);
    void setSelectedCameraID(std::optional<std::string> value);
    void setIsMicrophoneEnabled(bool value);
    void setIsCameraEnabled(bool value);
    void setIsSystemAudioEnabled(bool value);
    void setSystemAudioMode(SystemAudioMode value);
    void setCameraResolution(std::string value);
    void setMicrophoneLevel(float value);
    void setIsEditorVisible(bool value);
    // A folder is stored as "lastProjectPath" at every assignment; none leaves the key.
    void setCurrentProjectURL(std::optional<std::filesystem::path> value);
    void setJustRecordedProjectURL(std::optional<std::filesystem::path> value);
    void setHasScreenRecordingPermission(bool value);
    void setHasMicrophonePermission(bool value);
    void setHasCameraPermission(bool value);
    void setHasAccessibilityPermission(bool value);
    void setHasCompletedOnboarding(bool value);

signals:
    void isRecordingChanged();
    void isPausedChanged();
    void recordingDurationChanged();
    void recordingWarningChanged();
    void selectedSourceChanged();
    void selectedDisplayIDChanged();
    void selectedWindowIDChanged();
    void selectedAreaChanged();
    void selectedMicrophoneIDChanged();
    void selectedCameraIDChanged();
    void isMicrophoneEnabledChanged();
    void isCameraEnabledChanged();
    void isSystemAudioEnabledChanged();
    void systemAudioModeChanged();
    void cameraResolutionChanged();
    void microphoneLevelChanged();
    void isEditorVisibleChanged();
    void currentProjectURLChanged();
    void justRecordedProjectURLChanged();
    void hasScreenRecordingPermissionChanged();
    void hasMicrophonePermissionChanged();
    void hasCameraPermissionChanged();
    void hasAccessibilityPermissionChanged();
    void hasCompletedOnboardingChanged();

private:
    template <typename T, typename U>
    void assign(T& field, U&& value, void (AppState::*changed)());
    void storeOptionalText(std::string_view key, const std::optional<std::string>& value);

    PreferencesStore& preferences_;

    bool isRecording_ = false;
    bool isPaused_ = false;
    double recordingDuration_ = 0;
    std::optional<std::string> recordingWarning_;
    std::optional<RecordingSource> selectedSource_;
    std::optional<std::uint32_t> selectedDisplayID_;
    std::optional<std::uint32_t> selectedWindowID_;
    std::optional<Rect> selectedArea_;
    std::optional<std::string> selectedMicrophoneID_;
    std::optional<std::string> selectedCameraID_;
    bool isMicrophoneEnabled_ = true;
    bool isCameraEnabled_ = false;
    bool isSystemAudioEnabled_ = true;
    SystemAudioMode systemAudioMode_ = SystemAudioMode::all;
    std::string cameraResolution_{defaultCameraResolution};
    float microphoneLevel_ = 0;
    bool isEditorVisible_ = false;
    std::optional<std::filesystem::path> currentProjectURL_;
    std::optional<std::filesystem::path> justRecordedProjectURL_;
    bool hasScreenRecordingPermission_ = false;
    bool hasMicrophonePermission_ = false;
    bool hasCameraPermission_ = false;
    bool hasAccessibilityPermission_ = false;
    bool hasCompletedOnboarding_ = false;
};

template <>
struct EnumCases<AppState::SystemAudioMode> {
    using C = EnumCase<AppState::SystemAudioMode>;
    static constexpr std::array cases{
        C{AppState::SystemAudioMode::all, "all"},
        C{AppState::SystemAudioMode::none, "none"},
    };
};

} // namespace tavren
