// Escape is heard whichever window has the keyboard: typed into one of ours it is taken
// from the focused widget; typed into another application it still reaches that
// application and the monitor hears it too.
#include "ui/recording/EscapeMonitor.h"

#include "platform/x11/X11InputSource.h"
#include "support/DesktopSession.h"
#include "support/TestWindow.h"
#include "support/XdoTool.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

// A text field that counts the Escape presses that reach it.
class EscapeCountingField final : public QLineEdit {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        escapes += event->key() == Qt::Key_Escape ? 1 : 0;
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

TEST(EscapeMonitor, HeardWithAndWithoutTheKeyboardFocus)
{
    // A window manager moves the keyboard focus between applications.
    DesktopSession desktop;
    ASSERT_TRUE(desktop.isReady());
    X11InputSource input;
    EscapeCountingField field;
    field.setWindowTitle("Escape field");
    field.resize(300, 40);
    field.move(100, 100);
    field.show();
    ASSERT_TRUE(waitUntil([&] { return field.isVisible(); }, 20000));
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Escape field$", "windowactivate", "--sync"}));
    ASSERT_TRUE(waitUntil([&] { return field.hasFocus(); }, 20000));

    int heard = 0;
    {
        EscapeMonitor monitor(&input, [&] { ++heard; });

        // Our window has the keyboard: the press is heard (once or twice, from both roads)
        // and taken from the field.
        ASSERT_TRUE(xdotool({"key", "Escape"}));
        ASSERT_TRUE(waitUntil([&] { return heard >= 1; }, 20000));
        runEventLoopFor(300);
        EXPECT_EQ(field.escapes, 0);
        ASSERT_TRUE(xdotool({"key", "a"}));
        ASSERT_TRUE(waitUntil([&] { return field.text() == "a"; }, 20000));

        // Another application has the keyboard.
        TestWindow other({.x = 600, .y = 100, .width = 300, .height = 200, .title = "Other application"});
        other.sync();
        ASSERT_TRUE(
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^Other application$", "windowactivate", "--sync"}));
        ASSERT_TRUE(waitUntil([&] { return !field.hasFocus(); }, 20000));
        const int before = heard;
        ASSERT_TRUE(xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitUntil([&] { return heard > before; }, 20000));
    }

    // Once the monitor is gone, Escape reaches our widgets again and nobody else hears it.
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Escape field$", "windowactivate", "--sync"}));
    ASSERT_TRUE(waitUntil([&] { return field.hasFocus(); }, 20000));
    const int after = heard;
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return field.escapes == 1; }, 20000));
    EXPECT_EQ(heard, after);
}
