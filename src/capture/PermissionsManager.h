#pragma once
// Whether the four privacy permissions the capture services need are granted, kept as
// observable flags and copied into the application state after every check.

#include "models/AppState.h"
#include "platform/privacy/PrivacyAccess.h"
#include "platform/Workspace.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace tavren {

struct PermissionFlags {
    bool hasScreenRecordingPermission = false;
    bool hasMicrophonePermission = false;
    bool hasCameraPermission = false;
    bool hasAccessibilityPermission = false;

    bool operator==(const PermissionFlags&) const = default;
};

class PermissionsManager : public QObject {
    Q_OBJECT

public:
    static constexpr const char* screenRecordingSettingsLink =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    static constexpr const char* microphoneSettingsLink =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";
    static constexpr const char* cameraSettingsLink =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera";
    static constexpr const char* accessibilitySettingsLink =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    // Create on the main thread; a first check starts from the event loop. Every check
    // ends by copying the flags into `appState`, which must outlive the manager.
    PermissionsManager(std::shared_ptr<PrivacyAccess> access, std::shared_ptr<Workspace> workspace,
                       AppState& appState, QObject* parent = nullptr);
    ~PermissionsManager() override;


    const PermissionFlags& flags() const { return flags_; }
    bool hasScreenRecordingPermission() const { return flags_.hasScreenRecordingPermission; }
    bool hasMicrophonePermission() const { return flags_.hasMicrophonePermission; }
    bool hasCameraPermission() const { return flags_.hasCameraPermission; }
    bool hasAccessibilityPermission() const { return flags_.hasAccessibilityPermission; }

    // Main thread. Probes off the main thread, then sets the flags, copies them into the
    // application state and calls `done`, all on the main thread.
    void checkAllPermissions(std::function<void()> done = {});
    // Any thread but the main one (it blocks on the display).
    bool checkScreenRecordingPermission();
    // Off the main thread. They never change the flags: check again to learn the answer.
    // Each says whether the user was shown anything (a consent prompt or the desktop's
    // settings); false when this desktop has nothing to show.
    bool requestMicrophonePermission();
    bool requestCameraPermission();
    // Main thread. Runs the request for the microphone (audio) or the camera (video) off
    // the main thread, after the checks already asked for, and hands its answer to `shown`
    // on the main thread. A request still waiting when the manager goes never runs, and an
    // answer that arrives after it is dropped.
    void requestPermission(CaptureMediaType type, std::function<void(bool shown)> shown);
    bool openScreenRecordingSettings();

signals:
    void hasScreenRecordingPermissionChanged(bool granted);
    void hasMicrophonePermissionChanged(bool granted);
    void hasCameraPermissionChanged(bool granted);
    void hasAccessibilityPermissionChanged(bool granted);

private:
    void apply(const PermissionFlags& probed);
    bool request(CaptureMediaType type, const char* settingsLink);

    std::shared_ptr<PrivacyAccess> access_;
    std::shared_ptr<Workspace> workspace_;
    AppState& appState_;
    PermissionFlags flags_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // Last, so it is destroyed first: it waits for probes still running.
    QThreadPool probes_;
};

} // namespace tavren
