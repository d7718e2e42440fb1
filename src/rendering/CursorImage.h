#pragma once
// Which artwork shows the pointer, and where its points lie.

#include <QPointF>

#include <string>

namespace tavren {

// Both points are fractions of the artwork's square from its top-left corner, x to the right
// and y downwards; they may lie a little outside the square.
struct CursorImage {
    std::string fileName; // artwork file name without the extension
    QPointF tipAnchor;    // the point of the artwork that lies on the pointer position
    QPointF visibleTip;   // where the drawn shape's tip is; the artwork turns and scales about it

    bool operator==(const CursorImage&) const = default;
};

} // namespace tavren
