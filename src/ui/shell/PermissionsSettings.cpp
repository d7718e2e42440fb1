/*
 * Turns permission flags into the rows of the settings page, in a fixed order, as plain values
 * that can be compared to find out whether anything changed.
 */
#include "ui/shell/PermissionsSettings.h"

namespace tavren {

std::vector<PermissionSettingRow> permissionSettingRows(const PermissionFlags& flags)
{
    // The status icon is derived from the granted flag in this one place, so the two cannot
    // disagree. The link is filled in for a granted row as well; whether a button offers it is
    // left to the page.
    const auto row = [](const char* title, const char* description, bool granted, const char* link) {
        return PermissionSettingRow{title, description, granted, link,
                                    granted ? "checkmark.circle.fill" : "xmark.circle.fill"};
    };
    return {
        row("Screen Recording", "Required to capture your screen, windows, and selected areas.",
            flags.hasScreenRecordingPermission, PermissionsManager::screenRecordingSettingsLink),
        row("Microphone", "Optional. Records audio from your microphone for voiceovers.",
            flags.hasMicrophonePermission, PermissionsManager::microphoneSettingsLink),
        row("Camera", "Optional. Records your webcam for picture-in-picture videos.", flags.hasCameraPermission,
            PermissionsManager::cameraSettingsLink),
        row("Accessibility",
            "Optional. Needed for global shortcuts, keyboard display and custom cursor effects. Without it the real "
            "cursor stays in the video.",
            flags.hasAccessibilityPermission, PermissionsManager::accessibilitySettingsLink),
    };
}

} // namespace tavren
