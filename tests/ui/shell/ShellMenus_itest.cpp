/*
 * Drives the shell's menus on a live X desktop, with a tray host for the status icon and xdotool
 * for clicks and key presses. Both tests hand ShellMenus two callbacks: one collects the commands
 * that ran, the other returns the current MenuContext. A test changes its local context, lets a
 * menu open or a shortcut fire, and then looks at the items' enabled state or at the collected
 * commands. Because the desktop reacts in its own time, its effects are waited for before they are
 * checked.
 */
#include "ui/shell/ShellMenus.h"

#include "support/DesktopSession.h"
#include "support/TrayHost.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWidget>
#include <gtest/gtest.h>

namespace tavren {
namespace {

// Writes a menu as plain text so that one comparison covers order, separators and shortcuts: a
// separator becomes "--", and an item with a shortcut reads like "Settings... [Ctrl+,]".
QStringList itemsOf(const QMenu& menu)
{
    QStringList items;
    for (const QAction* action : menu.actions()) {
        items << (action->isSeparator() ? QString("--")
                                        : action->text() + (action->shortcut().isEmpty()
                                                                ? QString()
                                                                : " [" + action->shortcut().toString() + "]"));
    }
    return items;
}

TEST(ShellMenus, TheTrayIconShowsItsMenuWithTheSixItemsEnabledByState)
{
    // Set before any window is made: on X11 Qt takes the window class from the application name,
    // and the search below looks for the class "Tavren".
    QCoreApplication::setApplicationName("Tavren");
    test::TrayHost trayer;
    ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000));
    MenuContext context;
    std::vector<MenuCommand> ran;
    // Both callbacks capture by reference, so later changes to context are seen by menus without
    // any call to it.
    ShellMenus menus([&](MenuCommand command) { ran.push_back(command); }, [&] { return context; });
    menus.showStatusItem();
    ASSERT_TRUE(menus.statusItem()->isVisible());
    // The host embeds the icon: a window of ours appears inside the tray.
    EXPECT_TRUE(test::waitUntil([] { return !test::searchWindows({"--class", "Tavren"}).empty(); }, 20000));

    EXPECT_EQ(itemsOf(*menus.statusMenu()),
              (QStringList{"Stop Recording", "--", "New Recording [Ctrl+Shift+N]", "Open Project... [Ctrl+O]",
                           "Open Last Project [Ctrl+Shift+O]", "--", "Settings... [Ctrl+,]", "--",
                           "Quit Tavren [Ctrl+Q]"}));

    // A title that is not in the menu also gives false; the comparison of the whole list above is
    // what guarantees the titles.
    const auto enabled = [&](const QString& title) {
        for (QAction* action : menus.statusMenu()->actions()) {
            if (action->text() == title) {
                return action->isEnabled();
            }
        }
        return false;
    };
    // Emitted by hand to run the update of the items without opening a popup.
    emit menus.statusMenu()->aboutToShow();
    EXPECT_FALSE(enabled("Stop Recording"));
    EXPECT_TRUE(enabled("New Recording"));

    context.isCapturing = true;
    emit menus.statusMenu()->aboutToShow();
    EXPECT_TRUE(enabled("Stop Recording"));
    EXPECT_FALSE(enabled("New Recording"));
    EXPECT_TRUE(enabled("Quit Tavren"));

    // A left click on the icon opens the same menu, enabled for the moment of the click.
    context = {};
    // The items are still in the capturing state from the last update. Only an update made by the
    // click itself can give the idle state expected below.
    const QRect icon = menus.statusItem()->geometry();
    ASSERT_FALSE(icon.isEmpty());
    ASSERT_TRUE(test::xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
                               "click", "1"}));
    ASSERT_TRUE(test::waitUntil([&] { return menus.statusMenu()->isVisible(); }, 20000));
    EXPECT_FALSE(enabled("Stop Recording"));
    EXPECT_TRUE(enabled("New Recording"));
    menus.statusMenu()->hide();

    // A command whose item went stale is decided again when it runs.
    for (QAction* action : menus.statusMenu()->actions()) {
        if (action->text() == "Stop Recording") {
            // trigger() does nothing on a disabled action, so the item is enabled by force to get
            // past that. The context is idle, so the command must still be refused.
            action->setEnabled(true);
            action->trigger();
        }
    }
    EXPECT_TRUE(ran.empty());
    menus.statusMenu()->actions().last()->trigger();
    EXPECT_EQ(ran, std::vector<MenuCommand>{MenuCommand::quit});
}

TEST(ShellMenus, WindowShortcutsRunTheirCommandsAndEditingKeysStayWithTheWidgets)
{
    test::DesktopSession desktop;
    ASSERT_TRUE(desktop.isReady());
    MenuContext context;
    std::vector<MenuCommand> ran;
    ShellMenus menus([&](MenuCommand command) { ran.push_back(command); }, [&] { return context; });
    QWidget window;
    window.setWindowTitle("Tavren menu test");
    window.resize(300, 200);
    QMenuBar* bar = menus.makeMenuBar(&window);
    // A shortcut works only while its action belongs to a widget, so the window receives the
    // actions itself.
    window.addActions(menus.mainActions());
    window.show();
    window.activateWindow();
    // xdotool sends keys to the window that has the focus, so they would go elsewhere before this
    // one is active.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }, 20000));

    QStringList titles;
    for (QAction* menu : bar->actions()) {
        titles << menu->text();
    }
    EXPECT_EQ(titles, (QStringList{"Tavren", "File", "Edit"}));

    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+shift+n"}));
    ASSERT_TRUE(test::waitUntil([&] { return !ran.empty(); }, 20000));
    EXPECT_EQ(ran, std::vector<MenuCommand>{MenuCommand::newRecording});
    ran.clear();
    // Busy: the shortcut does nothing.
    context.isCountingDown = true;
    // Nothing visible follows a refused shortcut, so Ctrl+Q is sent after it as a marker. Keys
    // arrive in order: once quit has run, Ctrl+O has been dealt with, and a list holding only quit
    // proves it was refused.
    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+o"}));
    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+q"}));
    ASSERT_TRUE(test::waitUntil([&] { return !ran.empty(); }, 20000));
    EXPECT_EQ(ran, std::vector<MenuCommand>{MenuCommand::quit});
    // The editing items and Export name their keys but hold no shortcut: text fields and
    // the editor window take those keys themselves, and a second owner of a key in one
    // window would leave the key to neither.
    int named = 0;
    for (QAction* action : menus.mainActions()) {
        // In a Qt menu the text after the tab is shown in the shortcut column without registering
        // a shortcut.
        for (const char* item : {"Undo\tCtrl+Z", "Export...\tCtrl+E"}) {
            if (action->text() == item) {
                ++named;
                EXPECT_TRUE(action->shortcut().isEmpty()) << item;
            }
        }
    }
    // Without this count the loop would pass even if neither item were found.
    EXPECT_EQ(named, 2);
}

} // namespace
} // namespace tavren
