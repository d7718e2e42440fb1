// The mouse tracker on a real X server, moved and clicked by xdotool.
#include "capture/MouseTracker.h"
#include "platform/x11/X11InputSource.h"
#include "support/XdoTool.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

// Gives each test a real input source and a tracker on it. The pointer is parked before tracking
// starts, so its coordinates are known.
class MouseTrackerInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected coordinates in the click test derive from this spot. With --sync, xdotool
        // returns only after the pointer has moved.
        xdotool({"mousemove", "--sync", "300", "200"});
        // Gives notifications of this move time to drain before a test starts tracking.
        runEventLoopFor(100);
    }

    std::vector<CursorEvent> eventsOf(CursorEventType type) const
    {
        std::vector<CursorEvent> found;
        for (const auto& event : tracker.events()) {
            if (event.eventType == type) {
                found.push_back(event);
            }
        }
        return found;
    }

    X11InputSource input;
    MouseTracker tracker{input, [] { return CursorType::arrow; }};
};

} // namespace

TEST_F(MouseTrackerInput, ClicksAndScrollsAreLoggedInTheAreaAndTheMiddleButtonIsNot)
{
    tracker.startTracking(Date::now(), hostTimeNow(), QRectF(100, 50, 800, 600), 1.0, 30);
    ASSERT_TRUE(tracker.isTracking());
    ASSERT_EQ(tracker.events().size(), 1u);
    // The start itself logs the pointer: (300, 200) less the area's origin (100, 50) gives (200,
    // 150).
    EXPECT_EQ(tracker.events()[0].relativeX, 200);
    EXPECT_EQ(tracker.events()[0].relativeY, 150);
    // The middle button goes first, so a wrongly logged click would precede the events awaited
    // below. X reports wheel steps as buttons: 4 is up, 7 is right.
    for (const char* button : {"2", "1", "3", "4", "7"}) {
        xdotool({"click", button});
    }
    // One start position, a down and an up for each of two buttons, and two scrolls make seven.
    EXPECT_TRUE(waitUntil([&] { return tracker.events().size() >= 7; }));
    // Listens on after the seventh event, so that a surplus one would still reach the list.
    runEventLoopFor(150);
    tracker.stopTracking();
    std::vector<CursorEventType> types;
    for (const auto& event : tracker.events()) {
        types.push_back(event.eventType);
        EXPECT_EQ(event.globalX, 300);
        EXPECT_EQ(event.relativeY, 150);
    }
    EXPECT_EQ(types, (std::vector{CursorEventType::move, CursorEventType::leftClickDown, CursorEventType::leftClickUp,
                                  CursorEventType::rightClickDown, CursorEventType::rightClickUp,
                                  CursorEventType::scroll, CursorEventType::scroll}));
    const auto scrolls = eventsOf(CursorEventType::scroll);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].scrollDeltaY, 1);
    EXPECT_EQ(scrolls[0].scrollDeltaX, 0);
    EXPECT_EQ(scrolls[1].scrollDeltaX, -1);
}

TEST_F(MouseTrackerInput, MovesAreThinnedToTheFrameRate)
{
    tracker.startTracking(Date::now(), hostTimeNow(), QRectF(0, 0, 1920, 1080), 1.0, 10);
    // 40 small moves 20 ms apart: five times more than ten a second.
    QStringList moves;
    for (int i = 0; i < 40; ++i) {
        moves << "mousemove_relative" << "--sync" << "2" << "1" << "sleep" << "0.02";
    }
    // A single xdotool run carries the whole chain, so its own sleeps set the pace rather than
    // process starts.
    xdotool(moves);
    runEventLoopFor(300);
    const auto events = tracker.stopTracking();
    const auto moved = eventsOf(CursorEventType::move);
    ASSERT_GE(moved.size(), 2u);
    const double span = moved.back().timestamp;
    // The start's move is not counted. A span of 0.8 s, for example, allows eight more; the small
    // term absorbs rounding.
    EXPECT_LE(static_cast<double>(moved.size() - 1), span * 10 + 1e-9) << "more than one move per frame";
    for (std::size_t i = 1; i < moved.size(); ++i) {
        // The first move after the start is measured from time zero, later ones from their
        // predecessor.
        EXPECT_GE(moved[i].timestamp - (i > 1 ? moved[i - 1].timestamp : 0.0), 0.1 - 1e-9);
    }
    EXPECT_EQ(moved.back().globalX, tracker.events().back().globalX);
}
