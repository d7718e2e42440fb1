#include "rendering/CursorPlacement.h"
#include "rendering/CursorRenderer.h"

#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavren;

namespace {

SVGCursorLoader& projectArtwork()
{
    static SVGCursorLoader loader(std::filesystem::path(TAVREN_RESOURCES_DIR) / "Cursors");
    return loader;
}

// The top-left corner of the clearly drawn part (alpha of at least a quarter): for an arrow
// pointing up and to the left, its point.
QPointF drawnTopLeft(const QImage& canvas)
{
    int left = canvas.width(), top = canvas.height();
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) >= 64) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    return {left + 0.5, top + 0.5};
}

const CursorImage classicArrow{"cursor-1", {0, 0}, {0.188, 0.113}};

} // namespace

TEST(CursorPlacement, PutsTheAnchorOnThePointerAndPivotsOnTheVisibleTip)
{
    const CursorImage shifted{"cursor-7", {0.15, 0}, {0.323, 0.046}};
    const CursorPlacement placement = cursorPlacement(QPointF(100, 200), 40, shifted, 0, 1);
    EXPECT_DOUBLE_EQ(placement.square.left(), 100 - 0.15 * 40); // the edge lies 0.15 S left of the pointer
    EXPECT_DOUBLE_EQ(placement.square.top(), 200);
    EXPECT_EQ(placement.square.size(), QSizeF(40, 40));
    EXPECT_NEAR(placement.pivot.x(), 100 + 40 * 0.173, 1e-9);
    EXPECT_NEAR(placement.pivot.y(), 200 + 40 * 0.046, 1e-9);
    EXPECT_TRUE(placement.transform().isIdentity());
}

TEST(CursorPlacement, TurnsClockwiseAndScalesAboutThePivot)
{
    const CursorPlacement placement = cursorPlacement(QPointF(0, 0), 100, classicArrow, 90, 0.5);
    const QTransform transform = placement.transform();
    const QPointF pivot = placement.pivot;
    const QPointF pivotAfter = transform.map(pivot);
    EXPECT_NEAR(pivotAfter.x(), pivot.x(), 1e-9);
    EXPECT_NEAR(pivotAfter.y(), pivot.y(), 1e-9);
    // A point 10 to the right of the pivot ends up 5 below it: clockwise on a y-down screen.
    const QPointF right = transform.map(pivot + QPointF(10, 0));
    EXPECT_NEAR(right.x(), pivot.x(), 1e-9);
    EXPECT_NEAR(right.y(), pivot.y() + 5, 1e-9);
}

TEST(CursorRenderer, TheArrowsPointLandsOnItsVisibleTipTurnedOrNot)
{
    CursorRenderer renderer(projectArtwork());
    const QPointF pointer(60, 60);
    const double size = 96;
    const QPointF expected = pointer + size * (classicArrow.visibleTip - classicArrow.tipAnchor);
    for (const double turn : {0.0, 10.0}) {
        QImage canvas = makeCanvas(QSize(240, 240));
        QPainter painter(&canvas);
        renderer.drawCursor(painter, pointer, size, classicArrow, turn, 1);
        painter.end();
        const QPointF tip = drawnTopLeft(canvas);
        // Turning the arrow clockwise about its point keeps the point where it was.
        EXPECT_NEAR(tip.y(), expected.y(), 1.5) << turn;
        if (turn == 0) {
            EXPECT_NEAR(tip.x(), expected.x(), 1.5);
        }
    }
}

TEST(CursorRenderer, RasterisesAtTwiceTheDrawnSizeWithinBounds)
{
    struct Case {
        double size;
        int edge;
    };
    const Case cases[] = {{24, 48}, {23.7, 47}, {0.1, 1}, {-5, 1}, {1e300, int(maxCursorRasterEdge)}, {INFINITY, int(maxCursorRasterEdge)}, {std::nan(""), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(cursorRasterEdge(c.size), c.edge) << c.size;
    }
    // Sizes and positions read from a project can be anything; none of them may crash or
    // allocate beyond the bounds.
    CursorRenderer renderer(projectArtwork());
    QImage canvas = makeCanvas(QSize(64, 64));
    QPainter painter(&canvas);
    for (const double size : {1e300, double(INFINITY), std::nan(""), -3.0, 0.0}) {
        renderer.drawCursor(painter, QPointF(10, 10), size, classicArrow, 0, 1);
    }
    renderer.drawCursor(painter, QPointF(1e308, -1e308), 24, classicArrow, 1e9, 1e9);
    renderer.drawCursor(painter, QPointF(10, 10), 24, CursorImage{"no-such-artwork", {}, {}}, 0, 1);
}
