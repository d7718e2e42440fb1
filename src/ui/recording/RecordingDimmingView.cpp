/*
 * Darkens the surroundings of one rectangle in two separate ways that share no state. The widget
 * paints a blended veil with a rounded opening, while the free function builds a region of opaque
 * rows to which a window can be cut, with a square opening. Both take the rectangle in the
 * screen's own coordinates.
 */
#include "ui/recording/RecordingDimmingView.h"

#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace tavren {

namespace {

constexpr double cornerRadius = 8;
constexpr int outlineWidth = 2;

} // namespace

QRegion dimmingShape(QSize size, const QRect& area)
{
    const QRect screen(QPoint(0, 0), size);
    // Clipping first keeps the strip widths below from going negative when the area hangs over a
    // screen edge; an area wholly outside leaves an empty hole and full rows.
    const QRect hole = area.intersected(screen);
    // Built as y-x banded rectangles, which the region takes without sorting them.
    std::vector<QRect> rows;
    rows.reserve(static_cast<std::size_t>(size.height()));
    for (int y = 0; y < size.height(); y += 2) {
        if (hole.isEmpty() || y < hole.top() || y > hole.bottom()) {
            rows.emplace_back(0, y, size.width(), 1);
            continue;
        }
        if (hole.left() > 0) {
            rows.emplace_back(0, y, hole.left(), 1);
        }
        if (hole.right() < size.width() - 1) {
            // QRect::right() is the last pixel inside, hence the +1: on a screen 100 wide with a
            // hole over 20 to 59, the strip starts at 60 and is 40 wide.
            rows.emplace_back(hole.right() + 1, y, size.width() - hole.right() - 1, 1);
        }
    }
    QRegion shape;
    shape.setRects(rows.data(), static_cast<int>(rows.size()));
    const int half = outlineWidth / 2;
    const QRect outer = area.adjusted(-half, -half, half, half);
    const QRect inner = area.adjusted(half, half, -half, -half);
    return shape.united(QRegion(outer).subtracted(QRegion(inner)).intersected(screen));
}

RecordingDimmingView::RecordingDimmingView(const Rect& recordedArea, QWidget* parent)
    : QWidget(parent), area_(recordedArea)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecordingDimmingView::setRecordedArea(const Rect& recordedArea)
{
    area_ = recordedArea;
    update();
}

void RecordingDimmingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(area_.x, area_.y, area_.width, area_.height);
    QPainterPath veil;
    // The opening lies inside both shapes, so the odd-even rule counts it twice and leaves it
    // unfilled.
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(QRectF(rect()));
    veil.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.fillPath(veil, QColor::fromRgbF(0, 0, 0, 0.5f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3f), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, cornerRadius, cornerRadius);
}

} // namespace tavren
