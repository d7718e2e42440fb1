#pragma once
// Draws the camera bubble into exported frames (after the pointer, before the shortcut
// label): its shadow, the cropped and possibly mirrored camera frame inside the rounded
// bubble, and its outline. Holds no state.

#include "rendering/CameraBubbleLayout.h"

#include <QImage>
#include <QPainter>

#include <optional>

namespace tavren {

class CameraRenderer {
public:
    // `canvas` is the whole frame's size in the painter's coordinates; `face` is the face
    // point of the camera frame (fractions, origin top left) when one is known.
    void draw(QPainter& painter, const QImage& cameraFrame, const CameraSettings& settings, const ShadowSettings& shadow,
              QSizeF canvas, std::optional<QPointF> face) const;
};

} // namespace tavren
