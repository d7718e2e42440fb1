/*
 * Drives the real permissions window through its flags, buttons and close requests. setFlags
 * decides which Grant buttons exist and whether Continue or the instruction shows; clicks come
 * back as signals, which the tests collect in local variables. The window has to be shown first,
 * because Qt reports the children of a hidden window as not visible.
 */
#include "ui/shell/PermissionsWindow.h"

#include "ui/kit/HoverButton.h"

#include <QCloseEvent>
#include <QLabel>
#include <gtest/gtest.h>

namespace tavren {
namespace {

// Finds buttons by object name. findChildren returns hidden children too, so the counts show that
// a granted row has no such button at all. Call it again after setFlags rather than keeping the
// pointers.
std::vector<HoverButton*> grantButtons(PermissionsWindow& window)
{
    std::vector<HoverButton*> result;
    for (auto* button : window.findChildren<HoverButton*>("grant")) {
        result.push_back(button);
    }
    return result;
}

TEST(PermissionsWindow, ShowsGrantForMissingPermissionsAndContinueOnceScreenIsAllowed)
{
    PermissionsWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Tavren - Permissions");
    EXPECT_EQ(window.size(), QSize(500, 640));
    auto* continueButton = window.findChild<HoverButton*>("continue");
    auto* instruction = window.findChild<QLabel*>("instruction");
    ASSERT_TRUE(continueButton && instruction);

    window.setFlags({false, true, true, true});
    EXPECT_EQ(grantButtons(window).size(), 1u);
    EXPECT_FALSE(continueButton->isVisible());
    EXPECT_TRUE(instruction->isVisible());

    std::vector<PermissionKind> asked;
    QObject::connect(&window, &PermissionsWindow::grantRequested, [&](PermissionKind kind) { asked.push_back(kind); });
    grantButtons(window).front()->click();
    EXPECT_EQ(asked, std::vector<PermissionKind>{PermissionKind::screenRecording});

    // The second and fourth flags are missing, hence two Grant buttons; the first is set, hence
    // Continue.
    window.setFlags({true, false, true, false});
    EXPECT_EQ(grantButtons(window).size(), 2u);
    EXPECT_TRUE(continueButton->isVisible());
    EXPECT_FALSE(instruction->isVisible());
    int continued = 0;
    QObject::connect(&window, &PermissionsWindow::continueRequested, [&] { ++continued; });
    continueButton->click();
    EXPECT_EQ(continued, 1);
}

TEST(PermissionsWindow, TheCloseButtonAsksInsteadOfClosing)
{
    PermissionsWindow window;
    window.show();
    int asked = 0;
    QObject::connect(&window, &PermissionsWindow::closeRequested, [&] { ++asked; });
    // Qt sends a close event here, which the window answers with its signal while staying open.
    // closeForGood gets past that without asking a second time.
    window.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
    window.closeForGood();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace tavren
