/*
 * Drives the mouse tracker with a fake input source and a hand-set clock, so that timestamps,
 * thinning and log lines can be checked exactly. A test starts tracking, sets the time with at()
 * and then sends events, which the tracker stamps with the seconds since the start. The source's
 * location supplies the position logged at a start, a pause or a resume; tests that want only the
 * sent events clear it first. Results are read from the tracker's event list, from the cursor data
 * built on it, or from captured log lines.
 */
#include "capture/MouseTracker.h"
#include "platform/DebugLog.h"
#include "support/FakeInputSource.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

// The clock stands still until at() moves it, so several events sent in a row share one timestamp.
class MouseTrackerTest : public ::testing::Test {
protected:
    // The default area begins 25 points down, so a relative y that ignored the origin would be
    // wrong. The scale of 2.0 does not enter the logged coordinates.
    void start(QRectF area = {0, 25, 1440, 900}, int frameRate = 30)
    {
        tracker.startTracking(startDate, startHost, area, 2.0, frameRate);
    }
    // Takes seconds since the start, not since the last call, and must come before the events it
    // is meant to stamp.
    void at(double seconds) { now = startHost + secondsToHostTime(seconds); }
    void send(InputEventType type, double x, double y) { input.send(pointerEvent(type, x, y)); }
    std::vector<CursorEventType> types() const
    {
        std::vector<CursorEventType> result;
        for (const auto& event : tracker.events()) {
            result.push_back(event.eventType);
        }
        return result;
    }

    const Date startDate{800000000.5};
    // A clock that begins at 5000 s shows that timestamps are counted from the start: raw host
    // time would give 5000.05 instead of 0.05.
    const HostTime startHost = secondsToHostTime(5000);
    HostTime now = startHost;
    // Counts how often the tracker asks for the pointer's shape, which is how the limit on those
    // questions is observed.
    int shapeQuestions = 0;
    CursorType shape = CursorType::arrow;
    FakeInputSource input;
    // Declared last because its callbacks read the clock, shape and counter above, which are thus
    // built before it and destroyed after it.
    MouseTracker tracker{input, [this] { ++shapeQuestions; return shape; }, [this] { return now; }};
};

} // namespace

TEST_F(MouseTrackerTest, AStartLogsWhereThePointerIsAtTimeZeroAndMapsIntoTheArea)
{
    input.location = Point{700, 400};
    shape = CursorType::iBeam;
    start();
    EXPECT_TRUE(tracker.isTracking());
    EXPECT_DOUBLE_EQ(tracker.samplingInterval(), 1.0 / 30);
    // 50 ms is past the 1/30 s interval, so the move is kept.
    at(0.05);
    send(InputEventType::mouseMoved, 100, 125);
    ASSERT_EQ(tracker.events().size(), 2u);
    // Only y shifts, since the area starts at (0, 25): 400 becomes 375. The two empty values are
    // the scroll steps, which a move does not have.
    EXPECT_EQ(tracker.events()[0], (CursorEvent{0, CursorEventType::move, 700, 400, 700, 375, std::nullopt,
                                                std::nullopt, CursorType::iBeam}));
    EXPECT_EQ(tracker.events()[1], (CursorEvent{0.05, CursorEventType::move, 100, 125, 100, 100, std::nullopt,
                                                std::nullopt, CursorType::iBeam}));
    // The start's own detection leaves the polled shape alone.
    EXPECT_EQ(tracker.cursorType(), CursorType::iBeam);
}

TEST_F(MouseTrackerTest, MovesAndDragsAreThinnedToTheFrameRateButClicksAndScrollsAreNot)
{
    input.location = std::nullopt; // no start position: only what arrives
    start({0, 0, 1920, 1080}, 60);
    at(0.010);
    // The interval counts from time zero even when no start position was logged: 10 ms is short of
    // 16.7 ms.
    send(InputEventType::mouseMoved, 1, 1); // before 1/60 s: dropped
    // Exactly one interval after the start is enough; the limit is inclusive.
    at(1.0 / 60);
    send(InputEventType::mouseMoved, 2, 2);
    at(1.0 / 60 + 0.010);
    send(InputEventType::leftMouseDragged, 3, 3); // 10 ms after the kept one: dropped
    // Clicks and scrolls pass at the very moment when the drag before them is dropped.
    send(InputEventType::leftMouseDown, 3, 3);
    send(InputEventType::leftMouseUp, 3, 3);
    send(InputEventType::scrollWheel, 3, 3);
    send(InputEventType::scrollWheel, 3, 3);
    at(2.0 / 60 + 0.001);
    // Kept and logged as a plain move: 34.3 ms is 17.7 ms after the last kept one. The clicks and
    // scrolls came only 7.7 ms earlier, so they do not restart the interval.
    send(InputEventType::rightMouseDragged, 4, 4);
    send(InputEventType::rightMouseDown, 4, 4);
    send(InputEventType::rightMouseUp, 4, 4);
    EXPECT_EQ(types(), (std::vector{CursorEventType::move, CursorEventType::leftClickDown,
                                    CursorEventType::leftClickUp, CursorEventType::scroll, CursorEventType::scroll,
                                    CursorEventType::move, CursorEventType::rightClickDown,
                                    CursorEventType::rightClickUp}));
    EXPECT_NEAR(tracker.lastMoveEventTime(), 2.0 / 60 + 0.001, 1e-9); // host time counts nanoseconds
}

TEST_F(MouseTrackerTest, ScrollsCarryTheirStepsAndNothingElseDoes)
{
    input.location = std::nullopt;
    start();
    InputEvent wheel = pointerEvent(InputEventType::scrollWheel, 10, 30);
    wheel.scrollDeltaX = 2;
    wheel.scrollDeltaY = -3;
    input.send(wheel);
    send(InputEventType::leftMouseDown, 10, 30);
    ASSERT_EQ(tracker.events().size(), 2u);
    EXPECT_EQ(tracker.events()[0].scrollDeltaX, 2);
    EXPECT_EQ(tracker.events()[0].scrollDeltaY, -3);
    EXPECT_EQ(tracker.events()[1].scrollDeltaX, std::nullopt);
    EXPECT_EQ(tracker.events()[1].scrollDeltaY, std::nullopt);
}

TEST_F(MouseTrackerTest, PauseAndResumeLogWhereThePointerIsAndNothingBetween)
{
    start();
    at(5);
    tracker.pauseTracking();
    at(6);
    send(InputEventType::leftMouseDown, 1, 1);
    // The counter covers what the source delivers, so the positions logged by the start and the
    // pause are not in it.
    EXPECT_EQ(tracker.totalEventsReceived(), 1); // counted, dropped
    at(8);
    tracker.resumeTracking();
    at(8.5);
    send(InputEventType::leftMouseDown, 1, 1);
    std::vector<double> times;
    for (const auto& event : tracker.events()) {
        times.push_back(event.timestamp);
    }
    // Time runs on through a pause: the resume is stamped 8, not 5, and the click at 6 is absent.
    EXPECT_EQ(times, (std::vector<double>{0, 5, 8, 8.5}));
    EXPECT_EQ(types(), (std::vector{CursorEventType::move, CursorEventType::move, CursorEventType::move,
                                    CursorEventType::leftClickDown}));
}

TEST_F(MouseTrackerTest, RelativePlacesFollowTheLiveFrame)
{
    input.location = std::nullopt;
    start({100, 100, 400, 300});
    send(InputEventType::leftMouseDown, 150, 120);
    tracker.setLiveFrame({300, 100, 400, 300}); // the window moved 200 points right
    send(InputEventType::leftMouseDown, 350, 120);
    tracker.setLiveFrame({300, 100, 800, 600}); // and grew to twice its size
    // Offsets are scaled back to the size at the start: (400 - 300) * 400 / 800 = 50 and (140 -
    // 100) * 300 / 600 = 20.
    send(InputEventType::leftMouseDown, 400, 140);
    tracker.setLiveFrame({300, 100, 0, 600}); // no width: the plain offset
    // One zero side turns scaling off for both axes: y stays 20 although the height alone would
    // halve it.
    send(InputEventType::leftMouseDown, 310, 120);
    std::vector<QPointF> places;
    for (const auto& event : tracker.events()) {
        places.emplace_back(event.relativeX, event.relativeY);
    }
    EXPECT_EQ(places, (std::vector<QPointF>{{50, 20}, {50, 20}, {50, 20}, {10, 20}}));
    const auto data = tracker.cursorData();
    EXPECT_EQ(data->recordedAreaOriginX(), 100); // the area of the start, not the live frame
    EXPECT_EQ(data->recordedAreaWidth(), 400);
}

TEST_F(MouseTrackerTest, TheShapeIsAskedForAtMostTenTimesASecondOfEventTime)
{
    input.location = std::nullopt;
    start();
    // Without a start position there is no event to give a shape to, so the start asks nothing.
    EXPECT_EQ(shapeQuestions, 0);
    send(InputEventType::leftMouseDown, 0, 0); // the first event always asks
    shape = CursorType::pointingHand;
    at(0.05);
    // Only 50 ms after the last question, so this event reuses the arrow although the shape has
    // already changed.
    send(InputEventType::leftMouseUp, 0, 0);
    at(0.1);
    send(InputEventType::leftMouseDown, 0, 0);
    EXPECT_EQ(shapeQuestions, 2);
    ASSERT_EQ(tracker.events().size(), 3u);
    EXPECT_EQ(tracker.events()[1].cursorType, CursorType::arrow);
    EXPECT_EQ(tracker.events()[2].cursorType, CursorType::pointingHand);
    EXPECT_EQ(tracker.cursorType(), CursorType::pointingHand);
}

TEST_F(MouseTrackerTest, ThePointerLogKeepsArrivalOrderAndDerivesSortedLists)
{
    // There is no cursor data before the first start.
    EXPECT_EQ(tracker.cursorData(), std::nullopt);
    input.location = std::nullopt;
    start({0, 0, 100, 100}, 60);
    // All five events share this timestamp, so nothing but arrival order can decide their places
    // in the derived lists.
    at(0.5);
    send(InputEventType::leftMouseDown, 1, 1);
    send(InputEventType::leftMouseUp, 1, 1);
    send(InputEventType::scrollWheel, 1, 1);
    send(InputEventType::mouseMoved, 2, 2);
    send(InputEventType::rightMouseDown, 2, 2);
    tracker.stopTracking();
    const auto data = tracker.cursorData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->version(), 2);
    EXPECT_EQ(data->recordingStartTime(), startDate);
    EXPECT_EQ(data->frameRate(), 60);
    EXPECT_EQ(data->displayScaleFactor(), 2.0);
    EXPECT_EQ(data->events(), tracker.events());
    std::vector<CursorEventType> positions;
    for (const auto& event : data->positionEvents()) {
        positions.push_back(event.eventType);
    }
    // Button presses count as positions along with moves; the release and the scroll are left out.
    EXPECT_EQ(positions, (std::vector{CursorEventType::leftClickDown, CursorEventType::move,
                                      CursorEventType::rightClickDown}));
    // Two, although three button events arrived: the release is not counted.
    EXPECT_EQ(data->allClickEvents().size(), 2u);
}

TEST_F(MouseTrackerTest, StatesAndTheirLogLines)
{
    DebugLogCapture log;
    start({0, 25, 1440, 900}, 30);
    at(0.25);
    send(InputEventType::mouseMoved, 10, 35);
    // The arguments differ from the first start, so taking them over would show in the log lines
    // below.
    tracker.startTracking(Date{1}, 0, {0, 0, 1, 1}, 1, 1); // a second start keeps the log
    EXPECT_EQ(tracker.events().size(), 2u);
    tracker.resumeTracking(); // wrong state: nothing
    tracker.pauseTracking();
    tracker.resumeTracking();
    // The start, the move, the pause and the resume. The last two share the move's time of 0.25 s,
    // so their positions are not thinned.
    EXPECT_EQ(tracker.stopTracking().size(), 4u);
    EXPECT_EQ(input.liveTaps(), 0);
    EXPECT_FALSE(tracker.isPaused());
    // The whole list is compared, so the ignored resume must leave no line, while the ignored
    // second start leaves one.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[MouseTracker] Starting tracking...",
                               "[MouseTracker] Recorded area: origin=(0.0, 25.0), size=(1440.0, 900.0)",
                               "[MouseTracker] Display scale factor: 2.0, FPS: 30",
                               "[MouseTracker] recordingStartTime set to: " + formatIso8601(startDate),
                               "[MouseTracker] Event tap created and enabled",
                               "[MouseTracker] Event #1: type=5, timestamp=0.25, global=(10.0, 35.0), "
                               "recordedAreaOrigin=(0.0, 25.0)",
                               "[MouseTracker] Already tracking",
                               "[MouseTracker] Tracking paused",
                               "[MouseTracker] Tracking resumed",
                               "[MouseTracker] Stopping tracking...",
                               "[MouseTracker] Total events received by callback: 1",
                               "[MouseTracker] Total events captured/saved: 4",
                           }));
}

TEST_F(MouseTrackerTest, ARefusedTapLeavesTheTrackerIdleWithAnEmptyLog)
{
    DebugLogCapture log;
    input.refusesTaps = true;
    EXPECT_FALSE(MouseTracker::canCreateEventTap(input));
    start();
    EXPECT_FALSE(tracker.isTracking());
    EXPECT_TRUE(log.contains("[MouseTracker] Failed to create event tap. Accessibility permission may be required."));
    const auto data = tracker.cursorData();
    // A failed start still yields cursor data, unlike a tracker that was never started, but not
    // even the pointer's position is in it.
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->events().empty());
    input.refusesTaps = false;
    EXPECT_TRUE(MouseTracker::canCreateEventTap(input));
    EXPECT_EQ(input.liveTaps(), 0); // the probe installs nothing
}
