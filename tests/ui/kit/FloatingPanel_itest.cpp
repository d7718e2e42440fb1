#include "ui/kit/FloatingPanel.h"
#include "ui/kit/X11WindowHints.h"

#include "support/DesktopSession.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <thread>

namespace tavren {
namespace {

using test::waitUntil;

// The window class the screen capture leaves out is the application's; the test runs
// under the application's name so its panels carry that class.
class FloatingPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop_.isReady());
        previousName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Tavren");
    }
    void TearDown() override { QCoreApplication::setApplicationName(previousName_); }

    // Shows `panel` at `topLeft` and waits until the fade has ended and the window manager
    // has mapped it there.
    static void showAt(FloatingPanel& panel, QPoint topLeft)
    {
        panel.move(topLeft);
        bool faded = false;
        const auto connection = QObject::connect(&panel, &FloatingPanel::fadedIn, [&] { faded = true; });
        panel.fadeIn();
        ASSERT_TRUE(waitUntil([&] { return faded; }, 10000));
        QObject::disconnect(connection);
        ASSERT_TRUE(waitUntil([&] { return test::isViewable(panel.winId()); }, 10000))
            << test::describeDesktop(panel.winId());
        ASSERT_TRUE(waitUntil([&] {
            const auto geometry = test::windowGeometry(panel.winId());
            return geometry && geometry->topLeft() == topLeft;
        }, 10000)) << test::describeDesktop(panel.winId());
    }

    // Switching to another desktop leaves the panel on screen (and an ordinary window not).
    static void expectOnEveryDesktop(FloatingPanel& panel)
    {
        QWidget ordinary;
        ordinary.setGeometry(50, 50, 100, 100);
        ordinary.show();
        ASSERT_TRUE(waitUntil([&] { return test::isViewable(ordinary.winId()); }, 10000));
        ASSERT_TRUE(test::xdotool({"set_desktop", "1"}));
        EXPECT_TRUE(waitUntil([&] { return !test::isViewable(ordinary.winId()); }, 10000));
        EXPECT_TRUE(test::isViewable(panel.winId()));
        ASSERT_TRUE(test::xdotool({"set_desktop", "0"}));
        EXPECT_TRUE(waitUntil([&] { return test::isViewable(ordinary.winId()); }, 10000));
    }

private:
    test::DesktopSession desktop_;
    QString previousName_;
};

TEST_F(FloatingPanelTest, IsStickyAboveAndCarriesTheApplicationsWindowClass)
{
    FloatingPanel panel({.size = {580, 66}});
    showAt(panel, {300, 300});
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);
    EXPECT_EQ(test::windowGeometry(panel.winId())->size(), QSize(580, 66));
    // The window manager reports back the states it applied.
    const QStringList states = test::windowStates(panel.winId());
    EXPECT_TRUE(states.contains("_NET_WM_STATE_ABOVE")) << states.join(' ').toStdString();
    EXPECT_TRUE(states.contains("_NET_WM_STATE_SKIP_TASKBAR")) << states.join(' ').toStdString();
    EXPECT_EQ(test::windowClass(panel.winId()).value(1), QStringLiteral("Tavren"));
    expectOnEveryDesktop(panel);

    // Hidden after its fade; shown again, it is sticky again (the state is dropped on withdrawal).
    bool faded = false;
    QObject::connect(&panel, &FloatingPanel::fadedOut, [&] { faded = true; });
    panel.fadeOut();
    ASSERT_TRUE(waitUntil([&] { return faded; }, 10000));
    EXPECT_FALSE(panel.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !test::isViewable(panel.winId()); }, 10000));
    showAt(panel, {320, 300});
    expectOnEveryDesktop(panel);
}

TEST_F(FloatingPanelTest, AFadeInDuringAFadeOutKeepsThePanelShown)
{
    FloatingPanel panel({.size = {200, 60}});
    showAt(panel, {200, 200});
    bool hidden = false;
    QObject::connect(&panel, &FloatingPanel::fadedOut, [&] { hidden = true; });
    panel.fadeOut();
    panel.fadeIn();
    bool shown = false;
    QObject::connect(&panel, &FloatingPanel::fadedIn, [&] { shown = true; });
    ASSERT_TRUE(waitUntil([&] { return shown; }, 10000));
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isShownOrShowing());
}

// What the X server holds for a window, read on a connection of the test's own.
using ServerState = std::function<bool(xcb_connection_t*, xcb_window_t)>;

xcb_atom_t atomNamed(xcb_connection_t* c, std::string_view name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Full strength: the largest opacity, or none set.
bool isFullyOpaque(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_atom_t opacity = atomNamed(c, "_NET_WM_WINDOW_OPACITY");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, opacity, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool full = reply
        && (xcb_get_property_value_length(reply) < 4
            || *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == 0xFFFFFFFFu);
    std::free(reply);
    return full;
}

bool isUnmapped(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool unmapped = reply && reply->map_state == XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return unmapped;
}

// Runs the event loop until the X server holds `state` for `window`, or `timeoutMs` has
// passed. The server's notices of the window's properties and mapping are awaited on a
// connection and a thread of their own, so that the wait neither wakes this process's
// event loop nor sends what its connection has queued: only the code under test may.
bool waitQuietlyFor(unsigned long window, const ServerState& state, int timeoutMs)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    QEventLoop loop;
    bool held = false;
    std::thread watcher([&] {
        // Read only after the notices are asked for, so that no change falls in between.
        held = state(c, xcb_window_t(window));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!held && !xcb_connection_has_error(c)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0) {
                break;
            }
            bool notified = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                notified = true;
                std::free(event);
            }
            held = notified && state(c, xcb_window_t(window));
        }
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    watcher.join();
    xcb_disconnect(c);
    return held;
}

TEST_F(FloatingPanelTest, EveryFadeEndsOnTheScreenWithoutAnyInput)
{
    // Nothing moves the pointer or sends an event here, as when a global shortcut shows a
    // panel: each fade must reach its end on the X server by itself, while the process
    // only runs its event loop. (A panel of its own for each round: a window mapped again
    // right after it went may race the window manager's withdrawal, which is not what this
    // test is about.)
    for (int round = 0; round < 2; ++round) {
        FloatingPanel panel({.size = {400, 80}});
        panel.move(250 + round * 10, 250);
        panel.fadeIn();
        EXPECT_TRUE(waitQuietlyFor(panel.winId(), isFullyOpaque, 5000))
            << "round " << round << ": the server holds "
            << test::windowProperty(panel.winId(), "_NET_WM_WINDOW_OPACITY").toStdString();

        panel.fadeOut();
        EXPECT_TRUE(waitQuietlyFor(panel.winId(), isUnmapped, 5000)) << "round " << round;
        EXPECT_FALSE(panel.isVisible());
    }
}

TEST_F(FloatingPanelTest, AnOrdinaryWindowLeavesTheTaskbarAndComesBack)
{
    QWidget window;
    window.setWindowTitle("Tavren taskbar test");
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return test::isViewable(window.winId()); }, 10000));
    const auto skipsTaskbar = [&] { return test::windowStates(window.winId()).contains("_NET_WM_STATE_SKIP_TASKBAR"); };
    EXPECT_FALSE(skipsTaskbar());
    x11hints::setShownInTaskbar(window, false);
    EXPECT_TRUE(waitUntil(skipsTaskbar, 10000));
    EXPECT_TRUE(test::windowStates(window.winId()).contains("_NET_WM_STATE_SKIP_PAGER"));
    x11hints::setShownInTaskbar(window, true);
    EXPECT_TRUE(waitUntil([&] { return !skipsTaskbar(); }, 10000));
}

TEST_F(FloatingPanelTest, DraggingTheBackgroundMovesThePanelAndSaysSo)
{
    FloatingPanel panel({.size = {300, 60}});
    showAt(panel, {400, 500});
    std::vector<QPoint> moves;
    QObject::connect(&panel, &FloatingPanel::userMoved, [&](QPoint topLeft) { moves.push_back(topLeft); });

    ASSERT_TRUE(test::xdotool({"mousemove", "450", "530"}));
    ASSERT_TRUE(waitUntil([&] { return panel.underMouse(); }, 10000));
    ASSERT_TRUE(test::xdotool({"mousedown", "1"}));
    ASSERT_TRUE(test::xdotool({"mousemove_relative", "--", "60", "-40"}));
    ASSERT_TRUE(waitUntil([&] { return !moves.empty() && moves.back() == QPoint(460, 460); }, 10000));
    ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitUntil([&] {
        const auto geometry = test::windowGeometry(panel.winId());
        return geometry && geometry->topLeft() == QPoint(460, 460);
    }, 10000));

    // A move by program is not the user's.
    const std::size_t before = moves.size();
    panel.move(100, 100);
    ASSERT_TRUE(waitUntil([&] { return test::windowGeometry(panel.winId())->topLeft() == QPoint(100, 100); }, 10000));
    EXPECT_EQ(moves.size(), before);
}

// Records the presses it receives.
class PressTarget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_F(FloatingPanelTest, AClickThroughPanelLetsClicksReachTheWindowBelow)
{
    PressTarget below;
    below.setWindowFlags(Qt::FramelessWindowHint);
    below.setGeometry(600, 200, 300, 300);
    below.show();
    ASSERT_TRUE(waitUntil([&] { return test::isViewable(below.winId()); }, 10000));

    FloatingPanel overlay({.size = {300, 300}, .level = FloatingPanel::dimmingLevel, .acceptsFocus = false,
                           .clickThrough = true, .movableByBackground = false});
    showAt(overlay, {600, 200});
    ASSERT_TRUE(test::xdotool({"mousemove", "750", "350"}));
    ASSERT_TRUE(test::xdotool({"click", "1"}));
    EXPECT_TRUE(waitUntil([&] { return below.presses == 1; }, 10000));
    expectOnEveryDesktop(overlay);
}

} // namespace
} // namespace tavren
