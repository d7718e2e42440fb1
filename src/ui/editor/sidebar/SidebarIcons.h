#pragma once
// The sidebar's icon column: which icons, in which order, for which panel, when each is
// unavailable, and the panel word its usage signal carries.

#include "editor/EditorViewModel.h"
#include "models/SidebarPanel.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tavren {

struct SidebarIcon {
    std::string symbol; // an icon name, see sidebarIconFile
    SidebarPanel panel;
    std::string signalName;
    std::function<bool(const EditorViewModel&)> isDisabled;
};

// The six icons, top to bottom.
std::span<const SidebarIcon> sidebarIcons();
// The icon that opens `panel`; null for the slice and zoom frame panels, which have none.
const SidebarIcon* sidebarIcon(SidebarPanel panel);
// Whether the icon of `panel` is drawn selected: only while its own panel is shown.
bool isIconSelected(SidebarPanel icon, std::optional<SidebarPanel> shown);

} // namespace tavren
