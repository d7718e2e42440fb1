/*
 * Checks the zoom easing curve and the level it produces over time against values worked out by
 * hand, then scans a timeline for jumps. The first test pins zoomEase alone; the others call
 * zoomLevelAtTime with keyframes, speed slices, a moment t and an easing length d. The tests share
 * no state.
 */
#include "rendering/ZoomLevel.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;
using namespace tavren::testing;

namespace {

using Frames = std::vector<ZoomKeyframe>;

// The samples fit 4u³ up to the middle and its mirror image after it: 4 · 0.25³ = 0.0625, and at
// 0.75 the result is 1 - 0.0625 = 0.9375. Input outside 0 to 1 is held at the ends, and NaN counts
// as a finished ease.
TEST(ZoomLevel, EaseCurve)
{
    struct Case {
        double u;
        double expected;
    };
    const Case cases[] = {
        {-0.5, 0}, {0, 0}, {0.25, 0.0625}, {0.5, 0.5}, {0.75, 0.9375}, {1, 1}, {3, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(zoomEase(c.u), c.expected, tolerance) << "u = " << c.u;
    }
}

TEST(ZoomLevel, WorkedExamples)
{
    const Frames single{zoomFrame(2, 6, 2)};
    // Listed out of order: the level sorts by start.
    const Frames chain{zoomFrame(4, 8, 3), zoomFrame(2, 4, 2)};
    // The gap of 0.01 is enough to split the chain: the level falls to 1 by 4 and starts again
    // from 1 at 4.01.
    const Frames twoChains{zoomFrame(2, 4, 2), zoomFrame(4.01, 8, 3)};
    // The disabled middle frame neither zooms nor links its neighbours into one chain.
    const Frames withDisabled{zoomFrame(2, 4, 2), zoomFrame(4, 6, 3, true), zoomFrame(6, 8, 2)};
    const Frames passedShort{zoomFrame(0, 2, 2), zoomFrame(2, 2.5, 3), zoomFrame(2.5, 9, 4)};
    const std::vector<VideoSegment> doubleSpeed{slice(0, 100, SegmentSpeed::x2)};
    struct Case {
        const char* what;
        // A reference, so the frame lists must be named locals that outlive the table.
        const Frames& frames;
        std::vector<VideoSegment> slices;
        double t;
        double d;
        double expected;
    };
    const Case cases[] = {
        {"before the frame", single, {}, 1.9, 1, 1.0},
        {"easing in", single, {}, 2.25, 1, 1.0625},
        {"half way in", single, {}, 2.5, 1, 1.5},
        {"full level", single, {}, 4, 1, 2.0},
        {"half way out", single, {}, 5.5, 1, 1.5},
        {"at the end", single, {}, 6, 1, 1.0},
        {"after the frame", single, {}, 6.5, 1, 1.0},
        {"the earlier frame covers the shared instant", chain, {}, 4, 1, 2.0},
        {"blending into the next frame of the chain", chain, {}, 4.5, 1, 2.5},
        {"the next frame reached", chain, {}, 5, 1, 3.0},
        {"no dip inside the chain", chain, {}, 6.5, 1, 3.0},
        {"the chain eases out from 7", chain, {}, 7, 1, 3.0},
        {"half way out of the chain", chain, {}, 7.5, 1, 2.0},
        {"the first chain falls before 4", twoChains, {}, 3.9, 1, 1.004},
        {"between two chains", twoChains, {}, 4.005, 1, 1.0},
        {"the second chain rises after 4.01", twoChains, {}, 4.11, 1, 1.008},
        {"a disabled frame is absent", withDisabled, {}, 5, 1, 1.0},
        {"and links nothing", withDisabled, {}, 6.5, 1, 1.5},
        {"without easing the level jumps in", single, {}, 2, 0, 2.0},
        {"and out", single, {}, 6, 0, 2.0},
        {"and is gone right after", single, {}, 6.0001, 0, 1.0},
        {"easing runs on output time", single, doubleSpeed, 2.5, 1, 1.0625},
        // The middle frame lasted half of d, so it had reached 2.5, not 3, when the last began.
        {"a passed short frame blends in only partly", passedShort, {}, 3, 1, 3.25},
    };
    // With d = 1, t = 2.25 is a quarter into the ease: 1 + (2 - 1) · 0.0625 = 1.0625. At double
    // speed t = 2.5 gives the same, as 0.5 of source time plays in 0.25.
    for (const auto& c : cases) {
        EXPECT_NEAR(zoomLevelAtTime(c.frames, c.slices, c.t, c.d), c.expected, tolerance) << c.what;
    }
    EXPECT_EQ(zoomLevelAtTime({}, {}, 3, 1), 1.0);
}

// With easing, the level is continuous in time across frames, chains and their edges.
TEST(ZoomLevel, ContinuousWhereEasingIsOn)
{
    // The first four frames touch and form one chain; the last stands alone and lasts exactly as
    // long as the easing passed below.
    const Frames frames{zoomFrame(1, 3, 2), zoomFrame(3, 3.4, 1.2), zoomFrame(3.4, 6, 2.5), zoomFrame(6, 7, 3),
                        zoomFrame(9, 9.3, 2)};
    const std::vector<VideoSegment> slices{slice(0, 4, SegmentSpeed::x1_6), slice(10, 30, SegmentSpeed::x0_5)};
    double previous = zoomLevelAtTime(frames, slices, 0, 0.3);
    for (int i = 1; i <= 10000; ++i) {
        const double t = i * 0.001;
        const double level = zoomLevelAtTime(frames, slices, t, 0.3);
        // Stops at the first jump instead of reporting thousands of steps.
        ASSERT_LT(std::abs(level - previous), 0.05) << "t = " << t;
        previous = level;
    }
}

} // namespace
