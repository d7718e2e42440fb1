/*
 * Flips points and rectangles between the two vertical conventions and intersects rectangles. The
 * four public conversions share the mirrored() helpers, because flipping about the same height
 * twice restores the input.
 */
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

Point mirrored(Point point, double height) { return {point.x, height - point.y}; }

// The far edge becomes the new minimum: with height 1080, y 100 and height 200 give 1080 - 300 =
// 780, and flipping again gives 1080 - 980 = 100.
Rect mirrored(Rect rect, double height) { return {rect.x, height - rect.maxY(), rect.width, rect.height}; }

bool hasNaN(const Rect& r) { return std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.width) || std::isnan(r.height); }

} // namespace

Point bottomLeftToTopLeft(Point point, double primaryScreenHeight) { return mirrored(point, primaryScreenHeight); }
Point topLeftToBottomLeft(Point point, double primaryScreenHeight) { return mirrored(point, primaryScreenHeight); }
Rect bottomLeftToTopLeft(Rect rect, double primaryScreenHeight) { return mirrored(rect, primaryScreenHeight); }
Rect topLeftToBottomLeft(Rect rect, double primaryScreenHeight) { return mirrored(rect, primaryScreenHeight); }

std::optional<Rect> intersection(const Rect& a, const Rect& b)
{
    // Tested first because std::max and std::min compare with <, which is false for NaN, so a NaN
    // could silently drop out.
    if (hasNaN(a) || hasNaN(b)) {
        return std::nullopt;
    }
    const double minX = std::max(a.x, b.x);
    const double minY = std::max(a.y, b.y);
    const double maxX = std::min(a.maxX(), b.maxX());
    const double maxY = std::min(a.maxY(), b.maxY());
    if (minX > maxX || minY > maxY) {
        return std::nullopt;
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

} // namespace tavren
