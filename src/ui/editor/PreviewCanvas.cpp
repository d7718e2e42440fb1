#include "ui/editor/PreviewCanvas.h"

#include "editor/EditorViewModel.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tavren {

PreviewCanvas::PreviewCanvas(EditorViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), renderer_(viewModel)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every edit that shapes the frame reads the project again; the playhead and the
    // pictures only need a repaint, which the next step finds.
    const auto edited = [this](EditorViewModel::Field) {
        renderer_.projectChanged();
        update();
    };
    connect(&viewModel_, &EditorViewModel::projectChanged, this, edited);
    connect(&viewModel_, &EditorViewModel::slicesChanged, this, edited);
    connect(&viewModel_, &EditorViewModel::zoomChanged, this, edited);
    connect(&viewModel_, &EditorViewModel::lookChanged, this, edited);
    connect(&viewModel_, &EditorViewModel::picturesChanged, this, [this] { update(); });

    ticks_.setTimerType(Qt::PreciseTimer);
    ticks_.setInterval(1000 / 60);
    connect(&ticks_, &QTimer::timeout, this, &PreviewCanvas::step);
    ticks_.start();
}

void PreviewCanvas::step()
{
    if (!isVisible()) {
        return;
    }
    if (renderer_.tick(QSizeF(size()))) {
        update();
    }
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
    if (pixels.isEmpty()) {
        return;
    }
    if (frame_.size() != pixels) {
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    // Composed in pixels, shown at the screen's ratio: sharp on HiDPI screens.
    frame_.setDevicePixelRatio(1);
    renderer_.render(frame_, QSizeF(size()));
    frame_.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), frame_);
    ++framesDrawn_;
    const double pictureTime = viewModel_.screenPicture().time;
    if (pictureTime != lastPictureTime_) {
        lastPictureTime_ = pictureTime;
        ++picturesShown_;
    }
}

} // namespace tavren
