/*
 * Checks the mapping of a point from a source area into a target size. One factor k, the smaller
 * of the width and height ratios, scales both axes, and leftover space is split evenly.
 */
#include "models/MapPointToOutput.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

TEST(MapPointToOutput, KeepsAspectAndCentres)
{
    struct Case {
        QPointF point;
        QRectF source;
        QSizeF target;
        QPointF expected;
    };
    // In the second case k = min(100/200, 100/100) = 0.5. The offset (200, 100) shrinks to (100,
    // 50), and half of the 50 left over in height adds 25, giving (100, 75).
    const Case cases[] = {
        {{300, 400}, {300, 400, 200, 100}, {100, 100}, {0, 25}},      // k = 0.5, centred vertically
        {{500, 500}, {300, 400, 200, 100}, {100, 100}, {100, 75}},
        {{350, 450}, {300, 400, 200, 100}, {200, 100}, {50, 50}},     // same size: plain offset
        {{250, 380}, {300, 400, 200, 100}, {200, 100}, {-50, -20}},   // outside the area
        {{100, 100}, {300, 400, 200, 100}, {400, 400}, {-400, -500}}, // k = 2, 100 of margin above
        {{310, 420}, {300, 400, 0, 100}, {100, 100}, {10, 20}},       // no width: unscaled offset
        {{310, 420}, {300, 400, 200, 0}, {100, 100}, {10, 20}},
        {{310, 420}, {500, 500, -200, -100}, {200, 100}, {10, 20}},   // taken in standard form
    };
    for (const auto& c : cases) {
        const QPointF got = mapPointToOutput(c.point, c.source, c.target);
        EXPECT_DOUBLE_EQ(got.x(), c.expected.x()) << c.point.x() << "," << c.point.y();
        EXPECT_DOUBLE_EQ(got.y(), c.expected.y()) << c.point.x() << "," << c.point.y();
    }
}

} // namespace
