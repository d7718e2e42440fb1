/*
 * Hands each repaint and the current button state to the owner's painter, and narrows the
 * clickable part to a circle when asked.
 */
#include "ui/recording/PaintedButton.h"

#include <QPainter>

namespace tavren {

PaintedButton::PaintedButton(Painter paint, QWidget* parent) : HoverTrackingButton(parent), paint_(std::move(paint))
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focus shows only once the keyboard has moved it, as with the platform's buttons.
    const bool focusShown = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    // Called without a check, so the painter given at construction must not be empty.
    paint_(painter, QRectF(rect()), Face{isHovered(), isDown(), focusShown, isEnabled()});
}

bool PaintedButton::hitButton(const QPoint& position) const
{
    if (!round_) {
        return QAbstractButton::hitButton(position);
    }
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    // The half point tests the pixel's middle. In a 26-point square, pixel (0, 0) lies about 17.7
    // from the centre, beyond the radius of 13, so it misses.
    const QPointF d = QPointF(position) + QPointF(0.5, 0.5) - centre;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

} // namespace tavren
