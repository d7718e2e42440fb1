/*
 * Maps a click's progress from 0 to 1 onto circle radii and opacities, and the time since a click
 * onto the pointer's scale. The functions keep no state, so the same inputs give the same picture
 * whatever order frames are drawn in.
 */
#include "rendering/ClickEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavren {
namespace {

constexpr double lineWidthAtScale1 = 2;
constexpr double rippleRingDelay = 0.15;
constexpr double bounceLength = 0.2;
constexpr double bounceDepth = 0.25;

} // namespace

double clickEffectLineWidth(double scale) { return lineWidthAtScale1 * scale; }

ClickCircle circleClickEffect(const CursorSettings& settings, double progress, double scale)
{
    // Halfway through at scale 2, size 1 and opacity 1, the radius is 30 * 2 * 0.75 = 45 and the
    // opacity 0.5.
    return {clickEffectMaxRadius * scale * (0.5 + 0.5 * progress) * settings.clickEffectSize,
            (1 - progress) * settings.clickEffectOpacity};
}

std::array<RippleRing, 3> rippleRings(double progress)
{
    std::array<RippleRing, 3> rings;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        // Later entries run ahead in the animation. At progress 0.8 the three stand at 0.8, 0.95
        // and 1; the cap keeps the last at full radius with opacity 0 instead of going negative.
        const double c = std::min(progress + rippleRingDelay * static_cast<double>(k), 1.0);
        rings[k] = {0.3 + 0.7 * c, 0.8 * (1 - c)};
    }
    return rings;
}

std::array<ClickCircle, 3> rippleClickEffect(const CursorSettings& settings, double progress, double scale)
{
    const std::array<RippleRing, 3> rings = rippleRings(progress);
    std::array<ClickCircle, 3> circles;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        circles[k] = {clickEffectMaxRadius * scale * rings[k].radiusFactor * settings.clickEffectSize,
                      rings[k].opacityFactor * settings.clickEffectOpacity};
    }
    return circles;
}

double clickBounceScale(const CursorData& log, double time, double stopTime)
{
    const std::vector<CursorEvent> clicks = log.clickEvents(time - bounceLength, std::min(stopTime, time));
    if (clicks.empty()) {
        return 1;
    }
    // Taking back() as the latest click relies on the log returning clicks in time order. At 0.05
    // s after it u is 0.25, giving a scale of about 0.82.
    const double u = (time - clicks.back().timestamp) / bounceLength;
    if (0 <= u && u < 1) {
        return 1 - bounceDepth * std::sin(std::numbers::pi * u);
    }
    return 1;
}

} // namespace tavren
