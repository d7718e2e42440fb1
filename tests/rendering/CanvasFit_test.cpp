/*
 * Checks how a video is placed on its canvas and how an output frame is fitted into a free area.
 * Both keep proportions and let the tighter side decide, and the tables add the inputs that could
 * otherwise lead to divisions by zero or to negative sizes. Results are plain rectangles and
 * sizes, so nothing is drawn.
 */
#include "rendering/CanvasFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavren {
namespace {

// The unnamed namespace keeps this apart from functions of the same name in other test files.
void expectRect(const QRectF& actual, const QRectF& expected, const std::string& label)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << label;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << label;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << label;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << label;
}

TEST(CanvasFit, PaddingIsAPercentageOfHalfTheWidthOnEverySide)
{
    // 10 % of half of 1280 is 64. Only the width counts, so the padding is the same on all four
    // sides whatever the height.
    EXPECT_DOUBLE_EQ(canvasPadding(10, 1280), 64);
    EXPECT_DOUBLE_EQ(canvasPadding(10, 640), 32);
    EXPECT_DOUBLE_EQ(canvasPadding(0, 1280), 0);
}

TEST(CanvasFit, VideoSitsCentredInsideThePaddingInItsOwnProportions)
{
    struct Case {
        const char* label;
        QSizeF canvas;
        double padding;
        QSizeF video;
        QRectF expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // For the 1.6 video the padding leaves 1152x592. The height decides: 592 * 1.6 = 947.2 wide,
    // starting at (1280 - 947.2) / 2 = 166.4. On 400x300 too much padding is cut to (300 - 30) / 2
    // = 135, which keeps 30 of height and gives 30 * 16 / 9 = 53.3 of width.
    const Case cases[] = {
        {"16:9 fills a 16:9 canvas", {1280, 720}, 0, {1920, 1080}, {0, 0, 1280, 720}},
        {"1.6 limited by height", {1280, 720}, 64, {2880, 1800}, {166.4, 64, 947.2, 592}},
        {"half the canvas halves all", {640, 360}, 32, {2880, 1800}, {83.2, 32, 473.6, 296}},
        {"4:3 pillar-boxed", {1280, 720}, 0, {1024, 768}, {160, 0, 960, 720}},
        {"unknown video size: 16:9", {1000, 1000}, 0, {0, 0}, {0, 218.75, 1000, 562.5}},
        // Padding beyond the canvas gives way: the video keeps a tenth of the shorter side.
        {"padding wider than the canvas", {400, 300}, 500, {1600, 900}, {173.33333333333334, 135, 53.333333333333336, 30}},
        {"padding exactly half the height", {1280, 720}, 360, {1280, 720}, {576, 324, 128, 72}},
        {"negative padding counts as none", {1280, 720}, -50, {1920, 1080}, {0, 0, 1280, 720}},
        {"padding not a number counts as none", {1280, 720}, std::nan(""), {1920, 1080}, {0, 0, 1280, 720}},
        {"infinite padding gives way", {1280, 720}, inf, {1280, 720}, {576, 324, 128, 72}},
        {"empty canvas", {0, 720}, 10, {1280, 720}, {}},
    };
    for (const Case& c : cases) {
        const QRectF rect = fittedVideoRect(c.canvas, c.padding, c.video);
        expectRect(rect, c.expected, c.label);
        // An empty canvas has an empty result, for which the positive sizes demanded here cannot
        // hold. For the other rows these checks hold whatever numbers the table expects.
        if (!c.expected.isEmpty()) {
            EXPECT_GT(rect.width(), 0) << c.label;
            EXPECT_GT(rect.height(), 0) << c.label;
            EXPECT_TRUE(QRectF(QPointF(0, 0), c.canvas).contains(rect)) << c.label;
        }
    }
}

TEST(CanvasFit, FrameFitsTheAreaWithBarsOnTheFreeSides)
{
    struct Case {
        const char* label;
        QSizeF area;
        QSizeF proportions;
        QSizeF expected;
    };
    // The proportions are a ratio, not a size: 16 and 9 are scaled by the smaller of 1000 / 16 and
    // 400 / 9, which gives 711.1x400. If either input is empty, the result is a zero size rather
    // than a division by zero.
    const Case cases[] = {
        {"wide area, 16:9 output", {1000, 400}, {16, 9}, {400.0 * 16 / 9, 400}},
        {"tall area, square output", {400, 1000}, {1, 1}, {400, 400}},
        {"exact fit", {1280, 720}, {16, 9}, {1280, 720}},
        {"portrait output in a wide area", {1120, 700}, {9, 16}, {393.75, 700}},
        {"no area", {0, 700}, {16, 9}, {0, 0}},
        {"no proportions", {1000, 700}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QSizeF size = fittedFrameSize(c.area, c.proportions);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-9) << c.label;
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-9) << c.label;
    }
}

} // namespace
} // namespace tavren
