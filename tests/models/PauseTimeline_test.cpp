#include "models/PauseTimeline.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

using Ranges = std::vector<TimeRange>;

std::string describe(const Ranges& ranges)
{
    std::string text;
    for (const auto& r : ranges) {
        text += "[" + std::to_string(r.start) + ", " + std::to_string(r.end) + ") ";
    }
    return text;
}

TEST(PauseTimeline, ActiveRanges)
{
    struct Case {
        std::vector<PausePeriod> pauses;
        double t;
        Ranges expected;
    };
    const std::vector<PausePeriod> two{{10, 15}, {20, 22}};
    const Case cases[] = {
        {{}, 30, {{0, 30}}},
        {{}, 0, {}},
        {{}, -1, {}},
        {two, 30, {{0, 10}, {15, 20}, {22, 30}}},
        {two, 12, {{0, 10}}},
        {two, 17, {{0, 10}, {15, 17}}},
        {two, 10, {{0, 10}}},
        {two, 22, {{0, 10}, {15, 20}}},
        {{{10, 10}}, 30, {{0, 10}, {10, 30}}},            // a zero-length pause splits the piece
        {{{0, 5}}, 8, {{5, 8}}},                          // paused from the very start
        {{{10, 20}, {12, 15}}, 30, {{0, 10}, {20, 30}}},  // overlapping periods do no harm
        {{{40, 50}}, 30, {{0, 30}}},                      // a pause after t cuts nothing
    };
    for (const auto& c : cases) {
        const Ranges got = PauseTimeline{c.pauses}.activeRanges(c.t);
        EXPECT_EQ(got, c.expected) << "t = " << c.t << ": " << describe(got);
    }
}

TEST(PauseTimeline, RecordingRanges)
{
    struct Case {
        std::vector<PausePeriod> pauses;
        double start, end;
        Ranges expected;
        double reached;
    };
    const std::vector<PausePeriod> one{{10, 15}};
    const std::vector<PausePeriod> two{{10, 15}, {20, 22}};
    const Case cases[] = {
        {{}, 3, 7, {{3, 7}}, 7},
        {{}, 7, 3, {}, 7},
        {one, 8, 12, {{8, 10}, {15, 17}}, 17},
        {one, 10, 12, {{15, 17}}, 17},      // a content time on a pause start lies after it
        {one, 2, 5, {{2, 5}}, 5},           // ends before the pause: the end stays before it too
        {one, 8, 10, {{8, 10}}, 15},        // ending on a pause start reaches its resume
        {one, 12, 12, {}, 17},
        {two, 0, 20, {{0, 10}, {15, 20}, {22, 27}}, 27},
        {two, 12, 16, {{17, 20}, {22, 23}}, 23},
        {two, 16, 18, {{23, 25}}, 25},
        {two, 0, 9.5, {{0, 9.5}}, 9.5},
        {{{10, 10}}, 5, 20, {{5, 10}, {10, 20}}, 20}, // a zero-length pause splits the piece
    };
    for (const auto& c : cases) {
        const auto got = PauseTimeline{c.pauses}.recordingRanges(c.start, c.end);
        EXPECT_EQ(got.ranges, c.expected) << c.start << ".." << c.end << ": " << describe(got.ranges);
        EXPECT_EQ(got.end, c.reached) << c.start << ".." << c.end;
    }
}

TEST(PauseTimeline, PointConversions)
{
    const PauseTimeline two{{{10, 15}, {20, 22}}};
    struct Case {
        double recording;
        double content;
    };
    // Both directions agree outside the pauses.
    const Case both[] = {{0, 0}, {9.5, 9.5}, {15, 10}, {17, 12}, {22, 15}, {30, 23}};
    for (const auto& c : both) {
        EXPECT_EQ(two.contentTime(c.recording), c.content) << c.recording;
        EXPECT_EQ(two.recordingTime(c.content), c.recording) << c.content;
    }
    // A recording time inside a pause is where the pause began; a content time on a pause
    // start lies after that pause.
    EXPECT_EQ(two.contentTime(12), 10);
    EXPECT_EQ(two.contentTime(21), 15);
    EXPECT_EQ(two.recordingTime(10), 15);
    EXPECT_EQ(PauseTimeline{}.recordingTime(4), 4);
    EXPECT_EQ(PauseTimeline{}.contentTime(4), 4);
}

} // namespace
