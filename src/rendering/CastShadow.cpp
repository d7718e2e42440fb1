/*
 * Turns the shadow settings and canvas scale into the values drawSoftShadow takes.
 */
#include "rendering/CastShadow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavren {
namespace {

constexpr double distanceToOffset = 0.3;

} // namespace

std::optional<SoftShadow> castShadow(const ShadowSettings& settings, double scale)
{
    const double opacity = settings.intensity / 100;
    // Written as a negation so that a NaN intensity also gives no shadow.
    if (!(opacity > 0)) {
        return std::nullopt;
    }
    SoftShadow shadow;
    shadow.color = Qt::black;
    shadow.opacity = std::min(opacity, 1.0);
    shadow.blur = settings.blur * scale;
    if (settings.isDirectional) {
        const double angle = settings.angle * std::numbers::pi / 180;
        const double distance = settings.distance * distanceToOffset * scale;
        // With y pointing down, 90 degrees moves the shadow downwards; distance 10 at scale 1.5
        // moves it 4.5.
        shadow.offset = QPointF(std::cos(angle) * distance, std::sin(angle) * distance);
    }
    return shadow;
}

} // namespace tavren
