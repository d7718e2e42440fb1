#include "ui/recording/PaintedButton.h"

#include <QEnterEvent>
#include <QPainter>

namespace tavren {

PaintedButton::PaintedButton(Painter paint, QWidget* parent) : QAbstractButton(parent), paint_(std::move(paint))
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, QRectF(rect()), Face{hovered_, isDown(), hasFocus(), isEnabled()});
}

void PaintedButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool PaintedButton::hitButton(const QPoint& position) const
{
    if (!round_) {
        return QAbstractButton::hitButton(position);
    }
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    const QPointF d = QPointF(position) + QPointF(0.5, 0.5) - centre;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

} // namespace tavren
