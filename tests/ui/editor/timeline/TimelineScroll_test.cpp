// Scrolling, pinching and keeping the playhead in view.

#include "TimelineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavren::test {
namespace {

// Checks the two values that decide which part of the output is visible: the visible seconds,
// changed by pinching, and the scroll offset, changed by wheel, drag deltas and the playhead.
// Visible seconds set the content width, and the width bounds the offset, so a zoom also has to
// choose a new offset. Most timelines here hold 60 s in a 600-point viewport; at 30 visible
// seconds that is 1200 points, or 20 points per second.
TEST(TimelineScroll, PinchNarrowsToTwoSecondsAndWidensToTheWholeOutput)
{
    struct Step {
        double magnification;
        std::optional<double> visible;
    };
    struct Case {
        const char* name;
        double length;
        std::vector<Step> steps;
    };
    // A pinch divides the visible seconds by e to the magnification: 60 / 2 = 30, then 30 / 3 =
    // 10. Dividing by 100 would give 0.1 and is held at 2, and the next step starts from that 2,
    // so 2 * 4 = 8. Then 8 * 8 = 64 exceeds the output, which clears the value. An output under 2
    // s has no valid value at all.
    const Case cases[] = {
        {"a short output never zooms", 1.5, {{1, std::nullopt}, {3, std::nullopt}}},
        {"a minute",
         60,
         {{std::log(2.0), 30}, {std::log(3.0), 10}, {std::log(100.0), 2}, {-std::log(4.0), 8}, {-std::log(8.0), std::nullopt}}},
        {"pinching out of the whole view stays there", 60, {{-1, std::nullopt}}},
    };
    for (const Case& c : cases) {
        Timeline t(c.length, {slice(0, c.length)}, {}, 600);
        for (const Step& step : c.steps) {
            t.timeline().handleMagnify(step.magnification);
            const std::optional<double> visible = t.model.selection().timelineVisibleSeconds();
            // Has to stop the test on a mismatch, as the steps build on each other and the value
            // is read next.
            ASSERT_EQ(visible.has_value(), step.visible.has_value()) << c.name << " after " << step.magnification;
            if (visible) {
                EXPECT_NEAR(*visible, *step.visible, 1e-9) << c.name;
            }
        }
    }
    Timeline t(60, {slice(0, 60)}, {}, 600);
    t.timeline().handleMagnify(std::log(2.0));
    EXPECT_NEAR(t.timeline().contentWidth(), 1200, 1e-9);
}

TEST(TimelineScroll, WheelRules)
{
    // 60 s zoomed to 30 s: 1200 points of content in a 600-point viewport, scrolled to 300.
    struct Case {
        const char* name;
        double dx;
        double dy;
        bool precise;
        double scroll;
    };
    const Case cases[] = {
        {"classic vertical wheel, ten points a unit", 0, -3, false, 330},
        {"classic wheel toward the start", 0, 3, false, 270},
        {"precise deltas as they are", 0, -3, true, 303},
        {"the larger axis wins", -40, 5, true, 340},
        {"a tie scrolls by the vertical delta", 7, -7, true, 307},
        {"held at the end", 0, -100, false, 600},
        {"held at the start", 0, 100, false, 0},
    };
    for (const Case& c : cases) {
        Timeline t(60, {slice(0, 60)}, {}, 600);
        t.model.selection().setTimelineVisibleSeconds(30);
        t.timeline().handleScroll(-300);
        ASSERT_DOUBLE_EQ(t.timeline().clampedScrollX(), 300);
        // True means the wheel event was used up, which also holds when the offset is already at
        // its limit.
        EXPECT_TRUE(t.timeline().handleWheel(c.dx, c.dy, c.precise)) << c.name;
        EXPECT_DOUBLE_EQ(t.timeline().scrollX(), c.scroll) << c.name;
    }
    Timeline whole(60, {slice(0, 60)}, {}, 600);
    EXPECT_FALSE(whole.timeline().handleWheel(0, -3, false)) << "everything visible: the event goes on";
    EXPECT_DOUBLE_EQ(whole.timeline().scrollX(), 0);
}

TEST(TimelineScroll, ScrollingWhileHoveringScrubsToThePointNowUnderThePointer)
{
    Timeline t(60, {slice(0, 60)}, {}, 600);
    t.model.selection().setTimelineVisibleSeconds(30);
    t.hover({300, sliceLaneY});
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 15);
    // The pointer stays put on screen while the content moves under it. Hover locations are in
    // content points, so 300 becomes 400 and the seek goes to 400 / 20 = 20 s without a new hover
    // event.
    t.timeline().handleScroll(-100);
    EXPECT_DOUBLE_EQ(t.lastSeek().value(), 20);
    EXPECT_DOUBLE_EQ(t.timeline().interaction().hoverLocation->x, 400);
}

TEST(TimelineScroll, ZoomingKeepsThePlayheadOrTheMiddleInPlace)
{
    Timeline t(60, {slice(0, 60)}, {}, 600);
    t.model.seek(12); // f = 0.2: x 120 on the whole view
    t.model.selection().setTimelineVisibleSeconds(30);
    // In 1200 points of content the playhead stands at x 240, and 240 - 120 puts it back at the
    // same place on screen.
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 120) << "the playhead stays at x 120 on screen";

    t.model.seek(50); // a seek from elsewhere scrolls the playhead into view
    // The playhead is at x 1000, and the offset goes no further than 1200 - 600.
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 600);
    t.timeline().handleScroll(10000);
    ASSERT_DOUBLE_EQ(t.timeline().clampedScrollX(), 0);
    t.model.selection().setTimelineVisibleSeconds(15); // the playhead is off-screen: the middle stays
    // The middle was at 300 of 1200 points, a quarter of the content. At 2400 points a quarter is
    // 600, less half a viewport gives 300.
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 300);
    EXPECT_DOUBLE_EQ((t.timeline().clampedScrollX() + 300) / t.timeline().contentWidth(), 0.25);
}

TEST(TimelineScroll, PlaybackKeepsThePlayheadInViewButScrubbingDoesNot)
{
    Timeline t(60, {slice(0, 60)}, {}, 600);
    t.model.selection().setTimelineVisibleSeconds(30);
    t.model.setIsPlaying(true);
    t.model.setCurrentTime(28.9); // x 578: still 22 points before the right edge
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 0);
    t.model.setCurrentTime(29.1); // x 582: inside the last 20 points
    // The view jumps so that the playhead stands 60 points from the left edge, 582 - 60, which
    // leaves it room to run before the next jump.
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 522);

    t.model.setIsPlaying(false);
    t.timeline().handleScroll(10000);
    t.hover({500, sliceLaneY});
    // x 590 is inside the margin that made playback scroll. Following it here would move the
    // content under the pointer and so change the time being pointed at.
    t.hover({590, sliceLaneY});
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 0) << "hover scrubbing does not scroll";
    t.click({595, rulerY});
    EXPECT_DOUBLE_EQ(t.timeline().clampedScrollX(), 0) << "nor does a click";
}

} // namespace
} // namespace tavren::test
