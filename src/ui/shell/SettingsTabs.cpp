/*
 * Turns a settings tab into its title, icon name and button frame, and works out the window's page
 * height and position. The functions keep no state. Hit-testing goes through the same frame
 * calculation that callers can paint from, so a button is clicked exactly where it is drawn.
 */
#include "ui/shell/SettingsTabs.h"

#include <algorithm>
#include <cctype>

namespace tavren {

std::string settingsTabTitle(SettingsTab tab)
{
    std::string title(enumToText(tab));
    if (!title.empty()) {
        title.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(title.front())));
    }
    return title;
}

std::string_view settingsTabIcon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return "gearshape.fill";
    case SettingsTab::recording:
        return "record.circle.fill";
    case SettingsTab::shortcuts:
        return "keyboard";
    case SettingsTab::permissions:
        return "lock.shield.fill";
    }
    return {};
}

namespace settings_geometry {

// Four buttons of 80 with gaps of 4 make a row of 332, which leaves 144 on either side in 620; the
// third starts at 144 + 2 * 84 = 312. The enum's values serve as positions, so they must count up
// from 0.
QRect tabButtonFrame(SettingsTab tab)
{
    const int count = static_cast<int>(allCases<SettingsTab>().size());
    const int rowWidth = count * tabButtonWidth + (count - 1) * tabSpacing;
    const int left = (windowWidth - rowWidth) / 2 + static_cast<int>(tab) * (tabButtonWidth + tabSpacing);
    return QRect(left, tabBarVerticalPadding, tabButtonWidth, tabButtonHeight);
}

std::optional<SettingsTab> tabAt(QPoint point)
{
    for (SettingsTab tab : allCases<SettingsTab>()) {
        if (tabButtonFrame(tab).contains(point)) {
            return tab;
        }
    }
    return std::nullopt;
}

int pageViewportHeight(int contentHeight, std::optional<int> visibleScreenHeight)
{
    if (contentHeight <= 0) {
        return contentHeight;
    }
    const int limit = visibleScreenHeight ? *visibleScreenHeight - screenMargin : heightWithoutScreen;
    return std::min(contentHeight, limit);
}

std::optional<QPoint> keepBottomOnScreen(const QRect& frame, const QRect& visibleArea)
{
    // Computed as y + height because QRect::bottom() is one less. A frame at y 300 and 800 high,
    // over an area ending at 1040, moves to y 240.
    const int frameBottom = frame.y() + frame.height();
    const int visibleBottom = visibleArea.y() + visibleArea.height();
    if (frameBottom <= visibleBottom) {
        return std::nullopt;
    }
    return QPoint(frame.x(), visibleBottom - frame.height());
}

} // namespace settings_geometry

} // namespace tavren
