/*
 * Paints the camera bubble onto one exported frame from back to front: the shadow, a black base,
 * the cropped camera image clipped to the rounded shape, then the outline. Size and position come
 * from cameraBubbleLayout and the crop from sourceCropRect.
 */
#include "rendering/CameraRenderer.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/RoundedClip.h"
#include "platform/canvas/SoftShadow.h"

namespace tavren {

void CameraRenderer::draw(QPainter& painter, const QImage& cameraFrame, const CameraSettings& settings,
                          const ShadowSettings& shadow, QSizeF canvas, std::optional<QPointF> face) const
{
    if (cameraFrame.isNull()) {
        return;
    }
    const CameraBubbleLayout layout = cameraBubbleLayout(settings, shadow, canvas);
    if (!layout.rect.isValid()) {
        return;
    }
    const QPainterPath shape = roundedRectPath(layout.rect, layout.cornerRadius);
    painter.save();
    setHighQualityHints(painter);
    if (layout.shadow) {
        // Drawing toolkits give a shadow's blur as twice its standard deviation.
        drawSoftShadow(painter, shape, SoftShadow{Qt::black, layout.shadow->color.alphaF(), 2 * layout.shadow->radius,
                                                  layout.shadow->offset});
        painter.fillPath(shape, Qt::black);
    }
    {
        RoundedClipLayer clip(painter, layout.rect, layout.cornerRadius);
        QPainter& inside = clip.painter();
        // Flipping about the bubble's centre maps its rectangle onto itself, so the crop stays in
        // unmirrored frame pixels. In a bubble from x 100 to 300, a point at 120 lands at 280.
        if (settings.mirrorHorizontally) {
            const QPointF centre = layout.rect.center();
            inside.translate(centre);
            inside.scale(-1, 1);
            inside.translate(-centre);
        }
        // A crop that misses the frame altogether leaves the whole frame, stretched.
        const QRectF crop = sourceCropRect(settings, face, cameraFrame.size(), layout.rect.size()).intersected(cameraFrame.rect());
        inside.drawImage(layout.rect, cameraFrame, crop.isEmpty() ? QRectF(cameraFrame.rect()) : crop);
    }
    // Stroked on the outer painter because half the stroke's width lies outside the path, where
    // the bubble's clip would cut it off.
    painter.strokePath(shape, QPen(layout.outlineColor, layout.outlineWidth));
    painter.restore();
}

} // namespace tavren
