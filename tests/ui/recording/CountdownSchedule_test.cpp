#include "ui/recording/CountdownSchedule.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

constexpr HostTime start = 5'000'000'000;   // any moment of the host clock
constexpr HostTime ms = 1'000'000;

} // namespace

TEST(CountdownSchedule, EachNumberHasAWholeSecondAndTheStartComesAfterAllOfThem)
{
    const CountdownSchedule three(start, 3);
    struct Case {
        HostTime at;
        long long value;
        bool over;
        std::int64_t wait;   // until the next change, rounded up
    };
    const Case cases[] = {
        {start, 3, false, 1000},
        {start + 950 * ms, 3, false, 50},             // a coarse timer's early tick changes nothing
        {start + 999 * ms + ms / 2, 3, false, 1},     // half a millisecond left: wait 1, never 0
        {start + 1000 * ms, 2, false, 1000},
        {start + 1004 * ms, 2, false, 996},            // a late tick does not push the next one back
        {start + 2999 * ms, 1, false, 1},
        {start + 3000 * ms, 1, true, 0},
        {start + 3500 * ms, 1, true, 0},
        {start - 2 * ms, 3, false, 1002},              // a clock read just before the start
    };
    for (const Case& c : cases) {
        const double at = hostSecondsBetween(start, c.at);
        EXPECT_EQ(three.valueAt(c.at), c.value) << at;
        EXPECT_EQ(three.isOverAt(c.at), c.over) << at;
        EXPECT_EQ(three.millisecondsToNextStep(c.at), c.wait) << at;
    }
    // One second: a single number, then the start.
    const CountdownSchedule one(start, 1);
    EXPECT_EQ(one.valueAt(start + 999 * ms), 1);
    EXPECT_TRUE(one.isOverAt(start + 1000 * ms));
}

TEST(CountdownSchedule, FollowingItsWaitsShowsEveryNumberForOneSecond)
{
    // A timer that wakes exactly when asked: each number shows from its whole second on.
    const CountdownSchedule schedule(start, 3);
    HostTime now = start;
    std::vector<std::pair<long long, HostTime>> shown{{schedule.valueAt(now), now}};
    while (!schedule.isOverAt(now)) {
        now += static_cast<HostTime>(schedule.millisecondsToNextStep(now)) * ms;
        if (!schedule.isOverAt(now)) {
            shown.emplace_back(schedule.valueAt(now), now);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::pair<long long, HostTime>>{
                         {3, start}, {2, start + 1000 * ms}, {1, start + 2000 * ms}}));
    EXPECT_EQ(now, start + 3000 * ms);
}
