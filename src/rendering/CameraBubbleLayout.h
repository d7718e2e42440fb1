#pragma once
// Geometry and style of the camera bubble over the framed screen video, shared by the
// preview's camera overlay and the export: its rectangle for each shape and place, corner
// rounding, shadow, outline, and which part of the camera frame fills it. Sizes are given
// for a canvas 1280 units wide and multiplied by canvas width / 1280. Coordinates have y
// pointing down.

#include "models/BackgroundSettings.h"
#include "models/EditorSettings.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tavren {

struct CameraBubbleShadow {
    QColor color;   // black at the shadow's opacity
    QPointF offset; // y down
    double radius = 0; // blur radius, a Gaussian's standard deviation
};

struct CameraBubbleLayout {
    QRectF rect;
    double cornerRadius = 0;
    std::optional<CameraBubbleShadow> shadow; // none when the shadow's intensity is 0
    QColor outlineColor;
    double outlineWidth = 0;
};

// The bubble on a canvas of `canvas` size. Custom coordinates place it when both are present,
// whatever the position says; otherwise its corner does, and a custom position without both
// coordinates sits at the bottom right, as a new bubble does.
CameraBubbleLayout cameraBubbleLayout(const CameraSettings& settings, const ShadowSettings& shadow, QSizeF canvas);

// The part of the camera frame's visible region that fills the bubble: a square (x, y, e, e)
// in fractions of that region, in the displayed (mirrored when mirroring is on) orientation.
// The visible region is the largest centred part of the frame with the bubble's proportions.
// `face` is the face point in fractions of the frame, origin top left.
QRectF cropRect(const CameraSettings& settings, std::optional<QPointF> face, double cameraAspect, double bubbleAspect);

// The same crop in camera-frame pixels, origin top left, unmirrored.
QRectF sourceCropRect(const CameraSettings& settings, std::optional<QPointF> face, QSizeF cameraFrame, QSizeF bubble);

} // namespace tavren
