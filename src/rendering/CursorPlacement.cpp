#include "rendering/CursorPlacement.h"

namespace tavren {

QTransform CursorPlacement::transform() const
{
    if (turnDegrees == 0 && scale == 1) {
        return {};
    }
    // Applied to points from the last call backwards: pivot to the origin, scale, turn, back.
    QTransform transform;
    transform.translate(pivot.x(), pivot.y());
    transform.rotate(turnDegrees);
    transform.scale(scale, scale);
    transform.translate(-pivot.x(), -pivot.y());
    return transform;
}

CursorPlacement cursorPlacement(QPointF pointer, double size, const CursorImage& image, double turnDegrees, double scale)
{
    CursorPlacement placement;
    placement.square = QRectF(pointer - size * image.tipAnchor, QSizeF(size, size));
    placement.pivot = pointer + size * (image.visibleTip - image.tipAnchor);
    placement.turnDegrees = turnDegrees;
    placement.scale = scale;
    return placement;
}

} // namespace tavren
