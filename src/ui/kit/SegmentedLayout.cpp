/*
 * Divides a width into whole-pixel cells and finds the cell under a point from those same
 * rectangles.
 */
#include "ui/kit/SegmentedLayout.h"

namespace tavren {

std::vector<QRect> SegmentedLayout::segmentRects() const
{
    std::vector<QRect> rects;
    const int innerWidth = size.width() - 2 * inset;
    const int innerHeight = size.height() - 2 * inset;
    // With less than one pixel for each segment there are no cells, so indexAt finds nothing
    // either.
    if (count <= 0 || innerWidth < count || innerHeight <= 0) {
        return rects;
    }
    const int base = innerWidth / count;
    const int remainder = innerWidth % count;
    int x = inset;
    for (int index = 0; index < count; ++index) {
        // An inner width of 101 for 3 segments gives 34, 34 and 33.
        const int width = base + (index < remainder ? 1 : 0);
        rects.emplace_back(x, inset, width, innerHeight);
        x += width;
    }
    return rects;
}

std::optional<int> SegmentedLayout::indexAt(QPoint point) const
{
    const auto rects = segmentRects();
    for (int index = 0; index < int(rects.size()); ++index) {
        if (rects[std::size_t(index)].contains(point)) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace tavren
