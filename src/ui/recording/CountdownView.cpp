/*
 * Draws one centred number on a rounded panel, and repaints only when that number changes.
 */
#include "ui/recording/CountdownView.h"

#include "ui/kit/Theme.h"

#include <QPainter>

namespace tavren {

CountdownView::CountdownView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt passes mouse events on as if this widget were not there, so it never takes a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CountdownView::setValue(long long value)
{
    if (value != value_) {
        value_ = value;
        update();
    }
}

void CountdownView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded as the other floating panels, in proportion to its larger size.
    const qreal radius = 2 * theme::panelRadius;
    painter.setPen(Qt::NoPen);
    // An alpha of 179 out of 255 is about 70 percent, so the background stays faintly visible.
    painter.setBrush(QColor(0, 0, 0, 179));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(Qt::white);
    painter.setFont(theme::font(120, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(value_));
}

} // namespace tavren
