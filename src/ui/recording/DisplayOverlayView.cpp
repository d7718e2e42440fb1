#include "ui/recording/DisplayOverlayView.h"

#include "ui/kit/Theme.h"
#include "ui/recording/PaintedButton.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavren {

namespace {

constexpr int nameSize = 48;
constexpr int modeSize = 18;
constexpr int spacing = 16;
constexpr int buttonGap = 20;
const QString startTitle = QStringLiteral("Start recording");

QFont nameFont()
{
    return theme::font(nameSize, QFont::Bold);
}

QFont modeFont()
{
    return theme::font(modeSize, QFont::Medium);
}

QFont buttonFont()
{
    return theme::font(16, QFont::DemiBold);
}

QSizeF buttonSize()
{
    // The record symbol, 10 apart from the title, inside 24 by 14 of padding.
    const QFontMetricsF metrics(buttonFont());
    return {24 + 14 + 10 + metrics.horizontalAdvance(startTitle) + 24, 14 + std::max(14.0, metrics.height()) + 14};
}

} // namespace

DisplayOverlayView::DisplayOverlayView(QString screenName, QString resolutionText, QWidget* parent)
    : QWidget(parent), screenName_(std::move(screenName)), resolutionText_(std::move(resolutionText))
{
    setAttribute(Qt::WA_TranslucentBackground);
    start_ = new PaintedButton(
        [](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
            // A slight swell under the pointer.
            const double scale = face.hovered ? 1.02 : 1.0;
            painter.translate(rect.center());
            painter.scale(scale, scale);
            painter.translate(-rect.center());
            QLinearGradient gradient(rect.topLeft(), rect.topRight());
            gradient.setColorAt(0, QColor::fromRgbF(0.55f, 0.35f, 0.95f));
            gradient.setColorAt(1, QColor::fromRgbF(0.45f, 0.25f, 0.85f));
            QPainterPath body;
            body.addRoundedRect(rect.adjusted(2, 2, -2, -2), 10, 10);
            painter.fillPath(body, gradient);
            if (face.focused) {
                painter.setPen(QPen(theme::accent(), 2));
                painter.drawPath(body);
            }
            const QPointF symbol(rect.x() + 24 + 7, rect.center().y());
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(symbol, 7, 7);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(symbol, 4, 4);
            painter.setPen(Qt::white);
            painter.setFont(buttonFont());
            painter.drawText(QRectF(symbol.x() + 7 + 10, rect.y(), rect.width(), rect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, startTitle);
        },
        this);
    start_->setAccessibleName(startTitle);
    connect(start_, &QAbstractButton::clicked, this, &DisplayOverlayView::startRecording);
}

QRect DisplayOverlayView::startButtonFrame(QSize size)
{
    // The name, the mode, a gap and the button, centred as one column. The hover swell
    // needs a little room around the button's body.
    const double nameHeight = QFontMetricsF(nameFont()).height();
    const double modeHeight = QFontMetricsF(modeFont()).height();
    const QSizeF button = buttonSize() + QSizeF(4, 4);
    const double column = nameHeight + spacing + modeHeight + spacing + buttonGap + spacing + button.height();
    const double top = (size.height() - column) / 2;
    return QRectF(QPointF((size.width() - button.width()) / 2, top + column - button.height()), button)
        .toAlignedRect();
}

void DisplayOverlayView::resizeEvent(QResizeEvent*)
{
    start_->setGeometry(startButtonFrame(size()));
}

void DisplayOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 153));
    const double nameHeight = QFontMetricsF(nameFont()).height();
    const double modeHeight = QFontMetricsF(modeFont()).height();
    const double top = start_->geometry().top() - spacing - buttonGap - spacing - modeHeight - spacing - nameHeight;
    painter.setPen(Qt::white);
    painter.setFont(nameFont());
    painter.drawText(QRectF(40, top, width() - 80, nameHeight), Qt::AlignCenter, screenName_);
    painter.setPen(QColor(255, 255, 255, 179));
    painter.setFont(modeFont());
    painter.drawText(QRectF(40, top + nameHeight + spacing, width() - 80, modeHeight), Qt::AlignCenter,
                     resolutionText_);
}

} // namespace tavren
