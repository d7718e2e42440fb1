/*
 * Converts between the camera bubble's place on the canvas and its stored custom position, and
 * tracks the press that may become a drag. CameraOverlayDrag goes from press through move to
 * release and reports a centre. The position functions turn such a centre into coordinates, which
 * cameraSettingsAt writes into a copy of the settings.
 */
#include "ui/editor/CameraOverlay.h"

#include "rendering/CameraBubbleLayout.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr double referenceWidth = 1280.0;

double axisPosition(double centre, double bubble, double canvas, double margin)
{
    const double freeRange = canvas - bubble - 2 * margin;
    if (!(freeRange > 0)) {
        return 0;
    }
    // 0 rests the bubble on the near margin and 1 on the far one. On a 1280-point axis with a
    // 200-point bubble and margins of 20, a centre of 640 gives (640 - 120) / 1040 = 0.5.
    return (centre - (margin + bubble / 2)) / freeRange;
}

// NaN is tested first because clamp would pass it through.
double heldInside(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

} // namespace

QRectF cameraBubbleRect(const CameraSettings& settings, const ShadowSettings& shadow, QSizeF canvas)
{
    return cameraBubbleLayout(settings, shadow, canvas).rect;
}

double cameraBubbleMargin(QSizeF canvas) { return 20 * canvas.width() / referenceWidth; }

QPointF cameraPositionFor(QPointF centre, QSizeF bubble, QSizeF canvas)
{
    const double margin = cameraBubbleMargin(canvas);
    return {axisPosition(centre.x(), bubble.width(), canvas.width(), margin),
            axisPosition(centre.y(), bubble.height(), canvas.height(), margin)};
}

QPointF droppedCameraPosition(QPointF centre, QSizeF bubble, QSizeF canvas)
{
    const QPointF position = cameraPositionFor(centre, bubble, canvas);
    return {heldInside(position.x()), heldInside(position.y())};
}

CameraSettings cameraSettingsAt(CameraSettings settings, QPointF position)
{
    settings.customPositionX = position.x();
    settings.customPositionY = position.y();
    settings.position = CameraPosition::custom;
    return settings;
}

bool CameraOverlayDrag::press(QPointF point, const QRectF& bubble)
{
    pressed_ = bubble.contains(point);
    dragging_ = false;
    pressedAt_ = point;
    current_ = point;
    // Keeping the centre apart from the pressed point preserves the grip, so the bubble doesn't
    // jump to centre itself under the pointer.
    start_ = bubble.center();
    return pressed_;
}

bool CameraOverlayDrag::move(QPointF point)
{
    if (!pressed_) {
        return false;
    }
    current_ = point;
    const QPointF moved = point - pressedAt_;
    // Once set, dragging stays on even if the pointer returns to where it was pressed.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) >= threshold) {
        dragging_ = true;
    }
    return dragging_;
}

std::optional<CameraOverlayDrag::Release> CameraOverlayDrag::release(QPointF point)
{
    if (!pressed_) {
        return std::nullopt;
    }
    // The last point counts before the result is taken, so a jump past the threshold at release is
    // still a drag.
    move(point);
    Release result{dragging_, centre()};
    pressed_ = false;
    dragging_ = false;
    return result;
}

} // namespace tavren
