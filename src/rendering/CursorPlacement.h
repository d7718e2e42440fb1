#pragma once
// Where the pointer artwork goes and how it turns and scales, for every caller that draws
// the pointer (preview and export alike). Coordinates have y pointing down.

#include "rendering/CursorImage.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace tavren {

struct CursorPlacement {
    QRectF square;     // the artwork's square, edge S
    QPointF pivot;     // the artwork's visible tip
    double turnDegrees = 0; // positive turns clockwise on screen
    double scale = 1;

    // Scale and turn about the pivot; the identity when the turn is 0 and the scale 1.
    QTransform transform() const;
};

// The artwork of edge `size` placed so that its tipAnchor lies on `pointer`.
CursorPlacement cursorPlacement(QPointF pointer, double size, const CursorImage& image, double turnDegrees, double scale);

} // namespace tavren
