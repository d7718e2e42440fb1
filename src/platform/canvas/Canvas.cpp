#include "platform/canvas/Canvas.h"

namespace tavren {

bool isDrawableCanvasSize(QSize size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= maxCanvasEdge && size.height() <= maxCanvasEdge;
}

QImage makeCanvas(QSize size)
{
    if (!isDrawableCanvasSize(size)) {
        return {};
    }
    QImage canvas(size, canvasFormat);
    canvas.fill(Qt::transparent);
    return canvas;
}

void setHighQualityHints(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

} // namespace tavren
