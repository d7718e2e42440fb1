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
    static constexpr const char* instruction =
        "Allow Screen Recording in System Settings to continue. If it still shows as off after you allow it, quit and "
        "reopen Tavren.";
    static constexpr const char* continueTitle = "Continue";
    static constexpr const char* grantTitle = "Grant";
    static constexpr const char* grantedIcon = "checkmark.circle.fill";

    std::vector<PermissionRowContent> rows;
    bool showsContinue = false;   // else the instruction text

    static PermissionsContent forFlags(const PermissionFlags& flags);
};

} // namespace tavren
