#pragma once
// The decisions of launch and onboarding, apart from the windows they open: what the
// launch's permission check does, and what becoming active again does.

namespace tavren::onboarding {

struct LaunchFacts {
    bool hasScreenRecordingPermission = false;
    bool isEditorVisible = false;
    bool wasLaunchedAtLogin = false;
};

enum class LaunchStep {
    completeShowingControlBar,   // onboarding ends and the control bar appears
    completeSilently,            // onboarding ends; only the tray icon shows
    showPermissionsWindow,
};

LaunchStep launchStep(const LaunchFacts& facts);

struct ActivationFacts {
    bool hasScreenRecordingPermission = false;
    bool hasMicrophonePermission = false;
    bool hasCameraPermission = false;
    bool hasAccessibilityPermission = false;
    bool permissionsWindowVisible = false;
    bool hasCompletedOnboarding = false;
};

enum class ActivationStep {
    completeOnboarding,          // with the control bar
    registerShortcutsAgain,      // an accessibility grant takes effect without a restart
    nothing,
};

// After the permissions have been read again on activation.
ActivationStep activationStep(const ActivationFacts& facts);

} // namespace tavren::onboarding
