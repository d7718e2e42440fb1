/*
 * Paints the newest camera frame into a rounded square, or a placeholder when there is no preview.
 * Frames enter through a sink set in the constructor, are posted to the view, replace the held
 * frame and appear at the next paint event. The destructor takes the sink away again, because the
 * preview is shared and may live longer than the view.
 */
#include "ui/recording/CameraPreviewView.h"

#include "capture/CameraCaptureService.h"
#include "platform/MainThread.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tavren {

CameraPreviewView::CameraPreviewView(std::shared_ptr<CameraPreviewLayer> preview, QWidget* parent)
    : QWidget(parent), preview_(std::move(preview))
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (!preview_) {
        return;
    }
    // Gives the first paint a picture, if the preview already has one, without waiting for the
    // sink.
    frame_ = preview_->latestFrame();
    // Frames arrive on the capture queue; each is handed over by reference, not copied.
    preview_->setFrameSink([self = QPointer<CameraPreviewView>(this)](const CapturedImageRef& frame) {
        postTo(self, [frame](CameraPreviewView& view) { view.present(frame); });
    });
}

CameraPreviewView::~CameraPreviewView()
{
    if (preview_) {
        preview_->setFrameSink(nullptr);
    }
}

// Only the newest frame is held, and Qt merges pending updates, so frames that arrive between two
// paints are skipped.
void CameraPreviewView::present(CapturedImageRef frame)
{
    frame_ = std::move(frame);
    update();
}

void CameraPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath body;
    body.addRoundedRect(square, cornerRadius, cornerRadius);
    painter.fillPath(body, Qt::black);
    // With a preview but no frame yet, neither branch runs and the square stays black.
    if (preview_ && frame_) {
        // Wraps the frame's pixels without copying them, so frame_ has to keep its buffer until
        // the drawing below is done.
        const QImage picture(frame_->pixels(), frame_->width(), frame_->height(),
                             static_cast<qsizetype>(frame_->bytesPerRow()), QImage::Format_RGB32);
        // Fill the square, cropping the longer side about the middle.
        const double scale = std::max(square.width() / picture.width(), square.height() / picture.height());
        // In picture pixels: for a square of 198 and a 1920 x 1080 picture the scale is 198 /
        // 1080, the part shown is 1080 x 1080, and it starts at x = 420.
        const QSizeF shown(square.width() / scale, square.height() / scale);
        const QRectF source(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
                            shown);
        painter.save();
        painter.setClipPath(body);
        if (preview_->isMirrored()) {
            // Together these map x to twice the centre minus x, so the square stays in place: with
            // edges at 1 and 199, each lands on the other.
            painter.translate(square.center().x() * 2, 0);
            painter.scale(-1, 1);
        }
        painter.drawImage(square, picture, source);
        // Drops the clip as well as the mirroring; otherwise the outline would lose its outer
        // half.
        painter.restore();
        // Counts paints that drew a picture, so repainting the same frame counts again.
        ++framesShown_;
    } else if (!preview_) {
        const QColor dim = QColor::fromRgbF(1, 1, 1, 0.5f);
        const QPointF centre = square.center();
        icons::paint(painter, QRectF(centre.x() - 16, centre.y() - 16 - 12, 32, 32), "video.slash", dim);
        painter.setPen(dim);
        painter.setFont(theme::font(12));
        painter.drawText(QRectF(square.x(), centre.y() + 12, square.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("No Camera"));
    }
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3f), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body);
}

} // namespace tavren
