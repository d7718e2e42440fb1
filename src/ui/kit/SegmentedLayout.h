#pragma once
// Where the segments of a segmented picker lie: equal widths across the inner width, the
// remainder of a division given to the first segments so the row fills exactly.

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace tavren {

struct SegmentedLayout {
    QSize size;
    int count = 0;
    int inset = 2;   // space between the picker's edge and its segments

    std::vector<QRect> segmentRects() const;
    // The segment under `point`, none outside every segment.
    std::optional<int> indexAt(QPoint point) const;
};

} // namespace tavren
