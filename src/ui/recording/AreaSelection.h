#pragma once
// The rules of the area selector, apart from its windows: which screen may hold the
// selection, and the selection itself on one screen (drawing, moving, the eight handles,
// the typed edits, the default square and the hand-over). Rectangles are in the screen's
// own points, origin at its top-left corner, y down, unless a name says otherwise.

#include "platform/Geometry.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

// Names the one screen whose selector may hold a selection. Listeners hear only real changes.
class AreaSelectionCoordinator {
public:
    const std::optional<std::string>& activeScreenID() const { return activeScreenID_; }
    void setActiveScreen(const std::string& id);
    void onChange(std::function<void(const std::optional<std::string>&)> listener);

private:
    std::optional<std::string> activeScreenID_;
    std::vector<std::function<void(const std::optional<std::string>&)>> listeners_;
};

enum class ResizeHandle { nw, n, ne, e, se, s, sw, w };
inline constexpr std::array<ResizeHandle, 8> allResizeHandles{ResizeHandle::nw, ResizeHandle::n,  ResizeHandle::ne,
                                                               ResizeHandle::e,  ResizeHandle::se, ResizeHandle::s,
                                                               ResizeHandle::sw, ResizeHandle::w};

// The centre of `handle` on `rect`.
Point handlePosition(const Rect& rect, ResizeHandle handle);

class AreaSelection {
public:
    static constexpr double minSize = 50;
    static constexpr double handleSize = 10;
    static constexpr double defaultSize = 500;

    explicit AreaSelection(Size screenSize) : screenSize_(screenSize) {}

    const std::optional<Rect>& selection() const { return selection_; }
    bool isDrawing() const { return isDrawing_; }
    bool isDragging() const { return isDragging_; }
    Size screenSize() const { return screenSize_; }

    // A drag that began at `start` is now at `location`: it moves the selection when it began
    // inside it, else it draws a new one.
    void dragChanged(Point start, Point location);
    void dragEnded();
    // A click without a drag: outside the selection it removes the selection.
    void tap(Point location);
    // Moves the edges `handle` names to `point`; refused when a changed side would fall
    // under the minimum. The result stays on the screen.
    void resize(ResizeHandle handle, Point point);
    // The typed edits; the width and height are at least the minimum and at most the
    // screen's, and the rectangle stays on the screen. Values that are not finite numbers
    // change nothing.
    void setWidth(double value);
    void setHeight(double value);
    void setX(double value);
    void setY(double value);
    // The 500-point square in the middle of the screen, when there is no selection yet.
    void applyDefaultSelection();
    // Another screen became active: everything is forgotten.
    void clear();

    // What "Record" hands on: the selection as much of it as lies on the screen, measured
    // from the screen's bottom-left corner, y up. None without a selection on the screen.
    std::optional<Rect> recordedRect() const;

private:
    Size screenSize_;
    std::optional<Rect> selection_;
    bool isDrawing_ = false;
    bool isDragging_ = false;
    std::optional<Point> startPoint_;
};

// Where the panel with the size and position fields goes: centred under the selection,
// or above it when the selection's bottom edge is within 88 points of the screen's.
Point controlsPanelCentre(const Rect& selection, Size screenSize);

} // namespace tavren
