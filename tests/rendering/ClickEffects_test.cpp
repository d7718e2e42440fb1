/*
 * Pins the numbers that click effects derive from progress, settings and scale: a growing circle,
 * three staggered ripple rings and a cursor that shrinks and recovers. The circle and ripple tests
 * pass progress in directly, while the bounce test builds cursor logs and leaves it to the
 * function to find the click that counts at a given time.
 */
#include "rendering/ClickEffects.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;
using namespace tavren::testing;

namespace {

CursorSettings effectSettings(double size, double opacity)
{
    CursorSettings settings;
    settings.clickEffectSize = size;
    settings.clickEffectOpacity = opacity;
    return settings;
}

TEST(ClickEffects, Circle)
{
    // The disc is filled at 60 % of the outline's opacity by the drawing.
    struct Case {
        const char* what;
        CursorSettings settings;
        double progress;
        double scale;
        ClickCircle expected;
    };
    // The radius grows as 15 × (1 + progress) while alpha falls as 1 − progress. In the last row
    // 15 × size 2 × scale 1.5 gives 45, and the opacity of 0.5 touches alpha alone.
    const Case cases[] = {
        {"at the click", effectSettings(1, 1), 0, 1, {15, 1}},
        {"half way", effectSettings(1, 1), 0.5, 1, {22.5, 0.5}},
        {"near the end", effectSettings(1, 1), 0.99, 1, {29.85, 0.01}},
        {"size, opacity and scale multiply", effectSettings(2, 0.5), 0, 1.5, {45, 0.5}},
    };
    for (const auto& c : cases) {
        const ClickCircle got = circleClickEffect(c.settings, c.progress, c.scale);
        EXPECT_NEAR(got.radius, c.expected.radius, tolerance) << c.what;
        EXPECT_NEAR(got.alpha, c.expected.alpha, tolerance) << c.what;
    }
    EXPECT_NEAR(clickEffectLineWidth(1), 2, tolerance);
    EXPECT_NEAR(clickEffectLineWidth(1.5), 3, tolerance);
}

TEST(ClickEffects, RippleRings)
{
    struct Case {
        double progress;
        std::array<RippleRing, 3> expected;
    };
    // Ring k runs 0.15 × k ahead, capped at 1; at that progress q its radius is 0.3 + 0.7q and its
    // opacity 0.8 × (1 − q). At 0.8 the second ring has q = 0.95, giving 0.965 and 0.04, and the
    // third is held at 1.
    const Case cases[] = {
        {0, {{{0.3, 0.8}, {0.405, 0.68}, {0.51, 0.56}}}},
        {0.8, {{{0.86, 0.16}, {0.965, 0.04}, {1.0, 0}}}},
        {0.95, {{{0.965, 0.04}, {1.0, 0}, {1.0, 0}}}},
    };
    for (const auto& c : cases) {
        const std::array<RippleRing, 3> got = rippleRings(c.progress);
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].radiusFactor, c.expected[k].radiusFactor, tolerance) << c.progress << " ring " << k;
            EXPECT_NEAR(got[k].opacityFactor, c.expected[k].opacityFactor, tolerance) << c.progress << " ring " << k;
        }
    }
    // The factors apply to a full radius of 30 × 1.5 × 2 = 90, so 0.3 becomes 27 and 0.51 becomes
    // 45.9. Ring 1 has alpha 0.68 × 0.5.
    const std::array<ClickCircle, 3> circles = rippleClickEffect(effectSettings(1.5, 0.5), 0, 2);
    EXPECT_NEAR(circles[0].radius, 27, tolerance);
    EXPECT_NEAR(circles[2].radius, 45.9, tolerance);
    EXPECT_NEAR(circles[1].alpha, 0.34, tolerance);
}

TEST(ClickEffects, BounceRestartsAtEveryClickAndStopsAtTheStopTime)
{
    const double never = std::numeric_limits<double>::infinity();
    const CursorData one = pointerLog({pointerEvent(0, 5, 5), click(1.0, 5, 5)});
    const CursorData two = pointerLog({click(1.0, 5, 5), click(1.1, 5, 5)});
    struct Case {
        const char* what;
        const CursorData& log;
        double t;
        double stop;
        double expected;
    };
    // The dip is half a sine wave, 1 − 0.25 × sin(π × dt / 0.2 s). In the last row the first
    // click's bounce has just ended and the second click is 100 ms old, hence the full dip.
    const Case cases[] = {
        {"before the click", one, 0.99, never, 1},
        {"at the click", one, 1.0, never, 1},
        {"50 ms after it", one, 1.05, never, 0.823223304703363},
        {"deepest at 100 ms", one, 1.1, never, 0.75},
        {"over after 200 ms", one, 1.2, never, 1},
        {"a click after the stop time does not bounce", one, 1.1, 0.95, 1},
        {"a second click restarts the bounce", two, 1.2, never, 0.75},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(clickBounceScale(c.log, c.t, c.stop), c.expected, tolerance) << c.what;
    }
}

} // namespace
