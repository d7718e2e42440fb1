/*
 * Tracks which window lies under the pointer and draws the veil, the card and the start button for
 * it. A new list or a mouse move leads to hitTest, which alone changes the hovered window, moves
 * or hides the button and asks for a repaint. Painting and button placement both go through
 * cardLayout, so the child button fits the gap left in the painted card. Points of the view are
 * used directly as picker space, which requires the view's top-left corner to sit at the screen
 * origin it was given.
 */
#include "ui/recording/WindowSelectionView.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/recording/RecordButtonFace.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavren {

namespace {

constexpr double cardSpacing = 16;
constexpr double iconSide = 48;
constexpr double iconGap = 12;
constexpr double titleInset = 20;
constexpr double buttonSpacer = 16;

QFont appNameFont()
{
    return theme::font(20, QFont::DemiBold);
}

QFont titleFont(double pointSize)
{
    // The size is cut to a whole number and kept at 1 or more: 17.9 becomes 17, and 0.6 becomes 1,
    // since a font needs a positive size.
    return theme::font(std::max(1, static_cast<int>(pointSize)), QFont::Medium);
}

QFont sizeFont()
{
    return theme::font(12);
}

RecordButtonLook startLook()
{
    return {QStringLiteral("Start recording"), theme::font(14, QFont::DemiBold), 20, 12, 8, 10};
}

// The card's column, top to bottom, centred on the hovered window's frame.
struct CardLayout {
    QRectF header;
    std::optional<QRectF> title;
    QRectF size;
    QRectF button;
};

// Measures all the parts first, then places them downwards from a top edge that centres the whole
// column. The window must carry its picker-space frame, as the copy from windowAt does; without it
// the card would be laid out around the origin.
CardLayout cardLayout(const WindowInfo& window)
{
    const WindowCard card = windowCard(window);
    const QRectF frame(window.frame.x, window.frame.y, window.frame.width, window.frame.height);
    const double headerHeight = std::max(iconSide, QFontMetricsF(appNameFont()).height());
    std::optional<double> titleHeight;
    if (card.title) {
        const QFontMetricsF metrics(titleFont(card.titlePointSize));
        // A window narrower than the two insets would give a negative width, so at least 1 is
        // kept.
        const double width = std::max(1.0, frame.width() - 2 * titleInset);
        // The huge height lets the title wrap freely, so the bounds show its full height before
        // the limit of two lines is applied.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignHCenter,
                                                   QString::fromStdString(*card.title));
        titleHeight = std::min(bounds.height(), 2 * metrics.lineSpacing());
    }
    const double sizeHeight = QFontMetricsF(sizeFont()).height();
    const QSizeF button = recordButtonBodySize(startLook()) + QSizeF(4, 4);
    // This sum must match the steps of y below, or the column drifts off centre. With no title, a
    // size line of 15 and a button of 44, it is 48 + 16 + 15 + 48 + 44 = 171; around a centre at
    // 400 the header starts at 314.5 and the button ends at 485.5.
    double total = headerHeight + cardSpacing + sizeHeight + cardSpacing + buttonSpacer + cardSpacing + button.height();
    if (titleHeight) {
        total += *titleHeight + cardSpacing;
    }
    double y = frame.center().y() - total / 2;
    CardLayout layout;
    layout.header = QRectF(frame.x(), y, frame.width(), headerHeight);
    y += headerHeight + cardSpacing;
    if (titleHeight) {
        // The width equals the one used for measuring, so the drawn title wraps at the same
        // places.
        layout.title = QRectF(frame.x() + titleInset, y, std::max(1.0, frame.width() - 2 * titleInset), *titleHeight);
        y += *titleHeight + cardSpacing;
    }
    layout.size = QRectF(frame.x(), y, frame.width(), sizeHeight);
    y += sizeHeight + cardSpacing + buttonSpacer + cardSpacing;
    layout.button = QRectF(frame.center().x() - button.width() / 2, y, button.width(), button.height());
    return layout;
}

} // namespace

WindowSelectionView::WindowSelectionView(Point screenOrigin, QImage backdrop, QWidget* parent)
    : QWidget(parent), screenOrigin_(screenOrigin), backdrop_(std::move(backdrop))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    start_ = makeRecordButton(startLook(), this);
    start_->hide();
    connect(start_, &QAbstractButton::clicked, this, [this] {
        // The ID is read at the time of the click, from whichever window is hovered then.
        if (hovered_) {
            emit windowChosen(hovered_->windowID);
        }
    });
}

void WindowSelectionView::setWindows(std::vector<WindowInfo> windows)
{
    windows_ = std::move(windows);
    // The pointer may already rest on a window.
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    // The new list must already be stored here, since the hit test reads it. A hovered window that
    // is no longer under the pointer is dropped at once, without waiting for a mouse move.
    hitTest(Point{static_cast<double>(pointer.x()), static_cast<double>(pointer.y())});
}

void WindowSelectionView::hitTest(Point point)
{
    std::optional<WindowInfo> winner = windowAt(windows_, screenOrigin_, point);
    // Moving within one window changes nothing, so the button stays put and no repaint is
    // requested. The copy taken on entry, with its frame and title, remains in use until another
    // window or none is hit.
    if (winner && hovered_ && winner->windowID == hovered_->windowID) {
        return;
    }
    if (!winner && !hovered_) {
        return;
    }
    hovered_ = std::move(winner);
    if (hovered_) {
        // Placement relies on the frame that windowAt filled in on this copy.
        start_->setGeometry(startButtonFrame(*hovered_));
        start_->show();
    } else {
        start_->hide();
    }
    update();
}

QRect WindowSelectionView::startButtonFrame(const WindowInfo& hovered)
{
    // Rounding outwards to whole pixels keeps the button from being smaller than its place in the
    // layout.
    return cardLayout(hovered).button.toAlignedRect();
}

void WindowSelectionView::mouseMoveEvent(QMouseEvent* event)
{
    hitTest(Point{event->position().x(), event->position().y()});
    QWidget::mouseMoveEvent(event);
}

void WindowSelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!backdrop_.isNull()) {
        // The picture goes down before the veil, which would otherwise be hidden beneath it.
        painter.drawImage(rect(), backdrop_);
    }
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.3f));
    if (!hovered_) {
        return;
    }
    const QRectF frame(hovered_->frame.x, hovered_->frame.y, hovered_->frame.width, hovered_->frame.height);
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(rect()));
    outside.addRect(frame);
    // This second layer darkens only what lies outside the hovered window. Together with the
    // first, it lets 0.7 × 0.6 = 0.42 of the light through.
    painter.fillPath(outside, QColor::fromRgbF(0, 0, 0, 0.4f));
    paintCard(painter, *hovered_);
}

void WindowSelectionView::paintCard(QPainter& painter, const WindowInfo& window) const
{
    const QRectF frame(window.frame.x, window.frame.y, window.frame.width, window.frame.height);
    QPainterPath body;
    body.addRoundedRect(frame, 8, 8);
    painter.save();
    // The clip holds long names and small windows' cards within the rounded body. It affects only
    // what this painter draws; the start button is a child widget and is not cut.
    painter.setClipPath(body);
    painter.fillPath(body, QColor::fromRgbF(0, 0, 0, 0.6f));

    const WindowCard card = windowCard(window);
    const CardLayout layout = cardLayout(window);
    const QString appName = QString::fromStdString(card.appName);
    const double nameWidth = QFontMetricsF(appNameFont()).horizontalAdvance(appName);
    // Icon, gap and name are centred as one row: a name 100 wide makes 48 + 12 + 100 = 160, so the
    // row starts 80 left of the centre. A row wider than the window overflows on both sides and is
    // clipped.
    const double rowLeft = layout.header.center().x() - (iconSide + iconGap + nameWidth) / 2;
    icons::paint(painter, QRectF(rowLeft, layout.header.center().y() - iconSide / 2, iconSide, iconSide), "app.fill",
                 Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(appNameFont());
    painter.drawText(QRectF(rowLeft + iconSide + iconGap, layout.header.y(), nameWidth + 1, layout.header.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, appName);
    if (layout.title) {
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.8f));
        painter.setFont(titleFont(card.titlePointSize));
        // The rectangle is at most two lines high, and drawText clips to it, so further lines of a
        // long title do not show.
        painter.drawText(*layout.title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromStdString(*card.title));
    }
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.5f));
    painter.setFont(sizeFont());
    painter.drawText(layout.size, Qt::AlignCenter, QString::fromStdString(card.sizeText));
    // The clip has to end before the outline is drawn, because the 2-point pen straddles the edge
    // and its outer half would be cut off.
    painter.restore();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.5f), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body);
}

} // namespace tavren
