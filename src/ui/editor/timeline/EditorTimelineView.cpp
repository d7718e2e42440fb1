/*
 * Draws the timeline in two layers and translates input into content coordinates for the
 * controller. The lanes are kept in a pixmap that is redrawn only when the repaint tracker asks
 * for it; a paint copies the exposed parts and draws the playheads on top, so a moving playhead
 * need not redraw the lanes. Changes in the view model, document or controller become a repaint
 * scope, which decides how much of the widget is updated. Mouse events keep one drag in progress,
 * and a timer animates the lanes while slice mode is on and the widget is visible.
 */
#include "ui/editor/timeline/EditorTimelineView.h"

#include "ui/editor/timeline/TimelineGlyphs.h"
#include "ui/kit/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEngine>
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

// Antialiased edges reach a little past the playheads' boxes.
constexpr int playheadEdge = 2;

} // namespace

EditorTimelineView::EditorTimelineView(EditorViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), controller_(viewModel)
{
    setObjectName("EditorTimelineView");
    // Qt no longer clears the background before a paint, so paintEvent has to fill every exposed
    // pixel itself; the copied lanes do that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    // These signals all carry a field, so one slot serves them and picks the repaint scope from
    // the field.
    for (const auto group : {&EditorViewModel::projectChanged, &EditorViewModel::slicesChanged,
                             &EditorViewModel::zoomChanged, &EditorViewModel::playbackChanged,
                             &EditorViewModel::playheadChanged}) {
        connect(&viewModel_, group, this, &EditorTimelineView::viewModelChanged);
    }
    connect(&viewModel_.document(), &ProjectDocument::changed, this,
            [this](DocumentParts parts) { repaintFor(TimelineRepaint::scopeFor(parts)); });
    connect(&controller_, &TimelineController::changed, this, &EditorTimelineView::repaintEverything);
    connect(&controller_, &TimelineController::pointerChanged, this, &EditorTimelineView::showPointer);
    bobTimer_.setInterval(bobIntervalMs);
    connect(&bobTimer_, &QTimer::timeout, this, &EditorTimelineView::repaintEverything);
    updateBobbing();
}

QSize EditorTimelineView::sizeHint() const
{
    return {800, static_cast<int>(TimelineController::totalHeight) + topPadding + bottomPadding};
}

QSize EditorTimelineView::minimumSizeHint() const { return {200, sizeHint().height()}; }

QPointF EditorTimelineView::widgetPoint(TimelinePoint content) const
{
    // Must stay the exact inverse of contentPoint, or clicks land beside what is drawn. At scroll
    // 100, content x 250 stands at 250 - 100 + 16 = 166 on the widget.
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
    repaintFor(TimelineRepaint::scopeFor(field));
}

void EditorTimelineView::repaintFor(TimelineRepaint::Scope scope)
{
    using Scope = TimelineRepaint::Scope;
    if (scope == Scope::nothing) {
        return;
    }
    // The placement is computed only when the playheads alone changed; for other scopes an empty
    // region is passed.
    const QRegion playheads = scope == Scope::playheads ? playheadArea(placement()) : QRegion();
    update(repaint_.change(scope, playheads, size()));
}

void EditorTimelineView::repaintEverything() { repaintFor(TimelineRepaint::Scope::everything); }

EditorTimelineView::Placement EditorTimelineView::placement() const
{
    const double viewport = controller_.viewportWidth();
    Placement place;
    place.scroll = controller_.clampedScrollX();
    // The lanes bleed into the side padding only at the ends of the content.
    const double bleedLeft = place.scroll <= 0 ? horizontalPadding : 0;
    // Content narrower than the viewport makes the right side zero or negative, so at scroll 0
    // both paddings are opened. A widget 800 wide has a viewport of 768: its clip runs from 0 to
    // 784 at the start of long content, and from 16 to 784 in the middle.
    const double bleedRight = place.scroll >= controller_.contentWidth() - viewport ? horizontalPadding : 0;
    place.clip = QRectF(horizontalPadding - bleedLeft, 0, viewport + bleedLeft + bleedRight, height()).toAlignedRect();
    place.options.visibleLeft = place.scroll;
    place.options.visibleRight = place.scroll + viewport;
    place.options.accent = theme::accent();
    // The offset depends on the clock, so it is read once per placement and shared by the lanes
    // and playheads of the same paint.
    place.options.bobOffset = viewModel_.selection().isSliceModeEnabled() ? sliceBobOffset(sliceBobClockSeconds()) : 0;
    return place;
}

QRegion EditorTimelineView::playheadArea(const Placement& place) const
{
    const QPointF origin(horizontalPadding - place.scroll, topPadding);
    QRegion area;
    for (const QRectF& bounds : timelinePlayheadBounds(controller_, place.options)) {
        // Uses the same origin as placeContent; if the two differed, the updated area would miss
        // the playheads. Rounding goes outward so that partly covered pixels are included.
        area |= bounds.translated(origin).toAlignedRect().adjusted(-playheadEdge, -playheadEdge, playheadEdge, playheadEdge);
    }
    return area & place.clip;
}

void EditorTimelineView::placeContent(QPainter& painter, const Placement& place) const
{
    painter.setClipRect(place.clip);
    painter.translate(horizontalPadding - place.scroll, topPadding);
}

void EditorTimelineView::drawLanes(double pixelRatio, const Placement& place)
{
    // The pixmap is sized in device pixels, so 800 wide at a ratio of 1.5 needs 1200. It is
    // allocated anew only when that size changes.
    const QSize pixels = (QSizeF(size()) * pixelRatio).toSize();
    if (lanes_.size() != pixels) {
        lanes_ = QPixmap(pixels);
    }
    lanes_.setDevicePixelRatio(pixelRatio);
    // The fill clears the previous drawing and also covers the side padding that the clip leaves
    // out while scrolled mid-content.
    lanes_.fill(Qt::black);
    QPainter painter(&lanes_);
    placeContent(painter, place);
    paintTimelineLanes(painter, controller_, place.options);
    repaint_.lanesDrawn(size(), pixelRatio);
}

void EditorTimelineView::updateBobbing()
{
    // Both conditions can change on their own, so this is called when slice mode switches and on
    // show and hide. A hidden timeline does not keep the timer running.
    if (viewModel_.selection().isSliceModeEnabled() && isVisible()) {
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
        // Removes this widget's own cursor instead of setting an arrow, so the parent's cursor
        // applies again.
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
        // Only the pinch is taken from native gestures; the others go on to QWidget.
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            controller_.handleMagnify(gesture->value());
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Lanes already drawn into the pixmap would keep the old look, so everything is marked for
        // repainting before the base class handles the change.
        repaintEverything();
        break;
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

void EditorTimelineView::paintEvent(QPaintEvent* event)
{
    const Placement place = placement();
    QPainter painter(this);
    // The ratio of what is painted on: the screen's, or a picture's when the view is rendered.
    const double pixelRatio = painter.paintEngine()->paintDevice()->devicePixelRatio();
    if (repaint_.needsLanes(size(), pixelRatio)) {
        drawLanes(pixelRatio, place);
    }
    // Source mode copies the lanes over what was there without blending, which also wipes the old
    // playheads in the exposed area.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& area : event->region()) {
        // The target is in widget coordinates but the source rectangle is in the pixmap's device
        // pixels: at a ratio of 2, an area at x 100 and 50 wide reads 100 pixels from x 200.
        painter.drawPixmap(area, lanes_, QRectF(QPointF(area.topLeft()) * pixelRatio, QSizeF(area.size()) * pixelRatio));
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Comes after the copy, because it shifts the painter's origin and the copy needs plain widget
    // coordinates.
    placeContent(painter, place);
    paintTimelinePlayheads(painter, controller_, place.options);
    repaint_.playheadsPainted(playheadArea(place));
}

void EditorTimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A widget narrower than its two paddings gives a viewport of 0, never a negative width.
    controller_.setViewportWidth(std::max(width() - 2 * horizontalPadding, 0));
}

void EditorTimelineView::hoverAt(QPointF position)
{
    const TimelinePoint point = contentPoint(position);
    if (controller_.isInViewport(point)) {
        controller_.handleHover(point, controller_.contentWidth());
    } else {
        // An empty point tells the controller that the pointer has left the content, as happens
        // over the side padding.
        controller_.handleHover(std::nullopt, controller_.contentWidth());
    }
}

void EditorTimelineView::mousePressEvent(QMouseEvent* event)
{
    const TimelinePoint point = contentPoint(event->position());
    // A second press during a drag is passed on, so it cannot replace the drag's starting point.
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
        // Only the current location moves; the start stays where the press was. The point is not
        // limited to the viewport, so a drag may run past its edges.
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
    // The drag is copied and cleared before the controller is told, so anything that reacts to the
    // end already finds no drag in progress.
    drag_.reset();
    controller_.handleDragEnded(ended, controller_.contentWidth());
    // leaveEvent leaves the hover alone during a drag, so a release outside the widget has to end
    // it here.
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
        // Qt reports 120 units per classic notch, so one notch up magnifies by 0.2 and half a
        // notch by 0.1. The horizontal delta is used only when the vertical one is zero.
        controller_.handleMagnify(steps / 120.0 * magnificationPerNotch);
        event->accept();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    // Devices that report pixel deltas scroll by those directly; otherwise notches are turned into
    // lines, so 60 units become 60 / 120 * 3 = 1.5.
    const bool precise = !pixels.isNull();
    const double dx = precise ? pixels.x() : notches.x() / 120.0 * linesPerNotch;
    const double dy = precise ? pixels.y() : notches.y() / 120.0 * linesPerNotch;
    if (controller_.handleWheel(dx, dy, precise)) {
        event->accept();
    } else {
        // An ignored wheel event goes on to the parent widget, which can then scroll instead.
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
    // Keys not used here go to the base class, so parent widgets can still receive them.
    QWidget::keyPressEvent(event);
}

} // namespace tavren
