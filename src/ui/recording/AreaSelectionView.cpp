/*
 * Turns mouse input on one screen into edits of a selection model and paints the result. A press
 * records where it began and which handle it hit; moves then resize from that handle or drag out a
 * rectangle, and the release ends the drag or counts as a tap. Model edits, including those from
 * the panel's number fields, are followed by changed(), which places the panel and asks for a
 * repaint. The coordinator decides which screen's selection is live, so a view clears its model
 * once another screen becomes active.
 */
#include "ui/recording/AreaSelectionView.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/recording/AreaControlsPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tavren {

namespace {

// The invisible ring around a handle that still grabs it.
constexpr double handleGrabRadius = (AreaSelection::handleSize + 24) / 2;

Point pointOf(const QMouseEvent* event)
{
    return {event->position().x(), event->position().y()};
}

QRectF qrect(const Rect& r)
{
    return {r.x, r.y, r.width, r.height};
}

} // namespace

AreaSelectionView::AreaSelectionView(Size screenSize, std::string screenID, AreaSelectionCoordinator& coordinator,
                                     QImage backdrop, QWidget* parent)
    : QWidget(parent)
    , model_(screenSize)
    , screenID_(std::move(screenID))
    , coordinator_(coordinator)
    , backdrop_(std::move(backdrop))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::CrossCursor);
    AreaControlsPanel::Actions actions;
    // Wraps a model setter for one number field. changed() then writes the model's selection back
    // to the panel, so the field shows what the model holds, not merely what was typed.
    const auto edit = [this](void (AreaSelection::*set)(double)) {
        return [this, set](double value) {
            (model_.*set)(value);
            changed();
        };
    };
    actions.onWidthChange = edit(&AreaSelection::setWidth);
    actions.onHeightChange = edit(&AreaSelection::setHeight);
    actions.onXChange = edit(&AreaSelection::setX);
    actions.onYChange = edit(&AreaSelection::setY);
    actions.onRecord = [this] { record(); };
    panel_ = new AreaControlsPanel(std::move(actions), this);
    panel_->setCursor(Qt::ArrowCursor);
    panel_->hide();
    // The coordinator outlives every view of one showing.
    coordinator_.onChange([self = QPointer<AreaSelectionView>(this)](const std::optional<std::string>& active) {
        // The callback can outlive this view, so the guarded pointer is tested first. An empty
        // optional never equals an identifier, so a report of no active screen clears the
        // selection too.
        if (self && active != self->screenID_) {
            self->model_.clear();
            self->changed();
        }
    });
}

bool AreaSelectionView::isActive() const
{
    return coordinator_.activeScreenID() == screenID_;
}

void AreaSelectionView::showEvent(QShowEvent* event)
{
    // A view whose screen is not active stays without a selection until a drag begins on it.
    if (isActive()) {
        model_.applyDefaultSelection();
        changed();
    }
    QWidget::showEvent(event);
}

// Has to follow every change to the model, since the panel's place and numbers are set nowhere
// else. An inactive view hides the panel even if its model still holds a selection.
void AreaSelectionView::changed()
{
    const auto& selection = model_.selection();
    if (selection && isActive()) {
        panel_->setRect(*selection);
        const Point centre = controlsPanelCentre(*selection, model_.screenSize());
        // From centre to top-left corner: a panel 301 wide centred on x = 500 goes to 349.5,
        // rounded to 350.
        panel_->move(static_cast<int>(std::lround(centre.x - panel_->width() / 2.0)),
                     static_cast<int>(std::lround(centre.y - panel_->height() / 2.0)));
        panel_->show();
    } else {
        panel_->hide();
    }
    update();
}

void AreaSelectionView::record()
{
    // When the model yields no rectangle, nothing is emitted and the selector stays open for
    // another try.
    if (const auto rect = model_.recordedRect()) {
        emit areaChosen(*rect, QString::fromStdString(screenID_));
    }
}

void AreaSelectionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Nothing is decided yet: without a handle this press may still become a drag or a tap, and it
    // does not make the screen active by itself.
    pressPoint_ = pointOf(event);
    pressMoved_ = false;
    grabbedHandle_.reset();
    if (const auto& selection = model_.selection(); selection && isActive()) {
        // The first handle in reach wins, so where the rings of a small selection overlap, the
        // order of allResizeHandles decides.
        for (const ResizeHandle handle : allResizeHandles) {
            const Point centre = handlePosition(*selection, handle);
            if (std::hypot(pressPoint_->x - centre.x, pressPoint_->y - centre.y) <= handleGrabRadius) {
                grabbedHandle_ = handle;
                handleStart_ = centre;
                break;
            }
        }
    }
}

void AreaSelectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPoint_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const Point location = pointOf(event);
    if (grabbedHandle_) {
        // The pointer's travel is added to the handle's old centre. With the centre at 100 and the
        // press at 104, a pointer at 154 puts the handle at 150, keeping the offset of 4.
        model_.resize(*grabbedHandle_, {handleStart_.x + location.x - pressPoint_->x,
                                        handleStart_.y + location.y - pressPoint_->y});
        changed();
        return;
    }
    // A drag begins once the pointer has moved a whole point.
    if (!pressMoved_ && std::hypot(location.x - pressPoint_->x, location.y - pressPoint_->y) < 1) {
        return;
    }
    // Stays set until the next press, so coming back to the starting point continues the drag
    // instead of turning it into a tap.
    pressMoved_ = true;
    if (!isActive()) {
        // Claimed before changed() runs below, because that shows the panel only on the active
        // screen.
        coordinator_.setActiveScreen(screenID_);
    }
    model_.dragChanged(*pressPoint_, location);
    changed();
}

void AreaSelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressPoint_) {
        return;
    }
    // Tested before pressMoved_, which stays false during a resize; in the other order, letting go
    // of a handle would count as a tap. The resize itself was applied move by move.
    if (grabbedHandle_) {
        grabbedHandle_.reset();
    } else if (pressMoved_) {
        model_.dragEnded();
    } else {
        model_.tap(*pressPoint_);
    }
    pressPoint_.reset();
    changed();
}

void AreaSelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!backdrop_.isNull()) {
        painter.drawImage(rect(), backdrop_);
    }
    // An inactive view is painted as empty, whatever its model holds.
    const std::optional<Rect> selection = isActive() ? model_.selection() : std::nullopt;
    QPainterPath dim;
    // Under the odd-even rule the area covered by both rectangles is left unfilled, which cuts the
    // clear hole into the dimming.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(rect()));
    if (selection) {
        dim.addRect(qrect(*selection));
    }
    painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, 0.5f));

    if (!selection) {
        const QPointF centre = QRectF(rect()).center();
        // The icon spans 44 above the centre to 4 below it, and the text starts at 12 below,
        // leaving a gap of 8.
        icons::paint(painter, QRectF(centre.x() - 24, centre.y() - 24 - 8 - 12, 48, 48), "rectangle.dashed",
                     Qt::white);
        painter.setPen(Qt::white);
        painter.setFont(theme::font(18, QFont::Medium));
        painter.drawText(QRectF(0, centre.y() + 8 + 4, width(), 30), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Click and drag to select area"));
        return;
    }
    const QRectF r = qrect(*selection);
    QPen outline(Qt::white, 2);
    outline.setDashPattern({3, 2});   // 6 on, 4 off at a width of 2
    outline.setCapStyle(Qt::FlatCap);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    // Lines at the quarters: a selection 400 wide gets them at 100, 200 and 300, the middle one
    // brighter.
    for (int i = 1; i <= 3; ++i) {
        QPen grid(QColor::fromRgbF(1, 1, 1, i == 2 ? 0.4f : 0.2f), 1);
        grid.setDashPattern({4, 4});
        grid.setCapStyle(Qt::FlatCap);
        painter.setPen(grid);
        const double x = r.x() + r.width() * i * 0.25;
        const double y = r.y() + r.height() * i * 0.25;
        painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    // Drawn last, so that the handles cover the outline where they meet it.
    for (const ResizeHandle handle : allResizeHandles) {
        const Point centre = handlePosition(*selection, handle);
        painter.drawEllipse(QPointF(centre.x, centre.y), AreaSelection::handleSize / 2, AreaSelection::handleSize / 2);
    }
}

} // namespace tavren
