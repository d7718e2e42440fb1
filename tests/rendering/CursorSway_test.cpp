#include "rendering/CursorSway.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;
using namespace tavren::testing;

namespace {

constexpr double noStop = std::numeric_limits<double>::infinity();

// A pointer moving sideways at `speed` points per second from x = 500, sampled every 10 ms.
CursorData movingPointer(double speed, double width = 1000)
{
    std::vector<CursorEvent> events;
    for (int i = 0; i <= 300; ++i) {
        const double t = i * 0.01;
        events.push_back(pointerEvent(t, 500 + speed * t, 300));
    }
    return pointerLog(std::move(events), width);
}

} // namespace

TEST(CursorSway, LeansWithTheSidewaysSpeedWithinTwelveDegrees)
{
    struct Case {
        double speed; // points per second on a 1000-point-wide area
        double degrees;
    };
    const Case cases[] = {
        {0, 0},       // standing still
        {100, 1.5},   // a tenth of the width per second: 15 × 0.1
        {-100, -1.5},
        {2000, 12},   // two widths per second is clamped
        {-2000, -12},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(cursorSwayAngle(movingPointer(c.speed), {}, 2.0, noStop), c.degrees, 1e-6) << c.speed;
    }
}

TEST(CursorSway, WeighsTheNewestIntervalsMostAndStopsAtTheStopTime)
{
    // Still until 1.9 s, then moving right at 100 points per second: only the newest four of
    // the eight intervals move, weights 8, 7, 6, 5 of 36.
    std::vector<CursorEvent> events{pointerEvent(0, 500, 300), pointerEvent(1.9, 500, 300), pointerEvent(3.0, 610, 300)};
    const CursorData log = pointerLog(events);
    EXPECT_NEAR(cursorSwayAngle(log, {}, 2.0, noStop), 1.5 * 26 / 36, 1e-6);
    // Held at a stop before the movement: no lean.
    EXPECT_NEAR(cursorSwayAngle(log, {}, 2.0, 1.5), 0, 1e-12);
}

TEST(CursorSway, PausedSpansDoNotCountAsTime)
{
    // The pointer jumps 100 points across a 5 s pause; on content time that took no time
    // at all, so the lean is that of 100 points in the one interval around it.
    const CursorData log = pointerLog({pointerEvent(0, 500, 300), pointerEvent(1.0, 500, 300),
                                       pointerEvent(6.0, 600, 300), pointerEvent(9.0, 600, 300)});
    const PauseTimeline pauses{{{1.0, 6.0}}};
    // The newest four intervals lie after the pause and stand still; the fifth (weight 4)
    // spans it: 100 points in 25 ms. (6.11 keeps the samples off the pause's exact end.)
    EXPECT_NEAR(cursorSwayAngle(log, pauses, 6.11, noStop), 4000.0 * 4 / 36 / 1000 * 15, 1e-6);
    // Without the pause the same jump is spread over 5 s: 20 points per second in the
    // oldest intervals (the one of weight 4 only partly).
    EXPECT_NEAR(cursorSwayAngle(log, {}, 6.11, noStop), (12.0 * 4 + 20.0 * 6) / 36 / 1000 * 15, 1e-6);
}

TEST(CursorSway, IsZeroWithoutPositionsOrWidthAndBeforeTheStart)
{
    EXPECT_EQ(cursorSwayAngle(pointerLog({click(0.5, 10, 10)}), {}, 1.0, noStop), 0);
    EXPECT_EQ(cursorSwayAngle(movingPointer(500, 0), {}, 1.0, noStop), 0);
    // At the very start every look-up is held at 0: nothing has moved yet.
    EXPECT_EQ(cursorSwayAngle(movingPointer(500), {}, 0, noStop), 0);
}
