// The ruler's tick steps, the ticks near the visible part and the texts.

#include "ui/editor/timeline/TimeRuler.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

std::vector<double> times(const std::vector<TimeMarker>& ticks)
{
    std::vector<double> result;
    for (const TimeMarker& tick : ticks) {
        EXPECT_TRUE(tick.isMajor);
        result.push_back(tick.time);
    }
    return result;
}

TEST(TimeRuler, TicksAndSteps)
{
    struct Case {
        const char* name;
        TimeRuler ruler;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {"10 s on 800 points", {10, 800, {}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"2 s on 800 points: half seconds", {2, 800, {}}, {0, 0.5, 1, 1.5}},
        {"3 hours on 500 points", {10800, 500, {}}, {0, 1800, 3600, 5400, 7200, 9000}},
        {"150 points: half the width apart", {10, 150, {}}, {0, 5}},
        {"zoomed in and scrolled", {600, 6000, std::pair{2000.0, 2600.0}}, {190, 200, 210, 220, 230, 240, 250, 260}},
        {"scrolled to the end", {600, 6000, std::pair{5400.0, 6000.0}}, {530, 540, 550, 560, 570, 580, 590}},
        {"no duration", {0, 800, {}}, {}},
        {"no width", {10, 0, {}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(times(c.ruler.tickMarks()), c.ticks) << c.name;
    }
    const TimeRuler slow{3, 200, {}};
    const TimeRuler fast{3, 1200, {}};
    const TimeRuler long3h{10800, 500, {}};
    EXPECT_EQ(slow.tickInterval(0.2), 1) << "half seconds only above 300 points a second";
    EXPECT_EQ(fast.tickInterval(0.2), 0.5);
    EXPECT_EQ(fast.tickInterval(0.6), 1);
    EXPECT_EQ(long3h.tickInterval(700), 1200);
}

TEST(TimeRuler, Texts)
{
    struct Case {
        bool tenths;
        double t;
        const char* ruler;
    };
    const Case cases[] = {
        {true, 65.5, "1:05.5"}, {false, 65.5, "1:05"}, {false, 7, "0:07"}, {true, 0.5, "0:00.5"},
        {false, 3600, "60:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatRulerTime(c.tenths, c.t), c.ruler) << c.t;
    }
    EXPECT_EQ(formatPlayheadTime(125.9), "2:05");
    EXPECT_EQ(formatPlayheadTime(0), "0:00");

    // A playhead reads the second of the point it is drawn on: on the 0:09 tick of a 17 s
    // project 1394 points wide (9 s at 738 points), the times of the points around it.
    struct Playhead {
        double x;
        const char* label;
    };
    const TimeRuler ruler{17, 1394, {}};
    const Playhead playheads[] = {
        {737.0, "0:08"}, {737.6, "0:09"}, {738.0, "0:09"}, {738.4, "0:09"}, {0, "0:00"}, {1394, "0:17"},
    };
    for (const Playhead& p : playheads) {
        const double time = p.x / 1394 * 17; // as a click or the pointer at x sets it
        EXPECT_EQ(ruler.playheadLabel(time), p.label) << p.x;
    }
    EXPECT_EQ((TimeRuler{0, 0, {}}.playheadLabel(8.5)), "0:08");
    EXPECT_TRUE(rulerShowsTenths(TimeRuler{2, 800, {}}.tickMarks()));
    EXPECT_FALSE(rulerShowsTenths(TimeRuler{10, 800, {}}.tickMarks()));
    EXPECT_FALSE(rulerShowsTenths({{0, true}}));
}

} // namespace
} // namespace tavren::test
