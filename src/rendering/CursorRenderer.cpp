/*
 * Draws the pointer artwork and click effects into a frame. For the pointer, drawCursor limits the
 * size, fetches a raster from the cache or the loader, and paints it through the transform from
 * cursorPlacement. Click effects bypass the cache: their geometry comes from the settings and
 * progress and goes straight to the circle drawing functions.
 */
#include "rendering/CursorRenderer.h"

#include "rendering/CursorPlacement.h"

#include <algorithm>
#include <cmath>

namespace tavren {

int cursorRasterEdge(double size)
{
    if (std::isnan(size)) {
        return 0;
    }
    // The range is enforced before the cast, since converting an out-of-range double to int is
    // undefined. Size 40 gives 80, while 0.3 gives 1.
    return static_cast<int>(std::clamp(2 * std::min(size, maxDrawnCursorEdge), 1.0, maxCursorRasterEdge));
}

CursorRenderer::CursorRenderer(SVGCursorLoader& loader) : loader_(loader) {}

std::optional<QImage> CursorRenderer::cursorImage(const std::string& name, int pixelSize)
{
    // The size is part of the key, so one artwork can be held at several sizes: cursor-1 at 80 is
    // kept as cursor-1-80. Entries stay until clearCache is called.
    const std::string key = name + "-" + std::to_string(pixelSize);
    if (const auto cached = svgCursorCache_.find(key); cached != svgCursorCache_.end()) {
        return cached->second;
    }
    auto image = loader_.image(name, pixelSize);
    // A failed load is not remembered, so the next request asks the loader again.
    if (image) {
        svgCursorCache_.emplace(key, *image);
    }
    return image;
}

void CursorRenderer::drawCursor(QPainter& painter, QPointF pointer, double size, const CursorImage& image, double turnDegrees,
                                double scale)
{
    if (!std::isfinite(pointer.x()) || !std::isfinite(pointer.y()) || !std::isfinite(size) || !std::isfinite(turnDegrees)
        || !std::isfinite(scale) || !(size > 0)) {
        return;
    }
    // The limited size feeds both the raster and the placement, so the anchor still falls on the
    // pointer when the size is cut.
    const double drawn = std::min(size, maxDrawnCursorEdge);
    const auto artwork = cursorImage(image.fileName, cursorRasterEdge(drawn));
    if (!artwork) {
        return;
    }
    const CursorPlacement placement = cursorPlacement(pointer, drawn, image, turnDegrees, scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Passing true combines this with the painter's existing transform, so the placement stays in
    // the caller's coordinates.
    painter.setTransform(placement.transform(), true);
    painter.drawImage(placement.square, *artwork);
    painter.restore();
}

void CursorRenderer::drawCircleClickEffect(QPainter& painter, const CursorSettings& settings, QPointF centre,
                                           double progress, double scale) const
{
    // The namespace qualifier is needed because the plain name would find this member function and
    // hide the free one.
    tavren::drawCircleClickEffect(painter, centre, clickEffectColor(settings.clickEffectColor, 1),
                                  circleClickEffect(settings, progress, scale), clickEffectLineWidth(scale));
}

void CursorRenderer::drawClickEffect(QPainter& painter, const CursorSettings& settings, QPointF centre, double progress,
                                     double scale) const
{
    switch (settings.clickEffect) {
    case ClickEffectStyle::circle:
        drawCircleClickEffect(painter, settings, centre, progress, scale);
        break;
    case ClickEffectStyle::ripple: {
        const std::array<ClickCircle, 3> rings = rippleClickEffect(settings, progress, scale);
        drawRippleClickEffect(painter, centre, clickEffectColor(settings.clickEffectColor, 1), rings,
                              clickEffectLineWidth(scale));
        break;
    }
    case ClickEffectStyle::none:
        break;
    }
}

} // namespace tavren
