#include "platform/canvas/RoundedClip.h"

#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

namespace tavren {

QPainterPath roundedRectPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    const QRectF normalized = rect.normalized();
    const double limit = std::min(normalized.width(), normalized.height()) / 2.0;
    const double r = std::isfinite(radius) ? std::clamp(radius, 0.0, limit) : 0.0;
    path.addRoundedRect(normalized, r, r);
    return path;
}

RoundedClipLayer::RoundedClipLayer(QPainter& target, const QRectF& rect, double radius)
    : target_(target), shape_(roundedRectPath(rect, radius)), transform_(target.combinedTransform())
{
    // The layer covers only the part of the target that the shape can reach.
    const QRect deviceBounds = transform_.map(shape_).boundingRect().toAlignedRect();
    const QPaintDevice* device = target.device();
    const QRect targetArea = device ? QRect(0, 0, device->width(), device->height()) : QRect();
    const QRect visible = deviceBounds.intersected(targetArea);
    if (!visible.isEmpty()) {
        origin_ = visible.topLeft();
        layer_ = makeCanvas(visible.size());
    }
    if (layer_.isNull()) {
        layer_ = makeCanvas(QSize(1, 1));
        finished_ = true; // nothing of it can reach the target
    }
    painter_.emplace(&layer_);
    setHighQualityHints(*painter_);
    painter_->setTransform(transform_ * QTransform::fromTranslate(-origin_.x(), -origin_.y()));
}

RoundedClipLayer::~RoundedClipLayer()
{
    finish();
}

QPainter& RoundedClipLayer::painter()
{
    return *painter_;
}

void RoundedClipLayer::finish()
{
    if (finished_) {
        return;
    }
    finished_ = true;
    // Composition modes act only where something is drawn, so the mask covers the whole
    // layer: opaque inside the shape, transparent around it.
    QImage mask = makeCanvas(layer_.size());
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setTransform(painter_->transform());
        maskPainter.fillPath(shape_, Qt::black);
    }
    painter_->resetTransform();
    painter_->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter_->drawImage(0, 0, mask);
    painter_->end();
    target_.save();
    target_.resetTransform();
    target_.drawImage(origin_, layer_);
    target_.restore();
}

} // namespace tavren
