#include "ui/kit/SegmentedLayout.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

TEST(SegmentedLayout, SegmentsFillTheInnerWidthExactly)
{
    struct Case {
        QSize size;
        int count;
        std::vector<QRect> expected;
    };
    const Case cases[] = {
        {{104, 28}, 2, {{2, 2, 50, 24}, {52, 2, 50, 24}}},
        // 101 inner pixels in three: the first two take the remainder.
        {{105, 20}, 3, {{2, 2, 34, 16}, {36, 2, 34, 16}, {70, 2, 33, 16}}},
        {{60, 20}, 1, {{2, 2, 56, 16}}},
        {{60, 20}, 0, {}},
        {{5, 20}, 3, {}},     // narrower than one pixel per segment
        {{60, 4}, 2, {}},     // no height inside the inset
    };
    for (const auto& c : cases) {
        EXPECT_EQ((SegmentedLayout{c.size, c.count}.segmentRects()), c.expected)
            << c.size.width() << "x" << c.size.height() << " in " << c.count;
    }
}

TEST(SegmentedLayout, PointsFindTheirSegment)
{
    const SegmentedLayout layout{{104, 28}, 2};
    struct Case {
        QPoint point;
        std::optional<int> index;
    };
    const Case cases[] = {
        {{2, 2}, 0}, {{51, 14}, 0}, {{52, 14}, 1}, {{101, 25}, 1},
        {{1, 14}, std::nullopt},    // on the inset
        {{102, 14}, std::nullopt},
        {{50, 26}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout.indexAt(c.point), c.index) << c.point.x() << "," << c.point.y();
    }
}

} // namespace
} // namespace tavren
