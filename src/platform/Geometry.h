#pragma once
// Points and rectangles in global display points, and the one place where the two
// vertical conventions meet.
//
// Top-left global coordinates are Qt's virtual-desktop coordinates (the X root window's,
// in device-independent points): y grows downwards. Bottom-left global coordinates have
// y growing upwards; they mirror the top-left ones about the primary screen's height H,
// so the primary screen's bottom edge lies at y = 0 in them. Screen frames and the
// recorded area are kept in the bottom-left convention; window and widget geometry from
// Qt and X11 comes in the top-left one.

#include <optional>

namespace tavren {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0; // minimum x
    double y = 0; // minimum y in the rectangle's own convention
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }

    // Four values compared numerically: a NaN anywhere makes two rectangles differ.
    bool operator==(const Rect&) const = default;
};

// The conversions are their own inverses; the two names say which way a call goes.
Point bottomLeftToTopLeft(Point point, double primaryScreenHeight);
Point topLeftToBottomLeft(Point point, double primaryScreenHeight);
Rect bottomLeftToTopLeft(Rect rect, double primaryScreenHeight);
Rect topLeftToBottomLeft(Rect rect, double primaryScreenHeight);

// The common part of two rectangles of the same convention. Rectangles that only touch
// along an edge or at a corner meet in a rectangle of zero width or height; rectangles
// that do not meet at all, or a rectangle with a NaN, give nothing.
std::optional<Rect> intersection(const Rect& a, const Rect& b);

} // namespace tavren
