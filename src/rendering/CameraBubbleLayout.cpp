/*
 * Computes where the camera bubble sits on the canvas and which part of the camera frame fills it.
 * Lengths in the settings are scaled from a canvas 1280 wide. The crop is first found as a square
 * in unit coordinates of the part of the frame that the bubble can show, as seen after mirroring,
 * and then converted to camera pixels, where the mirroring is undone.
 */
#include "rendering/CameraBubbleLayout.h"

#include "models/CameraOptions.h"
#include "rendering/CastShadow.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr double referenceWidth = 1280.0;
constexpr double margin = 20.0;
// From this roundness on the bubble is as round as its shorter side allows.
constexpr double fullRoundness = 50.0;

// Scales the shape so that its longer side equals longSide: proportions of 16 by 9 with 320 give
// 320 by 180.
QSizeF bubbleSize(CameraShape shape, double longSide)
{
    const QSizeF proportions = cameraShapeProportions(shape);
    const double longest = std::max(proportions.width(), proportions.height());
    return {longSide * proportions.width() / longest, longSide * proportions.height() / longest};
}

QPointF bubbleOrigin(const CameraSettings& settings, QSizeF canvas, QSizeF bubble, double m)
{
    const double right = canvas.width() - bubble.width() - m;
    const double bottom = canvas.height() - bubble.height() - m;
    // Both coordinates are needed, as fractions of the way between the margins. On 1280 by 720
    // with a 200 square and margin 20, x runs from 20 to 1060, so 0.5 gives 540. With only one
    // set, the corner decides, and custom then means bottom right.
    if (settings.customPositionX && settings.customPositionY) {
        return {m + *settings.customPositionX * (right - m), m + *settings.customPositionY * (bottom - m)};
    }
    switch (settings.position) {
    case CameraPosition::topLeft:
        return {m, m};
    case CameraPosition::topRight:
        return {right, m};
    case CameraPosition::bottomLeft:
        return {m, bottom};
    case CameraPosition::bottomRight:
    case CameraPosition::custom:
        break;
    }
    return {right, bottom};
}

// The square's start along one axis: centred on the face as far as it stays inside.
double followedStart(double face, double extent)
{
    // With extent 0.5, a face at 0.9 would start at 0.65 and is held at 0.5, keeping the square
    // inside. A NaN passes through the clamp and becomes 0 below.
    const double start = std::clamp((face - extent / 2) / (1 - extent), 0.0, 1.0) * (1 - extent);
    return std::isnan(start) ? 0.0 : start;
}

} // namespace

CameraBubbleLayout cameraBubbleLayout(const CameraSettings& settings, const ShadowSettings& shadow, QSizeF canvas)
{
    const double s = canvas.width() / referenceWidth;
    CameraBubbleLayout layout;
    const QSizeF size = bubbleSize(settings.shape, settings.size * s);
    layout.rect = QRectF(bubbleOrigin(settings, canvas, size, margin * s), size);
    layout.cornerRadius = settings.roundness >= fullRoundness ? std::min(size.width(), size.height()) / 2 : settings.roundness * s;
    if (const std::optional<SoftShadow> cast = castShadow(shadow, s)) {
        layout.shadow = CameraBubbleShadow{QColor::fromRgbF(0, 0, 0, static_cast<float>(cast->opacity)), cast->offset,
                                           cast->blur / 2};
    }
    layout.outlineColor = QColor::fromRgbF(1, 1, 1, 0.3f);
    layout.outlineWidth = s;
    return layout;
}

QRectF cropRect(const CameraSettings& settings, std::optional<QPointF> face, double cameraAspect, double bubbleAspect)
{
    // Written so that a zoom below 1 or NaN counts as 1, which shows the whole visible part.
    const double zoom = settings.cropZoom >= 1 ? settings.cropZoom : 1.0;
    const double extent = 1 / zoom;
    if (settings.followsFace && face && zoom > 1) {
        const double visibleWidth = std::min(bubbleAspect / cameraAspect, 1.0);
        const double visibleHeight = std::min(cameraAspect / bubbleAspect, 1.0);
        // The face is given in the full frame, the square in its visible part. With camera aspect
        // 2 and bubble aspect 1, half the width shows, so 0.6 becomes 0.7, or 0.3 when mirrored.
        double fx = (face->x() - (1 - visibleWidth) / 2) / visibleWidth;
        const double fy = (face->y() - (1 - visibleHeight) / 2) / visibleHeight;
        if (settings.mirrorHorizontally) {
            fx = 1 - fx;
        }
        return {followedStart(fx, extent), followedStart(fy, extent), extent, extent};
    }
    return {(1 - extent) * settings.cropFocusX, (1 - extent) * settings.cropFocusY, extent, extent};
}

QRectF sourceCropRect(const CameraSettings& settings, std::optional<QPointF> face, QSizeF cameraFrame, QSizeF bubble)
{
    const double bubbleAspect = bubble.width() / bubble.height();
    const double cameraAspect = cameraFrame.width() / cameraFrame.height();
    const QRectF square = cropRect(settings, face, cameraAspect, bubbleAspect);
    const QSizeF region = cameraAspect > bubbleAspect ? QSizeF(bubbleAspect * cameraFrame.height(), cameraFrame.height())
                                                      : QSizeF(cameraFrame.width(), cameraFrame.width() / bubbleAspect);
    // Flips the square back, as the source pixels are not mirrored. Continuing that example at
    // zoom 2, the square starts at 0.05 and flips to 0.45; in a 2000 by 1000 frame it covers x
    // from 950 to 1450, centred on the face at 1200.
    const double left = settings.mirrorHorizontally ? 1 - (square.x() + square.width()) : square.x();
    return {left * region.width() + (cameraFrame.width() - region.width()) / 2,
            (cameraFrame.height() - region.height()) / 2 + square.y() * region.height(), square.width() * region.width(),
            square.height() * region.height()};
}

} // namespace tavren
