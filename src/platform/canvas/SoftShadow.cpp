#include "platform/canvas/SoftShadow.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/GaussianBlur.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// A blurred mask has no fine detail, so a wide blur is computed on a smaller mask (whose
// standard deviation is at most this many pixels) and scaled up when drawn.
constexpr double largestMaskSigma = 4.0;
constexpr int largestMaskEdge = 4096;

} // namespace

void drawSoftShadow(QPainter& painter, const QPainterPath& shape, const SoftShadow& shadow)
{
    const double opacity = std::clamp(shadow.opacity, 0.0, 1.0) * shadow.color.alphaF();
    const QRectF bounds = shape.boundingRect();
    if (!(opacity > 0.0) || !std::isfinite(shadow.opacity) || !std::isfinite(shadow.blur) || !std::isfinite(shadow.offset.x())
        || !std::isfinite(shadow.offset.y()) || bounds.isEmpty()) {
        return;
    }
    const double sigma = std::max(shadow.blur, 0.0) / 2.0;
    // Three standard deviations hold all but a trace of the soft edge.
    const QRectF area = bounds.adjusted(-3 * sigma - 1, -3 * sigma - 1, 3 * sigma + 1, 3 * sigma + 1);
    double scale = sigma > largestMaskSigma ? largestMaskSigma / sigma : 1.0;
    scale = std::min(scale, largestMaskEdge / std::max(area.width(), area.height()));
    const QSize maskSize(static_cast<int>(std::ceil(area.width() * scale)), static_cast<int>(std::ceil(area.height() * scale)));
    QImage mask = makeCanvas(maskSize);
    if (mask.isNull()) {
        return;
    }
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(scale, scale);
        maskPainter.translate(-area.topLeft());
        QColor solid = shadow.color;
        solid.setAlphaF(1.0);
        maskPainter.fillPath(shape, solid);
    }
    gaussianBlur(mask, sigma * scale);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QRectF(area.topLeft() + shadow.offset, area.size()), mask);
    painter.restore();
}

} // namespace tavren
