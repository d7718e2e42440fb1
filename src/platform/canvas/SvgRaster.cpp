/*
 * Parses SVG bytes and paints them into a new canvas through one shared helper, at the caller's
 * size or the document's own.
 */
#include "platform/canvas/SvgRaster.h"

#include "platform/canvas/Canvas.h"

#include <QSvgRenderer>

namespace tavren {
namespace {

// The target rectangle fills the image: a 100x50 document at 200x200 doubles across and quadruples
// down.
std::optional<QImage> render(QSvgRenderer& renderer, QSize size)
{
    QImage image = makeCanvas(size);
    if (image.isNull()) {
        return std::nullopt;
    }
    // The canvas starts transparent, so drawing over it equals copying the document in.
    QPainter painter(&image);
    setHighQualityHints(painter);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

std::optional<QImage> rasterizeSvg(const QByteArray& svg, QSize size)
{
    if (!isDrawableCanvasSize(size)) {
        return std::nullopt;
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        return std::nullopt;
    }
    return render(renderer, size);
}

std::optional<QImage> rasterizeSvgAtOwnSize(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        return std::nullopt;
    }
    // The document chose this size, so its only check here is the null canvas test in render.
    return render(renderer, renderer.defaultSize());
}

} // namespace tavren
