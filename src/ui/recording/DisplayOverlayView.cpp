/*
 * Paints a darkened screen with a name and a mode line above a start button, and turns the
 * button's click into the startRecording signal. The button is placed first, on resize, and
 * painting then measures upwards from it, so the text and the button move together.
 */
#include "ui/recording/DisplayOverlayView.h"

#include "ui/kit/Theme.h"
#include "ui/recording/RecordButtonFace.h"

#include <QFontMetricsF>
#include <QPainter>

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

RecordButtonLook startLook()
{
    return {startTitle, theme::font(16, QFont::DemiBold)};
}

} // namespace

DisplayOverlayView::DisplayOverlayView(QString screenName, QString resolutionText, QImage backdrop, QWidget* parent)
    : QWidget(parent), screenName_(std::move(screenName)), resolutionText_(std::move(resolutionText)),
      backdrop_(std::move(backdrop))
{
    setAttribute(Qt::WA_TranslucentBackground);
    start_ = makeRecordButton(startLook(), this);
    connect(start_, &QAbstractButton::clicked, this, &DisplayOverlayView::startRecording);
}

// Uses only the size and the fonts, so the frame can be had without an overlay. The fixed gaps
// must match those in paintEvent: between the mode line and the button lie 16 + 20 + 16 = 52
// pixels.
QRect DisplayOverlayView::startButtonFrame(QSize size)
{
    // The name, the mode, a gap and the button, centred as one column. The hover swell
    // needs a little room around the button's body.
    const double nameHeight = QFontMetricsF(nameFont()).height();
    const double modeHeight = QFontMetricsF(modeFont()).height();
    const QSizeF button = recordButtonBodySize(startLook()) + QSizeF(4, 4);
    const double column = nameHeight + spacing + modeHeight + spacing + buttonGap + spacing + button.height();
    const double top = (size.height() - column) / 2;
    // Rounds outwards to whole pixels, so the button never gets less room than computed.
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
    if (!backdrop_.isNull()) {
        painter.drawImage(rect(), backdrop_);
    }
    // Drawn after the backdrop so that it darkens it; 153 of 255 is 60 percent black.
    painter.fillRect(rect(), QColor(0, 0, 0, 153));
    const double nameHeight = QFontMetricsF(nameFont()).height();
    const double modeHeight = QFontMetricsF(modeFont()).height();
    // Undoes the column sum of startButtonFrame from the button's top edge; a gap changed in only
    // one place would shift the text off centre.
    const double top = start_->geometry().top() - spacing - buttonGap - spacing - modeHeight - spacing - nameHeight;
    painter.setPen(Qt::white);
    painter.setFont(nameFont());
    // Leaves 40 pixels free on either side.
    painter.drawText(QRectF(40, top, width() - 80, nameHeight), Qt::AlignCenter, screenName_);
    painter.setPen(QColor(255, 255, 255, 179));
    painter.setFont(modeFont());
    painter.drawText(QRectF(40, top + nameHeight + spacing, width() - 80, modeHeight), Qt::AlignCenter,
                     resolutionText_);
}

} // namespace tavren
