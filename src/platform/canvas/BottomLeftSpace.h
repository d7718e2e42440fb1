#pragma once
// The one place where positions given in a y-up space (origin at the bottom-left corner of a
// picture) meet the canvas, whose origin is the top-left corner with y pointing down.
// Flipping is its own inverse, so the same maths serves both directions; the two names only
// say which way the caller is going.

#include <QPointF>
#include <QRectF>

namespace tavren {

inline QPointF bottomLeftToTopLeft(QPointF point, double pictureHeight)
{
    return {point.x(), pictureHeight - point.y()};
}

// A rectangle keeps its size; its y-up origin is its lower edge, which becomes the lower
// edge on the canvas as well.
inline QRectF bottomLeftToTopLeft(const QRectF& rect, double pictureHeight)
{
    return {rect.x(), pictureHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

inline QPointF topLeftToBottomLeft(QPointF point, double pictureHeight)
{
    return bottomLeftToTopLeft(point, pictureHeight);
}

inline QRectF topLeftToBottomLeft(const QRectF& rect, double pictureHeight)
{
    return bottomLeftToTopLeft(rect, pictureHeight);
}

} // namespace tavren
