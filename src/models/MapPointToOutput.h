#pragma once
// Where a point of the global display space lands in the recorded picture.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tavren {

// Maps `point` from `source` (global display coordinates, y down) into a picture of size
// `target`, keeping the aspect ratio and centring. A source without area gives the plain
// offset from its top-left corner.
QPointF mapPointToOutput(QPointF point, QRectF source, QSizeF target);

} // namespace tavren
