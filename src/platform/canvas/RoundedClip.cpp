/*
 * Clips drawing to an antialiased rounded rectangle in two ways that share one path builder. The
 * layer collects content offscreen, multiplies it by a mask's alpha and composites it on finish()
 * or destruction, so the target painter must still be active then. The backdrop variant works the
 * other way round: its constructor cuts the shape out of the backdrop once, and restoreOutside()
 * lays the remains over content already drawn.
 */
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
    // A 100x40 rectangle with radius 30 gets 20. Normalizing first keeps the limit from going
    // negative, which clamp could not take.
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
    // The target's mapping applies first, then the shift: with the origin at (300, 200), device
    // point (310, 205) lands on layer pixel (10, 5).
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
        // Uses the transform painter() has now, so callers must undo their own changes to it
        // before finishing.
        maskPainter.setTransform(painter_->transform());
        maskPainter.fillPath(shape_, Qt::black);
    }
    // The mask is already in layer pixels and must be drawn without the transform. DestinationIn
    // then scales the content by the mask's alpha.
    painter_->resetTransform();
    painter_->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter_->drawImage(0, 0, mask);
    painter_->end();
    target_.save();
    // The layer holds device pixels, so it is placed untransformed; the target's current clip,
    // opacity and composition mode still apply.
    target_.resetTransform();
    target_.drawImage(origin_, layer_);
    target_.restore();
}

BackdropRoundedClip::BackdropRoundedClip(const QImage& backdrop, const QRectF& rect, double radius)
    : bounds_(rect.normalized().toAlignedRect().intersected(backdrop.rect()))
{
    if (bounds_.isEmpty()) {
        return;
    }
    QImage outside = backdrop.copy(bounds_).convertToFormat(canvasFormat);
    {
        QPainter painter(&outside);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keeps the backdrop in proportion to what the shape leaves free: a pixel covered by a
        // quarter keeps 75 %, and drawing that over the content later leaves 25 % of the content.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.translate(-bounds_.topLeft());
        painter.fillPath(roundedRectPath(rect, radius), Qt::black);
    }
    // Only the corners (out to the radius) and the outermost two rows and columns can hold
    // pixels the shape leaves uncovered; a whole-pixel edge is at most one pixel off the
    // rectangle's own.
    const int w = bounds_.width();
    const int h = bounds_.height();
    const double limit = std::min(rect.width(), rect.height()) / 2.0;
    // With 200x100 bounds and radius 12 the corners are 14 pixels square and the top strip is
    // 172x2. Capping at half of each side keeps the pieces from overlapping, which would blend the
    // backdrop twice into partly covered pixels.
    const int corner = std::min({static_cast<int>(std::ceil(std::isfinite(radius) ? std::clamp(radius, 0.0, limit) : 0.0)) + 2,
                                 w / 2, h / 2});
    const int edge = std::min(2, corner);
    std::vector<QRect> areas;
    // Happens when a side is under four pixels; one piece then takes the whole area.
    if (corner < 2) {
        areas.push_back(QRect(0, 0, w, h));
    } else {
        areas = {QRect(0, 0, corner, corner), QRect(w - corner, 0, corner, corner), QRect(0, h - corner, corner, corner),
                 QRect(w - corner, h - corner, corner, corner), QRect(corner, 0, w - 2 * corner, edge),
                 QRect(corner, h - edge, w - 2 * corner, edge), QRect(0, corner, edge, h - 2 * corner),
                 QRect(w - edge, corner, edge, h - 2 * corner)};
    }
    for (const QRect& area : areas) {
        // Strips vanish when two corners fill a side.
        if (!area.isEmpty()) {
            pieces_.push_back({bounds_.topLeft() + area.topLeft(), outside.copy(area)});
        }
    }
}

void BackdropRoundedClip::restoreOutside(QPainter& painter) const
{
    // Call after the frame's content is drawn. Full opacity and plain source-over are needed for
    // the prepared shares to add up.
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const Piece& piece : pieces_) {
        painter.drawImage(piece.origin, piece.image);
    }
    painter.restore();
}

} // namespace tavren
