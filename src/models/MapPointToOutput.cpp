/*
 * Scales a point by one factor for both axes and centres the result.
 */
#include "models/MapPointToOutput.h"

#include <algorithm>

namespace tavren {

QPointF mapPointToOutput(QPointF point, QRectF source, QSizeF target)
{
    const QRectF r = source.normalized();
    const double dx = point.x() - r.left();
    const double dy = point.y() - r.top();
    if (!(r.width() > 0 && r.height() > 0)) {
        return {dx, dy};
    }
    // A 200 x 100 source in a 400 x 400 target gives k = 2, so its top-left corner lands at (0,
    // 100).
    const double k = std::min(target.width() / r.width(), target.height() / r.height());
    return {dx * k + (target.width() - r.width() * k) * 0.5, dy * k + (target.height() - r.height() * k) * 0.5};
}

} // namespace tavren
