/*
 * Maps permission and window facts to the next onboarding step with pure functions; the caller
 * gathers the facts and carries out the step.
 */
#include "ui/shell/Onboarding.h"

namespace tavren::onboarding {

LaunchStep launchStep(const LaunchFacts& facts)
{
    if (!facts.hasScreenRecordingPermission) {
        return LaunchStep::showPermissionsWindow;
    }
    // A launch at login, or one while the editor is already up, starts quietly.
    return !facts.isEditorVisible && !facts.wasLaunchedAtLogin ? LaunchStep::completeShowingControlBar
                                                                 : LaunchStep::completeSilently;
}

ActivationStep activationStep(const ActivationFacts& facts)
{
    const bool allGranted = facts.hasScreenRecordingPermission && facts.hasMicrophonePermission
                            && facts.hasCameraPermission && facts.hasAccessibilityPermission;
    // Tested first on purpose: with all four granted and the window open, onboarding completes
    // even when hasCompletedOnboarding is already true, and the shortcuts step is not returned.
    if (allGranted && facts.permissionsWindowVisible) {
        return ActivationStep::completeOnboarding;
    }
    if (facts.hasCompletedOnboarding) {
        return ActivationStep::registerShortcutsAgain;
    }
    return ActivationStep::nothing;
}

} // namespace tavren::onboarding
