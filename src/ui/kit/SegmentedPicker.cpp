/*
 * Draws a row of choices and moves the selection by mouse or arrow keys. Painting, clicks and
 * tooltips each build a SegmentedLayout from the current size and count, so they agree on where a
 * segment lies without any stored geometry. User input ends in choose(), which emits
 * selectedIndexChanged; setSelectedIndex() changes the same index silently, so a slot may call it
 * without starting a loop.
 */
#include "ui/kit/SegmentedPicker.h"

#include "ui/kit/Icons.h"
#include "ui/kit/SegmentedLayout.h"
#include "ui/kit/Theme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace tavren {

namespace {
constexpr int iconSide = 14;
constexpr int segmentPadding = 12;
} // namespace

SegmentedPicker::SegmentedPicker(std::vector<Segment> segments, QWidget* parent)
    : QWidget(parent)
    , segments_(std::move(segments))
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(theme::font(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

void SegmentedPicker::setSelectedIndex(int index)
{
    if (index < 0 || index >= count() || index == selectedIndex_) {
        return;
    }
    selectedIndex_ = index;
    update();
}

QSize SegmentedPicker::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const auto& segment : segments_) {
        int width = segment.iconName.empty() ? 0 : iconSide;
        if (!segment.text.isEmpty()) {
            width += (width > 0 ? 4 : 0) + metrics.horizontalAdvance(segment.text);
        }
        widest = std::max(widest, width);
    }
    // Every segment gets room for the widest label, as the layout makes them equal. The 4 is the
    // layout's inset of 2 on both sides: 3 segments with a widest label of 40 need 3 * (40 + 24) +
    // 4 = 196.
    return {count() * (widest + 2 * segmentPadding) + 4, std::max(metrics.height(), iconSide) + 12};
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::controlBackground());
    // The track lies 2 outside the segments, so its radius is larger by 2 to keep the corners
    // parallel.
    painter.drawRoundedRect(QRectF(rect()), theme::segmentRadius + 2, theme::segmentRadius + 2);

    // When the widget is too narrow for its segments this is empty, and only the track and the
    // focus ring are drawn.
    const auto rects = SegmentedLayout{size(), count()}.segmentRects();
    for (int index = 0; index < int(rects.size()); ++index) {
        const QRectF cell = rects[std::size_t(index)];
        const auto& segment = segments_[std::size_t(index)];
        const bool selected = index == selectedIndex_;
        if (selected) {
            painter.setBrush(theme::selectedFill());
            painter.drawRoundedRect(cell, theme::segmentRadius, theme::segmentRadius);
        }
        // Disabled comes first: the selected segment's text is then dimmed too, though its raised
        // fill stays.
        const QColor content = !isEnabled() ? theme::tertiaryText() : selected ? theme::text() : theme::secondaryText();
        const QFontMetrics metrics(font());
        const int textWidth = segment.text.isEmpty() ? 0 : metrics.horizontalAdvance(segment.text);
        const int iconWidth = segment.iconName.empty() ? 0 : iconSide;
        const int gap = textWidth > 0 && iconWidth > 0 ? 4 : 0;
        qreal x = cell.center().x() - (iconWidth + gap + textWidth) / 2.0;
        if (iconWidth > 0) {
            icons::paint(painter, QRectF(x, cell.center().y() - iconSide / 2.0, iconSide, iconSide), segment.iconName, content);
            x += iconWidth + gap;
        }
        if (textWidth > 0) {
            painter.setPen(content);
            painter.drawText(QRectF(x, cell.top(), textWidth + 1, cell.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             segment.text);
            // Without this reset the next selected segment, or its fill, would be outlined in the
            // text colour.
            painter.setPen(Qt::NoPen);
        }
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme::accent(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), theme::segmentRadius + 1, theme::segmentRadius + 1);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click on the rim around the segments hits none and changes nothing.
    if (const auto index = SegmentedLayout{size(), count()}.indexAt(event->position().toPoint())) {
        choose(*index);
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left) {
        // Stepping off either end gives -1 or count(), which choose() ignores, so the selection
        // does not wrap round.
        choose(selectedIndex_ - 1);
    } else if (event->key() == Qt::Key_Right) {
        choose(selectedIndex_ + 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

bool SegmentedPicker::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto index = SegmentedLayout{size(), count()}.indexAt(help->pos());
        if (index && !segments_[std::size_t(*index)].toolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), segments_[std::size_t(*index)].toolTip, this);
        } else {
            // Moving to a segment without a tooltip takes down the one still showing for its
            // neighbour.
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void SegmentedPicker::choose(int index)
{
    // Choosing the current segment again is ignored, so the signal always means a change.
    if (!isEnabled() || index < 0 || index >= count() || index == selectedIndex_) {
        return;
    }
    // Stored before the signal goes out, so a slot that reads selectedIndex() sees the new choice.
    selectedIndex_ = index;
    update();
    emit selectedIndexChanged(index);
}

} // namespace tavren
