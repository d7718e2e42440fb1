/*
 * Measures and paints the record button from one RecordButtonLook. The size function and the
 * painter add up the same paddings, symbol and gap, so a change to one must be made in the other
 * or the title no longer fits.
 */
#include "ui/recording/RecordButtonFace.h"

#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavren {

namespace {

constexpr double symbolSide = 14;

} // namespace

QSizeF recordButtonBodySize(const RecordButtonLook& look)
{
    const QFontMetricsF metrics(look.font);
    // With the default look, a title 100 wide gives 24 + 14 + 10 + 100 + 24 = 172.
    return {look.horizontalPadding + symbolSide + look.symbolGap + metrics.horizontalAdvance(look.title)
                + look.horizontalPadding,
            look.verticalPadding + std::max(symbolSide, metrics.height()) + look.verticalPadding};
}

PaintedButton* makeRecordButton(const RecordButtonLook& look, QWidget* parent)
{
    // The look is captured by value because the painter runs long after this call has returned.
    auto* button = new PaintedButton(
        [look](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
            const double scale = face.hovered ? 1.02 : 1.0;
            // Moving the centre to the origin and back makes the face grow evenly around its
            // middle instead of away from the top-left corner.
            painter.translate(rect.center());
            painter.scale(scale, scale);
            painter.translate(-rect.center());
            // This margin is the room for the swell: a body 172 wide grows by 3.44, or 1.72 on
            // each side, and stays inside the widget.
            const QRectF body = rect.adjusted(2, 2, -2, -2);
            QLinearGradient gradient(body.topLeft(), body.topRight());
            gradient.setColorAt(0, QColor::fromRgbF(0.55f, 0.35f, 0.95f));
            gradient.setColorAt(1, QColor::fromRgbF(0.45f, 0.25f, 0.85f));
            QPainterPath path;
            path.addRoundedRect(body, look.cornerRadius, look.cornerRadius);
            painter.fillPath(path, gradient);
            if (face.focused) {
                painter.setPen(QPen(theme::accent(), 2));
                painter.drawPath(path);
            }
            const QPointF symbol(body.x() + look.horizontalPadding + symbolSide / 2, body.center().y());
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(symbol, symbolSide / 2, symbolSide / 2);
            // Without a pen the inner dot keeps its radius of 4; the ring's outline would make it
            // larger.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(symbol, 4, 4);
            painter.setPen(Qt::white);
            painter.setFont(look.font);
            const double textLeft = symbol.x() + symbolSide / 2 + look.symbolGap;
            // The title's box runs on through the right padding, so small differences in measured
            // width do not cut it off.
            painter.drawText(QRectF(textLeft, body.y(), body.right() - textLeft, body.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, look.title);
        },
        parent);
    // The title is painted, not set as the button's text, so assistive tools need it given here.
    button->setAccessibleName(look.title);
    return button;
}

} // namespace tavren
