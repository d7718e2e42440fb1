#include "ui/editor/timeline/EditorTimelineView.h"

#include "ui/editor/timeline/TimelineGlyphs.h"
#include "ui/editor/timeline/TimelinePainter.h"
#include "ui/kit/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

namespace tavren {
namespace {

// The bobbing lanes are redrawn about as often as a display refreshes.
constexpr int bobIntervalMs = 16;
// One wheel notch with Ctrl held pinches by this magnification.
constexpr double magnificationPerNotch = 0.2;
// A classic wheel notch is this many of the controller's wheel units (lines).
constexpr double linesPerNotch = 3;

bool redrawsFor(EditorViewModel::Field field)
{
    using Field = EditorViewModel::Field;
    switch (field) {
    case Field::videoSegments:
    case Field::zoomKeyframes:
    case Field::currentTime:
    case Field::isPlaying:
    case Field::selectedSegmentId:
    case Field::selectedZoomKeyframeId:
    case Field::isSliceModeEnabled:
    case Field::audioWaveformSamples:
    case Field::isMicrophoneMuted:
    case Field::timelineVisibleSeconds:
    case Field::duration:
    case Field::metadata:
        return true;
    default:
        return false;
    }
}

} // namespace

EditorTimelineView::EditorTimelineView(EditorViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), controller_(viewModel)
{
    setObjectName("EditorTimelineView");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    for (const auto group : {&EditorViewModel::projectChanged, &EditorViewModel::slicesChanged,
                             &EditorViewModel::zoomChanged, &EditorViewModel::playbackChanged,
                             &EditorViewModel::playheadChanged}) {
        connect(&viewModel_, group, this, &EditorTimelineView::viewModelChanged);
    }
    connect(&controller_, &TimelineController::changed, this, qOverload<>(&QWidget::update));
    connect(&controller_, &TimelineController::pointerChanged, this, &EditorTimelineView::showPointer);
    bobTimer_.setInterval(bobIntervalMs);
    connect(&bobTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    updateBobbing();
}

QSize EditorTimelineView::sizeHint() const
{
    return {800, static_cast<int>(TimelineController::totalHeight) + topPadding + bottomPadding};
}

QSize EditorTimelineView::minimumSizeHint() const { return {200, sizeHint().height()}; }

QPointF EditorTimelineView::widgetPoint(TimelinePoint content) const
{
    return {content.x - controller_.clampedScrollX() + horizontalPadding, content.y + topPadding};
}

TimelinePoint EditorTimelineView::contentPoint(QPointF widget) const
{
    return {widget.x() - horizontalPadding + controller_.clampedScrollX(), widget.y() - topPadding};
}

void EditorTimelineView::viewModelChanged(EditorViewModel::Field field)
{
    if (field == EditorViewModel::Field::isSliceModeEnabled) {
        updateBobbing();
    }
    if (redrawsFor(field)) {
        update();
    }
}

void EditorTimelineView::updateBobbing()
{
    if (viewModel_.isSliceModeEnabled() && isVisible()) {
        bobTimer_.start();
    } else {
        bobTimer_.stop();
    }
}

void EditorTimelineView::showPointer(TimelinePointer pointer)
{
    // Set on this widget only: leaving it gives the pointer back to whatever lies below.
    switch (pointer) {
    case TimelinePointer::arrow:
        unsetCursor();
        break;
    case TimelinePointer::resizeLeftRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case TimelinePointer::openHand:
        setCursor(Qt::OpenHandCursor);
        break;
    case TimelinePointer::crosshair:
        setCursor(Qt::CrossCursor);
        break;
    case TimelinePointer::scissors:
        setCursor(scissorsCursor());
        break;
    }
}

bool EditorTimelineView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            controller_.handleMagnify(gesture->value());
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Show:
    case QEvent::Hide: {
        const bool result = QWidget::event(event);
        updateBobbing();
        return result;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void EditorTimelineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const double viewport = controller_.viewportWidth();
    const double scroll = controller_.clampedScrollX();
    const double contentWidth = controller_.contentWidth();
    // The lanes bleed into the side padding only at the ends of the content.
    const double bleedLeft = scroll <= 0 ? horizontalPadding : 0;
    const double bleedRight = scroll >= contentWidth - viewport ? horizontalPadding : 0;
    painter.setClipRect(QRectF(horizontalPadding - bleedLeft, 0, viewport + bleedLeft + bleedRight, height()));
    painter.translate(horizontalPadding - scroll, topPadding);

    TimelinePaintOptions options;
    options.visibleLeft = scroll;
    options.visibleRight = scroll + viewport;
    options.accent = theme::accent();
    options.bobOffset = viewModel_.isSliceModeEnabled() ? sliceBobOffset(sliceBobClockSeconds()) : 0;
    paintTimelineContent(painter, controller_, options);
}

void EditorTimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    controller_.setViewportWidth(std::max(width() - 2 * horizontalPadding, 0));
}

void EditorTimelineView::hoverAt(QPointF position)
{
    const TimelinePoint point = contentPoint(position);
    if (controller_.isInViewport(point)) {
        controller_.handleHover(point, controller_.contentWidth());
    } else {
        controller_.handleHover(std::nullopt, controller_.contentWidth());
    }
}

void EditorTimelineView::mousePressEvent(QMouseEvent* event)
{
    const TimelinePoint point = contentPoint(event->position());
    if (event->button() != Qt::LeftButton || drag_ || !controller_.isInViewport(point)) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    hoverAt(event->position());
    drag_ = TimelineDrag{point, point};
    controller_.handleDragChanged(*drag_, controller_.contentWidth());
}

void EditorTimelineView::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->position());
    if (drag_) {
        drag_->location = contentPoint(event->position());
        controller_.handleDragChanged(*drag_, controller_.contentWidth());
    }
}

void EditorTimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !drag_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    drag_->location = contentPoint(event->position());
    const TimelineDrag ended = *drag_;
    drag_.reset();
    controller_.handleDragEnded(ended, controller_.contentWidth());
    if (!rect().contains(event->position().toPoint())) {
        controller_.handleHover(std::nullopt, controller_.contentWidth());
    }
}

void EditorTimelineView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!drag_) {
        controller_.handleHover(std::nullopt, controller_.contentWidth());
    }
}

void EditorTimelineView::wheelEvent(QWheelEvent* event)
{
    const QPoint notches = event->angleDelta();
    // Ctrl with the wheel is the pinch of a mouse.
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = notches.y() != 0 ? notches.y() : notches.x();
        controller_.handleMagnify(steps / 120.0 * magnificationPerNotch);
        event->accept();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const bool precise = !pixels.isNull();
    const double dx = precise ? pixels.x() : notches.x() / 120.0 * linesPerNotch;
    const double dy = precise ? pixels.y() : notches.y() / 120.0 * linesPerNotch;
    if (controller_.handleWheel(dx, dy, precise)) {
        event->accept();
    } else {
        event->ignore();
    }
}

void EditorTimelineView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        controller_.deleteSelection();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavren
