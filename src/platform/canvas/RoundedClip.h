#pragma once
// Rounded-rectangle clipping with antialiased edges. QPainter's own clip paths have hard,
// stair-stepped edges on raster images, so the clipped content is drawn into a layer that is
// masked with an antialiased rounded rectangle and then laid over the target.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>

#include <optional>

namespace tavren {

// The rounded rectangle; the radius is limited to half the shorter side (a larger one gives
// a capsule) and a negative or non-finite radius gives square corners.
QPainterPath roundedRectPath(const QRectF& rect, double radius);

class RoundedClipLayer {
public:
    // Content drawn through painter() lands on `target` clipped to the rounded rectangle
    // (given in `target`'s current coordinates) when the layer finishes or goes away.
    RoundedClipLayer(QPainter& target, const QRectF& rect, double radius);
    ~RoundedClipLayer();
    RoundedClipLayer(const RoundedClipLayer&) = delete;
    RoundedClipLayer& operator=(const RoundedClipLayer&) = delete;

    // Draws in the same coordinates as the target painter, with the high quality hints on.
    // When nothing of the rectangle is on the target the painter draws nowhere.
    QPainter& painter();

    // Masks the layer and draws it onto the target; later calls do nothing.
    void finish();

private:
    QPainter& target_;
    QPainterPath shape_;
    QTransform transform_;
    QPoint origin_;
    QImage layer_;
    std::optional<QPainter> painter_;
    bool finished_ = false;
};

} // namespace tavren
