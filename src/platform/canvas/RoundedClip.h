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
#include <vector>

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

// Many frames clipped to the same rounded rectangle over the same opaque backdrop. The
// content is drawn straight onto the frame, clipped only to the rectangle's whole pixels
// (bounds()); restoreOutside() then lays the backdrop back wherever the rounded shape does
// not cover those pixels, or covers them only in part. The edges come out as with
// RoundedClipLayer, but nothing the size of the rectangle is allocated or blended per frame:
// the partly covered pixels lie in small corner and edge pieces, prepared once.
class BackdropRoundedClip {
public:
    // `rect` and the radius as for roundedRectPath, in `backdrop`'s pixels.
    BackdropRoundedClip(const QImage& backdrop, const QRectF& rect, double radius);

    const QRect& bounds() const { return bounds_; }
    // Draws in device pixels, whatever the painter's transform and clip.
    void restoreOutside(QPainter& painter) const;

private:
    struct Piece {
        QPoint origin;
        QImage image; // the backdrop, premultiplied by the share of each pixel outside the shape
    };
    QRect bounds_;
    std::vector<Piece> pieces_;
};

} // namespace tavren
