/*
 * Keeps one screen's selection rectangle and applies the limits to edits of it. A drag is a run of
 * dragChanged() calls closed by dragEnded(); the first call decides between moving and drawing,
 * and the flags and startPoint_ hold that choice until the end. Resizing and typed edits change
 * the stored rectangle directly, and recordedRect() converts it for the hand-over. Apart from
 * this, AreaSelectionCoordinator tells its listeners which screen is active.
 */
#include "ui/recording/AreaSelection.h"

#include <algorithm>
#include <cmath>

namespace tavren {

namespace {

constexpr double panelGap = 40;
constexpr double panelHeight = 48;

// A side of at least the minimum and at most the screen's; a side that now reaches past the
// screen's far edge moves the rectangle back.
void setSide(double& origin, double& side, double value, double screenSide)
{
    // The minimum wins on a screen smaller than it. With origin 800, value 400 and a screen side
    // of 1000, the side becomes 400 and the origin moves back to 600.
    side = std::min(std::max(value, AreaSelection::minSize), std::max(screenSide, AreaSelection::minSize));
    if (origin + side > screenSide) {
        origin = screenSide - side;
    }
}

} // namespace

void AreaSelectionCoordinator::setActiveScreen(const std::string& id)
{
    if (activeScreenID_ == id) {
        return;
    }
    // Stored before the walk, so a listener that asks activeScreenID() sees the new screen.
    activeScreenID_ = id;
    // A listener may add listeners; walk a copy.
    const auto listeners = listeners_;
    for (const auto& listener : listeners) {
        listener(activeScreenID_);
    }
}

// A new listener is not told the current screen, and there is no way to remove one, so what it
// captures must stay valid for as long as changes can come.
void AreaSelectionCoordinator::onChange(std::function<void(const std::optional<std::string>&)> listener)
{
    listeners_.push_back(std::move(listener));
}

Point handlePosition(const Rect& r, ResizeHandle handle)
{
    const double midX = r.x + r.width / 2;
    const double midY = r.y + r.height / 2;
    switch (handle) {
    case ResizeHandle::nw: return {r.x, r.y};
    case ResizeHandle::n: return {midX, r.y};
    case ResizeHandle::ne: return {r.maxX(), r.y};
    case ResizeHandle::e: return {r.maxX(), midY};
    case ResizeHandle::se: return {r.maxX(), r.maxY()};
    case ResizeHandle::s: return {midX, r.maxY()};
    case ResizeHandle::sw: return {r.x, r.maxY()};
    case ResizeHandle::w: return {r.x, midY};
    }
    return {r.x, r.y};
}

void AreaSelection::dragChanged(Point start, Point location)
{
    // Decided once per drag, from where it began. The left and top edges count as inside, the
    // right and bottom edges do not.
    if (selection_ && !isDragging_ && !isDrawing_) {
        const Rect& r = *selection_;
        const bool inside = start.x >= r.x && start.x < r.maxX() && start.y >= r.y && start.y < r.maxY();
        (inside ? isDragging_ : isDrawing_) = true;
        startPoint_ = start;
    }
    if (isDragging_) {
        // On a screen 1000 wide, a selection 300 wide at 650 dragged 100 to the right would reach
        // 750 and stops at 700.
        Rect moved = *selection_;
        // The upper bound first: a rectangle larger than the screen lands at 0.
        moved.x = std::max(0.0, std::min(screenSize_.width - moved.width, location.x - startPoint_->x + moved.x));
        moved.y = std::max(0.0, std::min(screenSize_.height - moved.height, location.y - startPoint_->y + moved.y));
        selection_ = moved;
        // Each change moves by the step since the last one, so a rectangle held at an
        // edge follows the pointer back at once.
        startPoint_ = location;
        return;
    }
    if (!isDrawing_ && selection_) {
        return;
    }
    isDrawing_ = true;
    if (!startPoint_) {
        startPoint_ = start;
    }
    const Point anchor = *startPoint_;
    // The pointer may go either way from the anchor. With the anchor at 100 and the pointer at 90,
    // x is 90 and the width of 10 is raised to 50, so the rectangle reaches to 140, past the
    // anchor.
    selection_ = Rect{std::min(location.x, anchor.x), std::min(location.y, anchor.y),
                      std::max(std::abs(location.x - anchor.x), minSize),
                      std::max(std::abs(location.y - anchor.y), minSize)};
}

void AreaSelection::dragEnded()
{
    isDrawing_ = false;
    isDragging_ = false;
    startPoint_.reset();
}

void AreaSelection::tap(Point location)
{
    if (!selection_) {
        return;
    }
    const Rect& r = *selection_;
    if (!(location.x >= r.x && location.x < r.maxX() && location.y >= r.y && location.y < r.maxY())) {
        selection_.reset();
    }
}

void AreaSelection::resize(ResizeHandle handle, Point p)
{
    if (!selection_) {
        return;
    }
    const Rect r = *selection_;
    Rect candidate = r;
    // A side the handle does not change is not tested: the clipping below can leave a side under
    // the minimum, and the other side must still be adjustable then.
    bool changesWidth = true;
    bool changesHeight = true;
    switch (handle) {
    // The edges opposite the handle stay put. With x 100 and width 200, dragging `w` to 120 gives
    // a width of 180; dragging it to 280 would give 20, so the old rectangle is kept.
    case ResizeHandle::nw: candidate = {p.x, p.y, r.maxX() - p.x, r.maxY() - p.y}; break;
    case ResizeHandle::n: candidate = {r.x, p.y, r.width, r.maxY() - p.y}; changesWidth = false; break;
    case ResizeHandle::ne: candidate = {r.x, p.y, p.x - r.x, r.maxY() - p.y}; break;
    case ResizeHandle::e: candidate = {r.x, r.y, p.x - r.x, r.height}; changesHeight = false; break;
    case ResizeHandle::se: candidate = {r.x, r.y, p.x - r.x, p.y - r.y}; break;
    case ResizeHandle::s: candidate = {r.x, r.y, r.width, p.y - r.y}; changesWidth = false; break;
    case ResizeHandle::sw: candidate = {p.x, r.y, r.maxX() - p.x, p.y - r.y}; break;
    case ResizeHandle::w: candidate = {p.x, r.y, r.maxX() - p.x, r.height}; changesHeight = false; break;
    }
    // Written so that a NaN refuses the candidate too.
    const bool fits = (!changesWidth || candidate.width >= minSize) && (!changesHeight || candidate.height >= minSize);
    const Rect result = fits ? candidate : r;
    const auto onScreen = intersection(result, Rect{0, 0, screenSize_.width, screenSize_.height});
    if (onScreen) {
        selection_ = *onScreen;
    }
}

void AreaSelection::setWidth(double value)
{
    if (selection_ && std::isfinite(value)) {
        setSide(selection_->x, selection_->width, value, screenSize_.width);
    }
}

void AreaSelection::setHeight(double value)
{
    if (selection_ && std::isfinite(value)) {
        setSide(selection_->y, selection_->height, value, screenSize_.height);
    }
}

void AreaSelection::setX(double value)
{
    if (!selection_ || !std::isfinite(value)) {
        return;
    }
    // A selection 300 wide on a screen 1000 wide asked to go to 900 lands at 700. The lower bound
    // is applied last, so one wider than the screen lands at 0.
    selection_->x = std::max(0.0, std::min(screenSize_.width - selection_->width, value));
}

void AreaSelection::setY(double value)
{
    if (!selection_ || !std::isfinite(value)) {
        return;
    }
    selection_->y = std::max(0.0, std::min(screenSize_.height - selection_->height, value));
}

void AreaSelection::applyDefaultSelection()
{
    if (!selection_) {
        // On a screen of 1920 by 1080 the origin is 710, 290. A screen side under 500 gives a
        // negative origin, and recordedRect() later cuts off what lies outside.
        selection_ = Rect{(screenSize_.width - defaultSize) / 2, (screenSize_.height - defaultSize) / 2, defaultSize,
                          defaultSize};
    }
}

void AreaSelection::clear()
{
    selection_.reset();
    // The drag must end too: dragChanged() reads the selection on the strength of isDragging_
    // alone.
    dragEnded();
}

std::optional<Rect> AreaSelection::recordedRect() const
{
    if (!selection_) {
        return std::nullopt;
    }
    const auto onScreen = intersection(*selection_, Rect{0, 0, screenSize_.width, screenSize_.height});
    if (!onScreen || onScreen->width < 1 || onScreen->height < 1) {
        return std::nullopt;
    }
    // Measures from the bottom edge instead of the top: on a screen 1000 high, y 100 and height
    // 300 give 1000 - 100 - 300 = 600.
    return Rect{onScreen->x, screenSize_.height - onScreen->y - onScreen->height, onScreen->width, onScreen->height};
}

Point controlsPanelCentre(const Rect& selection, Size screenSize)
{
    const double midX = selection.x + selection.width / 2;
    // The comparison is strict: on a screen 1000 high, a bottom edge at 911 puts the centre at
    // 951, while one at 912 leaves exactly 88 and sends the panel above.
    if (screenSize.height > selection.maxY() + panelGap + panelHeight) {
        return {midX, selection.maxY() + panelGap};
    }
    return {midX, selection.y - panelGap};
}

} // namespace tavren
