#pragma once
// Drawing of the click effects: the expanding, fading circle and the ripple's rings. The
// animation curves (radius and opacity over the click's progress) are computed by the
// caller; these draw one effect's circles in drawing units.

#include <QColor>
#include <QPainter>
#include <QPointF>

#include <span>
#include <string_view>

namespace tavren {

// One circle of an effect: radius in drawing units, opacity 0 ... 1.
struct ClickCircle {
    double radius = 0;
    double alpha = 0;
};

// The effects' colour from its text (a number sign and six hexadecimal digits, read
// leniently), with opacity `alpha`; yellow when the text holds no colour.
QColor clickEffectColor(std::string_view text, double alpha);

// The circle effect: a disc filled at 60 % of the circle's opacity, outlined at its full
// opacity with `lineWidth`. `colour` gives red, green and blue; its own alpha is ignored.
void drawCircleClickEffect(QPainter& painter, QPointF centre, const QColor& colour, ClickCircle circle, double lineWidth);

// The ripple: every ring outlined (not filled) in list order.
void drawRippleClickEffect(QPainter& painter, QPointF centre, const QColor& colour, std::span<const ClickCircle> rings,
                           double lineWidth);

} // namespace tavren
