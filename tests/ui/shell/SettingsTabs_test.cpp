// The settings window's tabs and geometry, and the Permissions page's rows.
#include "ui/shell/PermissionsSettings.h"
#include "ui/shell/SettingsTabs.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

using namespace settings_geometry;

// The frames follow from a window 620 wide: four buttons of 80 and three gaps of 4 take 332, which
// leaves 144 on either side. Each next button starts 84 further right, at 228, 312 and 396.
// Vertically, 12 above, 50 of button and 12 below make the bar's 74.
TEST(SettingsTabs, FourTabsInOrderWithTitlesIconsAndButtonsCentredInARow)
{
    const struct {
        SettingsTab tab;
        const char* raw;
        const char* title;
        const char* icon;
        QRect button;
    } cases[] = {
        {SettingsTab::general, "general", "General", "gearshape.fill", {144, 12, 80, 50}},
        {SettingsTab::recording, "recording", "Recording", "record.circle.fill", {228, 12, 80, 50}},
        {SettingsTab::shortcuts, "shortcuts", "Shortcuts", "keyboard", {312, 12, 80, 50}},
        {SettingsTab::permissions, "permissions", "Permissions", "lock.shield.fill", {396, 12, 80, 50}},
    };
    // Asserted before the loop, which indexes allCases with the table's index: a tab added without
    // a row here stops the test at this point.
    ASSERT_EQ(allCases<SettingsTab>().size(), std::size(cases));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        EXPECT_EQ(allCases<SettingsTab>()[index], c.tab);
        EXPECT_EQ(enumToText(c.tab), c.raw);
        EXPECT_EQ(enumFromText<SettingsTab>(c.raw), c.tab);
        EXPECT_EQ(settingsTabTitle(c.tab), c.title);
        EXPECT_EQ(settingsTabIcon(c.tab), c.icon);
        EXPECT_EQ(tabButtonFrame(c.tab), c.button) << c.raw;
    }
    // Raw texts match exactly, case included: "general" is a tab, its title "General" is not.
    EXPECT_FALSE(enumFromText<SettingsTab>("General").has_value());
    EXPECT_FALSE(enumFromText<SettingsTab>("advanced").has_value());
    EXPECT_EQ(tabBarHeight, 74);
}

// The points probe the edges of the frames. A button at x 144 and 80 wide has 223 as its last
// pixel, and one at y 12 and 50 high ends at 61, so (223, 61) still hits General while x 225 or y
// 62 hits nothing.
TEST(SettingsTabs, EveryPointOfAButtonChoosesItsTabAndTheGapsChooseNothing)
{
    const struct {
        QPoint point;
        std::optional<SettingsTab> tab;
    } cases[] = {
        {{144, 12}, SettingsTab::general},      // top-left corner
        {{223, 61}, SettingsTab::general},      // bottom-right corner, not only icon and text
        {{225, 30}, std::nullopt},              // the gap between two buttons
        {{228, 30}, SettingsTab::recording},
        {{350, 40}, SettingsTab::shortcuts},
        {{475, 61}, SettingsTab::permissions},
        {{300, 11}, std::nullopt},              // above the row
        {{300, 62}, std::nullopt},              // below
        {{100, 30}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tabAt(c.point), c.tab) << c.point.x() << "," << c.point.y();
    }
}

// The limit is the screen's height less 140: 1040 gives 900 and 768 gives 628. Without a screen
// the limit is 660, as if the screen were 800 high. Content below the limit keeps its own height.
TEST(SettingsTabs, APageIsAsTallAsItsContentUpToTheScreenLessTheMargin)
{
    const struct {
        int content;
        std::optional<int> screen;
        int height;
    } cases[] = {
        {300, 1040, 300},
        {900, 1040, 900},
        {901, 1040, 900},      // scrolls beyond
        {2000, 768, 628},
        {700, std::nullopt, 660},
        {600, std::nullopt, 600},
        {0, 1040, 0},          // not measured yet: no fixed height
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pageViewportHeight(c.content, c.screen), c.height) << c.content;
    }
}

// The new y is the old one less the overhang, and x stays. A frame at y 700 and 500 high ends at
// 1200, 160 below the edge at 1040, so it moves to 540. No value means that the window stays where
// it is.
TEST(SettingsTabs, AWindowReachingBelowTheVisibleAreaMovesUpOnlyThatFar)
{
    const QRect visible(0, 28, 1920, 1012);   // bottom edge at 1040
    const struct {
        QRect frame;
        std::optional<QPoint> moved;
    } cases[] = {
        {{650, 300, 620, 500}, std::nullopt},
        {{650, 540, 620, 500}, std::nullopt},    // ends exactly on the edge
        {{650, 700, 620, 500}, QPoint(650, 540)},
        {{10, 900, 620, 300}, QPoint(10, 740)},
        {{650, 0, 620, 400}, std::nullopt},      // the top edge is not checked
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keepBottomOnScreen(c.frame, visible), c.moved) << c.frame.y();
    }
}

// The flags go in as screen recording, microphone, camera and accessibility, the order in which
// the rows come out. Alternating values reveal a flag that slipped into a neighbouring row, both
// in isGranted and in the status icon.
TEST(PermissionsSettings, RowsShowEachFlagWithItsTextsAndPane)
{
    const auto rows = permissionSettingRows({true, false, true, false});
    const std::vector<PermissionSettingRow> expected{
        {"Screen Recording", "Required to capture your screen, windows, and selected areas.", true,
         "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture", "checkmark.circle.fill"},
        {"Microphone", "Optional. Records audio from your microphone for voiceovers.", false,
         "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone", "xmark.circle.fill"},
        {"Camera", "Optional. Records your webcam for picture-in-picture videos.", true,
         "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera", "checkmark.circle.fill"},
        {"Accessibility",
         "Optional. Needed for global shortcuts, keyboard display and custom cursor effects. Without it the real "
         "cursor stays in the video.",
         false, "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility", "xmark.circle.fill"},
    };
    EXPECT_EQ(rows, expected);
    for (const auto& row : permissionSettingRows({true, true, true, true})) {
        EXPECT_TRUE(row.isGranted) << row.title;
        EXPECT_EQ(row.statusIcon, "checkmark.circle.fill");
    }
}

} // namespace
} // namespace tavren
