#pragma once
// Draws the pointer artwork (and, with the click effects, its circle effect) into output
// frames. One renderer per export frame compositor; it keeps every rasterised artwork size
// it was asked for. Used from the main thread only.

#include "rendering/ClickEffects.h"
#include "rendering/CursorImage.h"
#include "rendering/SVGCursorLoader.h"

#include <QImage>
#include <QPainter>
#include <QPointF>

#include <optional>
#include <string>
#include <unordered_map>

namespace tavren {

// Largest drawn pointer edge. The drawn size comes from settings that are never clamped; a
// larger value is drawn at this edge.
inline constexpr double maxDrawnCursorEdge = 4096;

// The whole-number edge at which artwork drawn with edge `size` is rasterised: twice the
// size, truncated, within 1 ... maxCursorRasterEdge; 0 for a size that is not a number.
int cursorRasterEdge(double size);

class CursorRenderer {
public:
    explicit CursorRenderer(SVGCursorLoader& loader = SVGCursorLoader::shared());

    // The largest click effect radius at effect size 1 and scale 1.
    double clickEffectMaxRadius = tavren::clickEffectMaxRadius;

    // The artwork `name` rasterised at pixelSize x pixelSize, kept once made.
    std::optional<QImage> cursorImage(const std::string& name, int pixelSize);
    // Forgets every artwork image made so far.
    void clearCache() { svgCursorCache_.clear(); }

    // Draws `image`'s artwork with edge `size` at `pointer`, turned and scaled about its
    // visible tip. The artwork is rasterised at twice the drawn size. Draws nothing when the
    // artwork cannot be had or an input is not finite.
    void drawCursor(QPainter& painter, QPointF pointer, double size, const CursorImage& image, double turnDegrees, double scale);

    // One circle click effect of `settings` centred on `centre`, `progress` of the way
    // through its animation, at `scale` drawing units per point.
    void drawCircleClickEffect(QPainter& painter, const CursorSettings& settings, QPointF centre, double progress,
                               double scale) const;
    // The click effect the settings choose (circle, ripple or none), drawn alike.
    void drawClickEffect(QPainter& painter, const CursorSettings& settings, QPointF centre, double progress,
                         double scale) const;

private:
    SVGCursorLoader& loader_;
    std::unordered_map<std::string, QImage> svgCursorCache_;
};

} // namespace tavren
