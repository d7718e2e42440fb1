/*
 * Turns permission flags into the texts, icons and granted marks of the permissions window,
 * without touching a widget.
 */
#include "ui/shell/PermissionsContent.h"

namespace tavren {

PermissionsContent PermissionsContent::forFlags(const PermissionFlags& flags)
{
    PermissionsContent content;
    // The flag is part of each row's value, so a changed permission makes the rows compare
    // unequal.
    content.rows = {
        {PermissionKind::screenRecording, "rectangle.dashed.badge.record", "Screen Recording",
         "Required to capture your screen", flags.hasScreenRecordingPermission},
        {PermissionKind::microphone, "mic.fill", "Microphone", "Optional. Records your voice.",
         flags.hasMicrophonePermission},
        {PermissionKind::camera, "video.fill", "Camera", "Optional. Records a camera overlay.",
         flags.hasCameraPermission},
        {PermissionKind::accessibility, "hand.point.up.left.fill", "Accessibility",
         "Optional. Enables global shortcuts and an editable cursor.", flags.hasAccessibilityPermission},
    };
    // Screen recording alone decides this; the optional permissions do not hold the user back.
    content.showsContinue = flags.hasScreenRecordingPermission;
    return content;
}

} // namespace tavren
