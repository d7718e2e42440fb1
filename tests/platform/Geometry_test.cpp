#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;

TEST(Geometry, VerticalConversionMirrorsAboutThePrimaryHeightAndReturns)
{
    const double h = 1080;
    // The primary screen's own frame is the same in both conventions.
    EXPECT_EQ(topLeftToBottomLeft(Rect{0, 0, 1920, 1080}, h), (Rect{0, 0, 1920, 1080}));
    // A window 100 points below the top edge, 200 high.
    EXPECT_EQ(topLeftToBottomLeft(Rect{10, 100, 300, 200}, h), (Rect{10, 780, 300, 200}));
    EXPECT_EQ(bottomLeftToTopLeft(Rect{10, 780, 300, 200}, h), (Rect{10, 100, 300, 200}));
    // A screen above the primary has a negative top-left y.
    EXPECT_EQ(bottomLeftToTopLeft(Rect{0, 1080, 1280, 800}, h), (Rect{0, -800, 1280, 800}));
    EXPECT_EQ(topLeftToBottomLeft(Point{5, 0}, h), (Point{5, 1080}));
    EXPECT_EQ(bottomLeftToTopLeft(Point{5, 1080}, h), (Point{5, 0}));
}

TEST(Geometry, IntersectionTellsTouchingFromApart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Rect a, b;
        std::optional<Rect> expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, Rect{5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, Rect{10, 0, 0, 5}},   // shared edge
        {{0, 0, 10, 10}, {10, 10, 5, 5}, Rect{10, 10, 0, 0}}, // shared corner
        {{0, 0, 10, 10}, {10.5, 0, 5, 5}, std::nullopt},
        {{0, 0, 10, 10}, {2, 2, 0, 0}, Rect{2, 2, 0, 0}}, // an empty rectangle inside
        {{0, 0, 10, 10}, {nan, 0, 5, 5}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(intersection(c.a, c.b), c.expected);
        EXPECT_EQ(intersection(c.b, c.a), c.expected);
    }
}
