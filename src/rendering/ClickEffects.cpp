#include "rendering/ClickEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavren {
namespace {

constexpr double lineWidthAtScale1 = 2;
constexpr double circleFillShare = 0.6;
constexpr double rippleRingDelay = 0.15;
constexpr double bounceLength = 0.2;
constexpr double bounceDepth = 0.25;

} // namespace

Color clickEffectColor(std::string_view text, double alpha)
{
    Color color = parseHexColor(text).value_or(Color{1, 1, 0, 1});
    color.alpha = alpha;
    return color;
}

CircleClickEffect circleClickEffect(const CursorSettings& settings, double progress, double scale)
{
    const double opacity = (1 - progress) * settings.clickEffectOpacity;
    return {
        .radius = clickEffectMaxRadius * scale * (0.5 + 0.5 * progress) * settings.clickEffectSize,
        .fillAlpha = circleFillShare * opacity,
        .strokeAlpha = opacity,
        .lineWidth = lineWidthAtScale1 * scale,
    };
}

std::array<RippleRing, 3> rippleRings(double progress)
{
    std::array<RippleRing, 3> rings;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        const double c = std::min(progress + rippleRingDelay * static_cast<double>(k), 1.0);
        rings[k] = {0.3 + 0.7 * c, 0.8 * (1 - c)};
    }
    return rings;
}

std::array<RippleStroke, 3> rippleClickEffect(const CursorSettings& settings, double progress, double scale)
{
    const std::array<RippleRing, 3> rings = rippleRings(progress);
    std::array<RippleStroke, 3> strokes;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        strokes[k] = {clickEffectMaxRadius * scale * rings[k].radiusFactor * settings.clickEffectSize,
                      rings[k].opacityFactor * settings.clickEffectOpacity, lineWidthAtScale1 * scale};
    }
    return strokes;
}

double clickBounceScale(const CursorData& log, double time, double stopTime)
{
    const std::vector<CursorEvent> clicks = log.clickEvents(time - bounceLength, std::min(stopTime, time));
    if (clicks.empty()) {
        return 1;
    }
    const double u = (time - clicks.back().timestamp) / bounceLength;
    if (0 <= u && u < 1) {
        return 1 - bounceDepth * std::sin(std::numbers::pi * u);
    }
    return 1;
}

} // namespace tavren
