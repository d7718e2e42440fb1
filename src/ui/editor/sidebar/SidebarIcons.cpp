/*
 * Keeps one fixed table of sidebar icons and answers questions from it: the whole list, the icon
 * for a panel, and whether an icon is selected. The table is built on the first call and lives
 * until the program ends, so spans and pointers into it stay valid. Availability is a function in
 * each entry, evaluated against the model the caller passes.
 */
#include "ui/editor/sidebar/SidebarIcons.h"

#include <array>

namespace tavren {

namespace {

bool never(const EditorViewModel&)
{
    return false;
}

const std::array<SidebarIcon, 6>& icons()
{
    static const std::array<SidebarIcon, 6> list{{
        {"photo.fill", SidebarPanel::background, "background", never},
        {"cursorarrow", SidebarPanel::cursor, "cursor", never},
        {"camera.fill", SidebarPanel::camera, "camera",
         [](const EditorViewModel& m) { return !m.project().hasCameraRecording; }},
        {"point.topleft.down.to.point.bottomright.curvepath", SidebarPanel::animation, "animation", never},
        {"speaker.wave.2.fill", SidebarPanel::microphone, "microphone",
         [](const EditorViewModel& m) { return !m.project().hasMicrophoneRecording; }},
        {"keyboard", SidebarPanel::keyboard, "keyboard",
         [](const EditorViewModel& m) { return !m.project().hasKeyboardData; }},
    }};
    return list;
}

} // namespace

std::span<const SidebarIcon> sidebarIcons()
{
    return icons();
}

const SidebarIcon* sidebarIcon(SidebarPanel panel)
{
    for (const SidebarIcon& icon : icons()) {
        if (icon.panel == panel) {
            return &icon;
        }
    }
    return nullptr;
}

bool isIconSelected(SidebarPanel icon, std::optional<SidebarPanel> shown)
{
    // An empty optional equals no panel, so nothing is selected while no panel is shown.
    return shown == icon;
}

} // namespace tavren
