/*
 * Lays out one key press as a row of text parts inside a pill and paints it. The image overload
 * only opens a painter and passes the image's size on, so both overloads share one layout.
 * Everything is measured first with the device's own font metrics, because the pill's size and
 * centring depend on the full row width.
 */
#include "rendering/KeyboardRenderer.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/RoundedClip.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tavren {

std::vector<KeyboardEvent> KeyboardRenderer::activeEvents(const KeyboardData* log, bool singleKeysAllowed, double t) const
{
    return activeKeyboardEvents(log, singleKeysAllowed, t, displayDuration);
}

void KeyboardRenderer::drawLabel(QImage& canvas, const KeyboardEvent& event, double labelScale)
{
    if (canvas.isNull()) {
        return;
    }
    QPainter painter(&canvas);
    drawLabel(painter, QSizeF(canvas.size()), event, labelScale);
}

void KeyboardRenderer::drawLabel(QPainter& painter, QSizeF canvas, const KeyboardEvent& event, double labelScale)
{
    QPaintDevice* device = painter.device();
    if (device == nullptr || canvas.isEmpty()) {
        return;
    }
    const double width = canvas.width();
    const double height = canvas.height();
    // Style sizes grow with the frame width, with 1280 as scale 1: a 1920 wide frame gives 1.5.
    const ShortcutLabelStyle style = shortcutLabelStyle(labelScale, width / 1280.0);
    const QFont font = shortcutLabelFont(style.fontSize, device->logicalDpiY());
    const QFontMetricsF metrics(font, device);

    std::vector<QString> texts;
    double rowWidth = 0;
    for (const auto& part : shortcutLabelParts(event)) {
        texts.push_back(QString::fromStdString(part));
        rowWidth += metrics.horizontalAdvance(texts.back());
    }
    rowWidth += static_cast<double>(texts.size() - 1) * style.spacing;
    const double textHeight = metrics.ascent() + metrics.descent() + metrics.leading();
    const QSizeF pill(rowWidth + 2 * style.horizontalPadding, textHeight + 2 * style.verticalPadding);
    // The bottom margin is a share of the frame height: 0.05 of 1080 would put the pill's bottom
    // edge at 1026.
    const double pillBottom = height - style.bottomMargin * height;
    const QRectF pillRect((width - pill.width()) / 2, pillBottom - pill.height(), pill.width(), pill.height());

    painter.save();
    setHighQualityHints(painter);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPainterPath shape = roundedRectPath(pillRect, style.cornerRadius);
    painter.fillPath(shape, Qt::black);
    painter.strokePath(shape, QPen(QColor::fromRgbF(1, 1, 1, 0.3f), style.outlineWidth));

    painter.setFont(font);
    painter.setPen(Qt::white);
    // Half the leading goes below the descent, leaving the other half above the ascent, which
    // centres the line between the paddings.
    const double baseline = pillBottom - style.verticalPadding - metrics.descent() - metrics.leading() / 2;
    double x = pillRect.left() + style.horizontalPadding;
    for (const QString& text : texts) {
        painter.drawText(QPointF(x, baseline), text);
        // These are the advances and gaps summed into rowWidth, so the row ends exactly at the
        // right padding.
        x += metrics.horizontalAdvance(text) + style.spacing;
    }
    painter.restore();
}

} // namespace tavren
