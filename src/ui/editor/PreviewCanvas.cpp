#include "ui/editor/PreviewCanvas.h"

#include "editor/EditorViewModel.h"
#include "rendering/CameraBubbleLayout.h"
#include "rendering/ImageFileCache.h"
#include "ui/editor/EditorPictures.h"
#include "ui/kit/Theme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavren {

PreviewCanvas::PreviewCanvas(EditorViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), renderer_(viewModel)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Every edit that shapes the frame reads the project again, and so does what the view
    // model finds (the recording's facts, the face); the playhead and the pictures only
    // need a repaint, which the next step finds. The microphone and the speed draw nothing.
    const auto edited = [this] {
        renderer_.projectChanged();
        update();
    };
    connect(&viewModel_.document(), &ProjectDocument::changed, this, [edited](DocumentParts parts) {
        if (parts.meets(DocumentPart::look | DocumentPart::slices | DocumentPart::zoom | DocumentPart::aspect)) {
            edited();
        }
    });
    for (const auto group : {&EditorViewModel::projectChanged, &EditorViewModel::slicesChanged,
                             &EditorViewModel::zoomChanged}) {
        connect(&viewModel_, group, this, edited);
    }
    connect(&viewModel_.faceTracking(), &FaceTracking::changed, this, edited);
    connect(&viewModel_, &EditorViewModel::picturesChanged, this, &PreviewCanvas::pictureArrived);
    ImageFileCache& pictures = editorPictures(viewModel_);
    renderer_.usePictures(pictures);
    connect(&pictures, &ImageFileCache::updated, this, [this] {
        renderer_.picturesArrived();
        update();
    });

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
    const bool picturesKeepPace = viewModel_.isPlaying() && pictureSinceStep_;
    pictureSinceStep_ = false;
    // While pictures come at least as often as the steps, the glides' moves show with the
    // next picture: a frame of their own would only double the drawing.
    if (renderer_.tick(QSizeF(size())) && !picturesKeepPace) {
        update();
    }
}

void PreviewCanvas::pictureArrived()
{
    // A playing picture is due now and the next one follows within a few milliseconds at a
    // high rate: drawn at once, not behind the events queued before it.
    if (viewModel_.isPlaying() && isVisible()) {
        repaint();
    } else {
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
    QPainter painter(this);
    if (ratio == 1) {
        // A point is a pixel: the frame is drawn straight into the window's pixels, with
        // no frame of its own to copy there afterwards.
        frame_ = QImage();
        renderer_.render(painter, pixels, QSizeF(size()));
    } else {
        // Composed in pixels, shown at the screen's ratio: sharp on HiDPI screens.
        if (frame_.size() != pixels) {
            frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        }
        frame_.setDevicePixelRatio(1);
        renderer_.render(frame_, QSizeF(size()));
        frame_.setDevicePixelRatio(ratio);
        // Copied, not blended: the frame covers the canvas, and a transparent pixel (no
        // background could be made) shows black on the opaque canvas either way.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), frame_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const std::optional<PreviewRenderer::NeededPicture> needed = renderer_.neededPicture(QSizeF(pixels));
    viewModel_.setScreenPictureSize(needed ? needed->size : QSize(), needed ? needed->area : QRect());
    paintCameraHighlight(painter);
    ++framesDrawn_;
    const double pictureTime = viewModel_.screenPicture().time;
    if (pictureTime != lastPictureTime_) {
        lastPictureTime_ = pictureTime;
        ++picturesShown_;
        pictureSinceStep_ = true;
    }
}

bool PreviewCanvas::isCameraShown() const
{
    return viewModel_.project().hasCameraRecording && !viewModel_.document().value().cameraSettings.isHidden;
}

std::optional<QRectF> PreviewCanvas::restingCameraBubble() const
{
    if (!isCameraShown()) {
        return std::nullopt;
    }
    const EditorStateSnapshot& edits = viewModel_.document().value();
    return cameraBubbleRect(edits.cameraSettings, edits.backgroundSettings.shadow, QSizeF(size()));
}

std::optional<QRectF> PreviewCanvas::cameraBubble() const
{
    std::optional<QRectF> bubble = restingCameraBubble();
    if (bubble && cameraDrag_.isDragging()) {
        bubble->moveCenter(cameraDrag_.centre());
    }
    return bubble;
}

void PreviewCanvas::setCameraHovered(bool hovered)
{
    if (hovered == cameraHovered_) {
        return;
    }
    cameraHovered_ = hovered;
    if (!cameraDrag_.isPressed()) {
        if (hovered) {
            setCursor(Qt::OpenHandCursor);
        } else {
            unsetCursor();
        }
    }
    update();
}

void PreviewCanvas::paintCameraHighlight(QPainter& painter) const
{
    const std::optional<QRectF> bubble = cameraBubble();
    if (!bubble || !(cameraHovered_ || cameraDrag_.isDragging())) {
        return;
    }
    // The bubble itself is the export's drawing; pointing at it or dragging it only rings
    // it in the accent colour.
    const CameraBubbleLayout layout =
        cameraBubbleLayout(viewModel_.document().value().cameraSettings,
                           viewModel_.document().value().backgroundSettings.shadow, QSizeF(size()));
    QPainterPath outline;
    outline.addRoundedRect(*bubble, layout.cornerRadius, layout.cornerRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::accent(), cameraDrag_.isDragging() ? 3 : 2));
    painter.drawPath(outline);
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event)
{
    const std::optional<QRectF> bubble = restingCameraBubble();
    if (event->button() != Qt::LeftButton || !bubble || !cameraDrag_.press(event->position(), *bubble)) {
        QWidget::mousePressEvent(event);
    }
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (cameraDrag_.isPressed()) {
        if (cameraDrag_.move(event->position())) {
            setCursor(Qt::ClosedHandCursor);
            // The bubble follows the pointer, past the margins too, until it is let go.
            if (const std::optional<QRectF> bubble = cameraBubble()) {
                renderer_.setCameraSettings(cameraSettingsAt(
                    viewModel_.document().value().cameraSettings,
                    cameraPositionFor(bubble->center(), bubble->size(), QSizeF(size()))));
            }
            update();
        }
        return;
    }
    const std::optional<QRectF> bubble = restingCameraBubble();
    setCameraHovered(bubble && bubble->contains(event->position()));
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QRectF> bubble = cameraBubble();
    const std::optional<CameraOverlayDrag::Release> released =
        event->button() == Qt::LeftButton ? cameraDrag_.release(event->position()) : std::nullopt;
    if (!released || !bubble) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (!released->wasDrag) {
        viewModel_.selection().setSidebarPanel(SidebarPanel::camera);
        return;
    }
    setCursor(cameraHovered_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
    const QPointF position = droppedCameraPosition(released->centre, bubble->size(), QSizeF(size()));
    ProjectDocument& document = viewModel_.document();
    document.set(&EditorStateSnapshot::cameraSettings, cameraSettingsAt(document.value().cameraSettings, position));
    // One drag, one undo step, on disk at once.
    viewModel_.commitEditorChange();
    renderer_.projectChanged();
    setCameraHovered(restingCameraBubble() && restingCameraBubble()->contains(event->position()));
    update();
}

void PreviewCanvas::leaveEvent(QEvent* event)
{
    if (!cameraDrag_.isPressed()) {
        setCameraHovered(false);
    }
    QWidget::leaveEvent(event);
}

} // namespace tavren
