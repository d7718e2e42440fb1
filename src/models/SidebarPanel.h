#pragma once
// The panel shown in the editor's settings sidebar. Never stored in a file; the texts
// are the words the usage signals carry.

#include "platform/EnumText.h"

namespace tavren {

enum class SidebarPanel { cursor, camera, background, animation, microphone, keyboard, zoom, segment };

template <>
struct EnumCases<SidebarPanel> {
    static constexpr std::array cases{
        EnumCase<SidebarPanel>{SidebarPanel::cursor, "cursor"},
        EnumCase<SidebarPanel>{SidebarPanel::camera, "camera"},
        EnumCase<SidebarPanel>{SidebarPanel::background, "background"},
        EnumCase<SidebarPanel>{SidebarPanel::animation, "animation"},
        EnumCase<SidebarPanel>{SidebarPanel::microphone, "microphone"},
        EnumCase<SidebarPanel>{SidebarPanel::keyboard, "keyboard"},
        EnumCase<SidebarPanel>{SidebarPanel::zoom, "zoom"},
        EnumCase<SidebarPanel>{SidebarPanel::segment, "segment"},
    };
};

} // namespace tavren
