#pragma once
// A soft shadow cast by a shape: the shape's alpha mask, blurred, offset and laid under
// what is drawn next at the shadow's opacity.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

namespace tavren {

struct SoftShadow {
    QColor color = Qt::black;
    double opacity = 1.0; // 0 ... 1, multiplies the colour's own alpha
    // The shadow's blur in drawing units, as drawing toolkits give it: the soft edge reaches
    // about this far, which is a Gaussian of standard deviation blur / 2.
    double blur = 0.0;
    QPointF offset;       // in the painter's coordinates (y down)
};

// Draws the shadow of `shape` (given in the painter's current coordinates). Nothing is drawn
// for a zero or non-finite opacity, or inputs that are not finite.
void drawSoftShadow(QPainter& painter, const QPainterPath& shape, const SoftShadow& shadow);

} // namespace tavren
