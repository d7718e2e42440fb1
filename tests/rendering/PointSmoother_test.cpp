/*
 * Checks a smoother that moves a stored point towards a target, keeping a fraction of the
 * remaining distance, the retention, per 1/60 s. Each update builds on the value, target and time
 * left by the call before, so the order of calls matters. The tests cover the first jump, targets
 * that move between calls, splitting the same time in different ways, resets and non-finite times.
 */
#include "rendering/PointSmoother.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;
using namespace tavren::testing;

namespace {

// A smoother resting on `at` since time 0.
PointSmoother restingAt(QPointF at)
{
    PointSmoother smoother;
    // A first update jumps, so value and recorded target both become `at` and the retention has no
    // effect.
    smoother.update(at, 0, 0.5);
    return smoother;
}

void expectNear(QPointF got, QPointF expected, const char* what)
{
    EXPECT_NEAR(got.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(got.y(), expected.y(), tolerance) << what;
}

TEST(PointSmoother, FirstUpdateJumpsAndAnUpdateAtTheSameTimeOnlyRecordsTheTarget)
{
    PointSmoother smoother;
    EXPECT_FALSE(smoother.value);
    expectNear(smoother.update({3, 4}, 1.0, 0.85), {3, 4}, "first update");
    expectNear(smoother.update({30, 40}, 1.0, 0.85), {3, 4}, "no time passed");
    // The target is recorded although the value stays, because the next update's sub-steps start
    // from it.
    expectNear(smoother.lastTarget, {30, 40}, "recorded target");
    expectNear(*smoother.value, {3, 4}, "value kept");
}

TEST(PointSmoother, SubStepsFollowATargetThatMovedBetweenCalls)
{
    struct Case {
        const char* what;
        double time;
        double retention;
        double expected;
    };
    // The target moves evenly from the old one to the new one across the sub-steps. Over two
    // frames at retention 0.5, target 5 takes 0 to 2.5, then target 10 takes 2.5 to 6.25. Half a
    // frame uses the retention to the power 0.5: 0.25 becomes 0.5.
    const Case cases[] = {
        {"one frame halves the distance", 1.0 / 60, 0.5, 5},
        {"two frames follow targets 5 and 10", 1.0 / 30, 0.5, 6.25},
        {"moving back in time glides too", -1.0 / 60, 0.5, 5},
        {"retention 0 lands on the target", 1.0 / 60, 0, 10},
        {"retention 0 lands on it after a long gap", 7.0, 0, 10},
        {"half a frame keeps the square root", 1.0 / 120, 0.25, 5},
    };
    for (const auto& c : cases) {
        PointSmoother smoother = restingAt({0, 0});
        expectNear(smoother.update({10, 10}, c.time, c.retention), {c.expected, c.expected}, c.what);
    }
}

// For a target that does not move, the remaining distance after dt seconds in all is
// r^(60 dt), however the time is split between calls.
TEST(PointSmoother, TheGlideDoesNotDependOnHowTimeIsSplit)
{
    const double retention = 0.7;
    struct Case {
        const char* what;
        std::vector<double> steps;
    };
    const Case cases[] = {
        {"one frame", {1.0 / 60}},
        {"uneven pieces", {0.013, 0.05, 0.2, 0.0011}},
        {"many small pieces", std::vector<double>(37, 0.004)},
        {"longer than 240 sub-steps cover", {10.0}},
        {"a long and a short piece", {5.5, 0.01}},
    };
    for (const auto& c : cases) {
        PointSmoother smoother;
        smoother.value = QPointF(0, 100);
        // Equal to the target of the updates, so it does not move during the sub-steps. The clock
        // keeps its default, which the expected values take to be 0.
        smoother.lastTarget = QPointF(100, 0);
        double t = 0;
        QPointF v;
        for (double step : c.steps) {
            t += step;
            v = smoother.update({100, 0}, t, retention);
        }
        // After one frame this is 0.7, giving (30, 70). At 10 s it is practically zero, so the
        // point must have arrived although 240 sub-steps of a frame span only 4 s.
        const double kept = std::pow(retention, 60 * t);
        EXPECT_NEAR(v.x(), 100 - 100 * kept, 1e-7) << c.what;
        EXPECT_NEAR(v.y(), 100 * kept, 1e-7) << c.what;
    }
}

TEST(PointSmoother, ResetJumpsToTheNextTargetAndATimeWithoutAStepChangesNothing)
{
    PointSmoother smoother = restingAt({0, 0});
    smoother.update({10, 0}, 1.0 / 60, 0.5);
    smoother.reset();
    EXPECT_FALSE(smoother.value);
    expectNear(smoother.update({-7, 2}, 0.5, 0.5), {-7, 2}, "after reset");

    // The clock must not take these in: a NaN kept as lastTime would turn each later time
    // difference into NaN.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        expectNear(smoother.update({50, 50}, bad, 0.5), {-7, 2}, "no finite step");
        EXPECT_EQ(smoother.lastTime, 0.5);
    }
    // One frame after 0.5 the distance from 2 to 12 is halved, giving 7.
    expectNear(smoother.update({-7, 12}, 0.5 + 1.0 / 60, 0.5), {-7, 7}, "still on its own clock");
}

} // namespace
