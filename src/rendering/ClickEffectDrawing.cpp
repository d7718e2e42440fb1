/*
 * Paints click circles with QPainter from radii and opacities worked out beforehand. Both effects
 * pass each circle through the same validity check and share one outline routine; the circle
 * effect also fills a disc first. Painter state is saved and restored around each effect, so pens,
 * brushes and hints do not leak into later drawing.
 */
#include "rendering/ClickEffectDrawing.h"

#include "models/Color.h"

#include <QPen>

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// Effect sizes come from settings that are never clamped: a circle beyond this radius
// covers any frame anyway, and larger values only strain the path code.
constexpr double largestRadius = 1e5;

// Rejects NaN and infinite values before the clamps below, since std::clamp and std::min do not
// reliably remove NaN. A fully faded circle is skipped as well.
bool drawable(QPointF centre, ClickCircle circle, double lineWidth)
{
    return std::isfinite(centre.x()) && std::isfinite(centre.y()) && std::isfinite(circle.radius) && std::isfinite(circle.alpha)
           && std::isfinite(lineWidth) && circle.radius > 0 && circle.alpha > 0;
}

QColor withAlpha(QColor colour, double alpha)
{
    // Size and opacity settings can push the computed opacity above 1, so it is brought into the
    // range Qt accepts.
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

void strokeCircle(QPainter& painter, QPointF centre, const QColor& colour, ClickCircle circle, double lineWidth)
{
    const double radius = std::min(circle.radius, largestRadius);
    QPen pen(withAlpha(colour, circle.alpha));
    // A width of 0 still leaves a visible line, because Qt draws a zero-width pen one pixel wide.
    pen.setWidthF(std::clamp(lineWidth, 0.0, largestRadius));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

QColor clickEffectColor(std::string_view text, double alpha)
{
    const Color colour = parseHexColor(text).value_or(Color{1, 1, 0, 1});
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green), static_cast<float>(colour.blue),
                            static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
}

void drawCircleClickEffect(QPainter& painter, QPointF centre, const QColor& colour, ClickCircle circle, double lineWidth)
{
    if (!drawable(centre, circle, lineWidth)) {
        return;
    }
    const double radius = std::min(circle.radius, largestRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A circle at opacity 0.5 gets a disc at 0.3. The outline follows the fill so that the disc
    // does not tint the inner half of the stroke.
    painter.setBrush(withAlpha(colour, 0.6 * circle.alpha));
    painter.drawEllipse(centre, radius, radius);
    strokeCircle(painter, centre, colour, circle, lineWidth);
    painter.restore();
}

void drawRippleClickEffect(QPainter& painter, QPointF centre, const QColor& colour, std::span<const ClickCircle> rings,
                           double lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ClickCircle& ring : rings) {
        // Checked ring by ring: a faded ring is left out while the others are still drawn.
        if (drawable(centre, ring, lineWidth)) {
            strokeCircle(painter, centre, colour, ring, lineWidth);
        }
    }
    painter.restore();
}

} // namespace tavren
