/*
 * Asks a yes-or-no question in a popup and reports at most one answer. The constructor measures
 * the texts and fixes the size, popUp() places the window over its anchor, and the buttons, Escape
 * and hiding all lead to finish(). There a flag lets only the first answer through. The popover
 * deletes itself after closing, so its creator must not rely on a plain pointer to it once an
 * answer has come.
 */
#include "ui/recording/ConfirmationPopover.h"

#include "ui/kit/Theme.h"
#include "ui/recording/PaintedButton.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavren {

namespace {

constexpr int padding = 12;
// Height of the strip below the body that belongs to the arrow, and also half the width of the
// arrow's base.
constexpr int arrowHeight = 8;
constexpr int buttonWidth = 60;
constexpr int buttonHeight = 24;
constexpr int messageWidth = 200;

QFont titleFont()
{
    return theme::font(13, QFont::DemiBold);
}

QFont messageFont()
{
    return theme::font(11);
}

// The paint function runs long after this call has returned, so it keeps its own copies of the
// label and colour. A pressed face takes precedence over a hovered one.
PaintedButton* makeButton(const QString& label, const QColor& fill, QWidget* parent)
{
    return new PaintedButton(
        [label, fill](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
            QColor body = fill;
            if (face.pressed) {
                body = theme::mixed(fill, Qt::black, 0.2);
            } else if (face.hovered) {
                body = theme::mixed(fill, Qt::white, 0.12);
            }
            QPainterPath path;
            path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.fillPath(path, body);
            if (face.focused) {
                painter.setPen(QPen(theme::accent(), 1.5));
                painter.drawPath(path);
            }
            painter.setPen(Qt::white);
            painter.setFont(theme::font(11, QFont::Medium));
            painter.drawText(rect, Qt::AlignCenter, label);
        },
        parent);
}

} // namespace

ConfirmationPopover::ConfirmationPopover(const Texts& texts, QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), texts_(texts),
      anchor_(anchor)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts_.title);
    cancel_ = makeButton(QStringLiteral("Cancel"), QColor(255, 255, 255, 40), this);
    confirm_ = makeButton(texts_.confirmLabel, texts_.confirmColor, this);
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    confirm_->setAccessibleName(texts_.confirmLabel);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { finish(false); });
    connect(confirm_, &QAbstractButton::clicked, this, [this] { finish(true); });

    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF messageMetrics(messageFont());
    // Measured with the font, wrapping and width that paintEvent() uses. If they differed, the
    // message could wrap into more lines than the height allows for. The 1000 is just ample room.
    const QRectF message =
        messageMetrics.boundingRect(QRectF(0, 0, messageWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, texts_.message);
    // With these constants the message is the wider part: 12 + 200 + 12 = 224, against 128 for
    // both buttons and their gap.
    const int width = padding + std::max<int>(messageWidth, 2 * buttonWidth + 8) + padding;
    // The 4 between title and message is repeated in paintEvent() and has to stay equal there.
    const int textHeight = static_cast<int>(std::ceil(titleMetrics.height() + 4 + message.height()));
    const int height = padding + textHeight + 12 + buttonHeight + padding + arrowHeight;
    resize(width, height);
    // At a width of 224 Cancel starts at 48 and the confirm button at 116, ending at 176, which
    // leaves 48 on either side.
    const int buttonsLeft = (width - (2 * buttonWidth + 8)) / 2;
    const int buttonsTop = padding + textHeight + 12;
    cancel_->setGeometry(buttonsLeft, buttonsTop, buttonWidth, buttonHeight);
    confirm_->setGeometry(buttonsLeft + buttonWidth + 8, buttonsTop, buttonWidth, buttonHeight);
}

QRect ConfirmationPopover::confirmGeometry() const
{
    return confirm_->geometry();
}

QRect ConfirmationPopover::cancelGeometry() const
{
    return cancel_->geometry();
}

void ConfirmationPopover::popUp()
{
    // A popup is a window of its own, so the middle of the anchor's top edge is converted to
    // global coordinates. Moving up by the full height, arrow included, brings the tip to that
    // edge.
    const QPoint anchorTop = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, 0));
    move(anchorTop.x() - width() / 2, anchorTop.y() - height());
    show();
    confirm_->setFocus();
}

void ConfirmationPopover::finish(bool confirm)
{
    if (finished_) {
        return;
    }
    // Set before close(), which hides the widget and so re-enters through hideEvent(). In the
    // other order a confirmation would first be reported as a Cancel.
    finished_ = true;
    // Deletion on close is deferred to the event loop, so the object still exists for the signal
    // below.
    close();
    if (confirm) {
        emit confirmed();
    } else {
        emit cancelled();
    }
}

void ConfirmationPopover::hideEvent(QHideEvent* event)
{
    // A click outside a popup closes it: that is a Cancel.
    QWidget::hideEvent(event);
    // After a button or Escape the answer is already given and this call does nothing.
    finish(false);
}

void ConfirmationPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConfirmationPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-wide outline on whole pixels; the arrow's strip stays free
    // below.
    const QRectF body = QRectF(0.5, 0.5, width() - 1, height() - arrowHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, theme::panelRadius, theme::panelRadius);
    QPainterPath arrow;
    const double mid = width() / 2.0;
    // The base lies 1 inside the body, so the two shapes overlap and united() yields one outline
    // with no line across the arrow.
    arrow.moveTo(mid - arrowHeight, body.bottom() - 1);
    arrow.lineTo(mid, height() - 0.5);
    arrow.lineTo(mid + arrowHeight, body.bottom() - 1);
    arrow.closeSubpath();
    path = path.united(arrow);
    painter.fillPath(path, theme::panelFill());
    painter.setPen(QPen(theme::panelStroke(), 1));
    painter.drawPath(path);

    const QFontMetricsF titleMetrics(titleFont());
    painter.setPen(theme::text());
    painter.setFont(titleFont());
    painter.drawText(QRectF(padding, padding, width() - 2 * padding, titleMetrics.height()), Qt::AlignCenter,
                     texts_.title);
    painter.setPen(theme::secondaryText());
    painter.setFont(messageFont());
    // The tall rectangle keeps the text from being clipped; the room it really takes was reserved
    // in the constructor.
    painter.drawText(QRectF(padding, padding + titleMetrics.height() + 4, width() - 2 * padding, 1000),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, texts_.message);
}

} // namespace tavren
