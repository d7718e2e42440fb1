/*
 * Checks the table of cursor images from two sides. One test renders each style in its arrow, hand
 * and beam shapes and locates the tip from the pixels, so a wrong anchor or changed artwork shows
 * up as a shifted tip. The others compare table rows with known values and check which image a
 * recorded cursor type selects. The rule behind them is that switching shape must not move the tip
 * relative to the pointer.
 */
#include "rendering/CursorRenderer.h"
#include "rendering/CursorStyleArtwork.h"

#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavren;

namespace {

constexpr int clearlyDrawn = 64; // soft shadows stay below this alpha

struct Drawn {
    // The bounds are inclusive and start inverted, so the first clearly drawn pixel sets all four.
    // If there is none, they keep these start values, and the tip finders below have nothing to
    // work with.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
};

Drawn drawnBounds(const QImage& canvas)
{
    Drawn drawn;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) >= clearlyDrawn) {
                drawn.left = std::min(drawn.left, x);
                drawn.right = std::max(drawn.right, x);
                drawn.top = std::min(drawn.top, y);
                drawn.bottom = std::max(drawn.bottom, y);
            }
        }
    }
    return drawn;
}

// Where each shape's visible tip is, found from the pixels alone.
QPointF arrowPoint(const QImage& canvas)
{
    // Relies on the arrow pointing up and to the left, so that its point touches both the left and
    // the top edge of the bounds.
    const Drawn drawn = drawnBounds(canvas);
    return {double(drawn.left), double(drawn.top)};
}

QPointF fingerTop(const QImage& canvas)
{
    const Drawn drawn = drawnBounds(canvas);
    // The middle of the finger across its top rows.
    double sum = 0;
    // The top row of the bounds holds at least one clearly drawn pixel, so the count is above zero
    // whenever something was clearly drawn.
    int count = 0;
    for (int y = drawn.top; y < drawn.top + 3; ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) >= clearlyDrawn) {
                // Half a pixel is added to average pixel centres instead of their left edges.
                sum += x + 0.5;
                ++count;
            }
        }
    }
    return {sum / count, double(drawn.top)};
}

QPointF beamMiddle(const QImage& canvas)
{
    const Drawn drawn = drawnBounds(canvas);
    // The bounds are inclusive, so the far edge is one past the last pixel: columns 10 to 13 span
    // 10 to 14 and have their middle at 12.
    return {(drawn.left + drawn.right + 1) / 2.0, (drawn.top + drawn.bottom + 1) / 2.0};
}

} // namespace

TEST(CursorStyleArtwork, EveryStyleAndShapeDrawsItsTipWhereTheTableSays)
{
    SVGCursorLoader loader(std::filesystem::path(TAVREN_RESOURCES_DIR) / "Cursors");
    CursorRenderer renderer(loader);
    const QPointF pointer(100, 100);
    const double size = 96;
    struct Shape {
        CursorArtworkShape shape;
        std::function<QPointF(const QImage&)> findTip;
    };
    const Shape shapes[] = {{CursorArtworkShape::arrow, arrowPoint},
                            {CursorArtworkShape::pointingHand, fingerTop},
                            {CursorArtworkShape::iBeam, beamMiddle}};
    for (const CursorStyle style : allCases<CursorStyle>()) {
        const CursorImage arrow = cursorImage(style, CursorArtworkShape::arrow);
        // The arrow sets the offset that the other shapes must match. For cursor7 it is 96 ×
        // (0.323 − 0.15, 0.046), so the tip is expected about 16.6 right of the pointer and 4.4
        // below it.
        const QPointF arrowOffset = size * (arrow.visibleTip - arrow.tipAnchor);
        for (const Shape& shape : shapes) {
            const CursorImage image = cursorImage(style, shape.shape);
            const std::string label = std::string(enumToText(style)) + " " + image.fileName;
            QImage canvas = makeCanvas(QSize(260, 260));
            QPainter painter(&canvas);
            renderer.drawCursor(painter, pointer, size, image, 0, 1);
            // Painting has to be finished before the pixels are read.
            painter.end();
            // A blank canvas would leave the finders without pixels, so the test stops here
            // instead of reporting a meaningless tip.
            ASSERT_FALSE(canvas == makeCanvas(QSize(260, 260))) << label << ": nothing drawn";
            const QPointF tip = shape.findTip(canvas);
            // The tip keeps the arrow's offset from the pointer whatever the shape.
            EXPECT_NEAR(tip.x(), pointer.x() + arrowOffset.x(), 1.5) << label;
            EXPECT_NEAR(tip.y(), pointer.y() + arrowOffset.y(), 1.5) << label;
        }
    }
}

TEST(CursorStyleArtwork, TableRowsFollowTheirStylesRule)
{
    struct Case {
        CursorStyle style;
        CursorArtworkShape shape;
        CursorImage expected;
    };
    // A hand or beam anchor is the shape's own visible tip minus the arrow's offset. For cursor7
    // the offset is (0.173, 0.046), so the hand gets 0.40625 − 0.173 = 0.23325 and 0.125 − 0.046 =
    // 0.079. Styles may share a file and still need different anchors, as cursor7 and cursor2 do
    // with cursor-hand, and an anchor may be negative, which puts it outside the image square.
    const Case cases[] = {
        {CursorStyle::cursor7, CursorArtworkShape::arrow, {"cursor-7", {0.15, 0}, {0.323, 0.046}}},
        {CursorStyle::cursor7, CursorArtworkShape::pointingHand, {"cursor-hand", {0.23325, 0.079}, {0.40625, 0.125}}},
        {CursorStyle::cursor3, CursorArtworkShape::pointingHand, {"cursor-3-hand", {0.219875, 0.006}, {0.421875, 0.125}}},
        {CursorStyle::cursor2, CursorArtworkShape::pointingHand, {"cursor-hand", {-0.01675, -0.035}, {0.40625, 0.125}}},
        {CursorStyle::cursor8, CursorArtworkShape::iBeam, {"cursor-8-ibeam", {0.165, 0.371}, {0.5, 0.5}}},
        {CursorStyle::cursor4, CursorArtworkShape::iBeam, {"cursor-4-ibeam", {0.335, 0.427}, {0.5, 0.5}}},
        {CursorStyle::cursor5, CursorArtworkShape::iBeam, {"cursor-ibeam", {0.265, 0.454}, {0.5, 0.5}}},
    };
    for (const auto& c : cases) {
        const CursorImage image = cursorImage(c.style, c.shape);
        EXPECT_EQ(image.fileName, c.expected.fileName);
        EXPECT_NEAR(image.tipAnchor.x(), c.expected.tipAnchor.x(), 1e-12) << c.expected.fileName;
        EXPECT_NEAR(image.tipAnchor.y(), c.expected.tipAnchor.y(), 1e-12) << c.expected.fileName;
        EXPECT_EQ(image.visibleTip, c.expected.visibleTip);
    }
}

TEST(CursorStyleArtwork, RecordedShapesOtherThanHandAndBeamDrawTheArrow)
{
    // Looping over the whole enum means a newly added type is expected to draw the arrow until
    // this test says otherwise.
    for (CursorType type : allCases<CursorType>()) {
        const CursorImage image = cursorImage(CursorStyle::cursor4, type);
        const char* expected = type == CursorType::pointingHand ? "cursor-4-hand"
                             : type == CursorType::iBeam        ? "cursor-4-ibeam"
                                                                : "cursor-4";
        EXPECT_EQ(image.fileName, expected) << enumToText(type);
    }
}
