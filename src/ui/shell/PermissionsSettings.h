#pragma once
// What the Permissions page of the settings shows for a set of permission flags: one row
// per permission with its status, and for a missing one the button that opens its pane of
// the system settings. The page never asks the system for access itself.

#include "capture/PermissionsManager.h"

#include <string>
#include <vector>

namespace tavren {

struct PermissionSettingRow {
    std::string title;
    std::string description;
    bool isGranted = false;
    std::string settingsLink;   // opened by the row's button
    std::string statusIcon;     // a green check mark when granted, a red cross when not
    bool operator==(const PermissionSettingRow&) const = default;
};

inline constexpr const char* openPermissionSettingsTitle = "Open Settings";

std::vector<PermissionSettingRow> permissionSettingRows(const PermissionFlags& flags);

} // namespace tavren
