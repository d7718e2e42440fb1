#pragma once
// The settings window's four pages in tab-bar order, and the window's geometry: the tab
// bar along the top, the page padding, and the sizing rule that makes the window as tall
// as its tallest page up to the screen's visible height less a margin (a page scrolls
// beyond) and keeps its bottom edge on the screen. Lengths in logical pixels, y down.

#include "platform/EnumText.h"

#include <QPoint>
#include <QRect>

#include <optional>
#include <string>
#include <string_view>

namespace tavren {

enum class SettingsTab { general, recording, shortcuts, permissions };

template <>
struct EnumCases<SettingsTab> {
    static constexpr std::array cases{
        EnumCase{SettingsTab::general, "general"},
        EnumCase{SettingsTab::recording, "recording"},
        EnumCase{SettingsTab::shortcuts, "shortcuts"},
        EnumCase{SettingsTab::permissions, "permissions"},
    };
};

// The raw value with its first letter capitalised.
std::string settingsTabTitle(SettingsTab tab);
std::string_view settingsTabIcon(SettingsTab tab);

namespace settings_geometry {

constexpr int windowWidth = 620;
constexpr int tabButtonWidth = 80;
constexpr int tabButtonHeight = 50;
constexpr int tabSpacing = 4;
constexpr int tabBarVerticalPadding = 12;
constexpr int tabBarHeight = tabButtonHeight + 2 * tabBarVerticalPadding;
// The line under the tab bar.
constexpr int tabBarDividerHeight = 1;
constexpr int pageTop = tabBarHeight + tabBarDividerHeight;

constexpr int pageHorizontalPadding = 40;
constexpr int pageVerticalPadding = 30;
constexpr int pageSpacing = 24;
constexpr int rowSpacing = 16;
constexpr int rowVerticalPadding = 8;
// A divider's line with its space above and below.
constexpr int dividerHeight = 25;

// The room a page leaves free on the screen, and its height when there is no screen.
constexpr int screenMargin = 140;
constexpr int heightWithoutScreen = 660;

// The tab's button in the window: the buttons stand in a row centred at the top.
QRect tabButtonFrame(SettingsTab tab);
// The tab whose button holds `point`, none between and around the buttons.
std::optional<SettingsTab> tabAt(QPoint point);

// The height the pages get: the tallest page's content height up to the screen's visible
// height less the margin; before the content is measured (0), the content's own.
int pageViewportHeight(int contentHeight, std::optional<int> visibleScreenHeight);

// Where a window whose frame is `frame` goes so that its bottom edge stays on the screen's
// visible area: moved up to that area's bottom, none when it already ends above it.
std::optional<QPoint> keepBottomOnScreen(const QRect& frame, const QRect& visibleArea);

} // namespace settings_geometry

} // namespace tavren
