#pragma once
// What the permissions window shows for a set of permission flags: its header, one row
// per permission (granted or asking to be granted) and the footer, which is the Continue
// button once screen recording is allowed and an instruction before.

#include "capture/PermissionsManager.h"

#include <string>
#include <vector>

namespace tavren {

enum class PermissionKind { screenRecording, microphone, camera, accessibility };

struct PermissionRowContent {
    PermissionKind kind;
    std::string icon;
    std::string title;
    std::string description;
    bool isGranted = false;
    bool operator==(const PermissionRowContent&) const = default;
};

struct PermissionsContent {
    static constexpr const char* windowTitle = "Tavren - Permissions";
    static constexpr const char* headerIcon = "shield.checkered";
    static constexpr const char* heading = "Permissions";
    static constexpr const char* explanation =
        "Tavren only needs Screen Recording to work. The others are optional, and you can allow them later in Settings.";
    // Screen recording here is the X11 display being reachable, with no setting to allow.
    static constexpr const char* instruction =
        "Tavren records the X11 display it runs on and cannot record a Wayland session. To continue, log in to an "
        "X11 session and start Tavren there. If Screen Recording still shows as off there, quit and reopen Tavren.";
    static constexpr const char* continueTitle = "Continue";
    static constexpr const char* grantTitle = "Grant";
    static constexpr const char* grantedIcon = "checkmark.circle.fill";

    std::vector<PermissionRowContent> rows;
    bool showsContinue = false;   // else the instruction text

    static PermissionsContent forFlags(const PermissionFlags& flags);
};

} // namespace tavren
