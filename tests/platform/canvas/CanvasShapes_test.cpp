/*
 * Draws clipped shapes and shadows on small canvases and checks single pixels against values
 * worked out from the geometry. The rounded clip is tested in two forms, a layer that is painted
 * into and a backdrop that is put back around the content, and the two must agree. Shadows are
 * checked for opacity, offset and reach, and for drawing nothing on unusable input. The last test
 * covers the flip between coordinates counted from the bottom and from the top.
 */
#include "platform/canvas/BottomLeftSpace.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/RoundedClip.h"
#include "platform/canvas/SoftShadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tavren;

TEST(RoundedClip, ContentIsCutToTheRoundedRectangleWithSoftCorners)
{
    QImage canvas = makeCanvas(QSize(100, 100));
    {
        QPainter painter(&canvas);
        RoundedClipLayer clip(painter, QRectF(10, 10, 80, 60), 20);
        // The fill is larger than the clip on every side, so any transparent pixel below is the
        // clip's doing. The layer goes out of scope before its painter, and both before the canvas
        // is read.
        clip.painter().fillRect(QRectF(0, 0, 100, 100), Qt::red);
    }
    EXPECT_EQ(canvas.pixel(50, 40), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(canvas.pixel(5, 40)), 0);    // outside the rectangle
    EXPECT_EQ(qAlpha(canvas.pixel(11, 11)), 0);   // cut off by the corner
    EXPECT_EQ(qAlpha(canvas.pixel(50, 75)), 0);   // below it
    // Along the corner's arc the edge is antialiased, not stair-stepped.
    int partial = 0;
    // Walks the diagonal from the corner inwards. The arc's centre is (30, 30) and its radius 20,
    // so it crosses at about 15.9 and pixel (15, 15) is only partly covered.
    for (int i = 0; i < 20; ++i) {
        const int alpha = qAlpha(canvas.pixel(10 + i, 10 + i));
        partial += alpha > 0 && alpha < 255;
    }
    EXPECT_GE(partial, 1);
}

TEST(RoundedClip, FollowsThePainterTransformAndToleratesShapesOffTheCanvas)
{
    QImage canvas = makeCanvas(QSize(50, 50));
    QPainter painter(&canvas);
    painter.translate(20, 20);
    {
        // The translation puts this rectangle on canvas pixels 20 to 29 both ways; 19 and 31 below
        // lie just outside.
        RoundedClipLayer clip(painter, QRectF(0, 0, 10, 10), 0);
        clip.painter().fillRect(QRectF(-100, -100, 300, 300), Qt::blue);
    }
    {
        RoundedClipLayer offCanvas(painter, QRectF(500, 500, 10, 10), 3);
        offCanvas.painter().fillRect(QRectF(0, 0, 1000, 1000), Qt::green);
    }
    // This painter was opened outside the inner blocks, so it has to be ended by hand before the
    // pixels are read.
    painter.end();
    EXPECT_EQ(canvas.pixel(25, 25), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(canvas.pixel(19, 25)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(31, 25)), 0);
    // A radius far beyond half the height must not push the path out of its rectangle.
    EXPECT_EQ(roundedRectPath(QRectF(0, 0, 40, 10), 1e9).boundingRect(), QRectF(0, 0, 40, 10));
}

TEST(RoundedClip, TheBackdropClipGivesTheLayersEdgesOnAnyFractionOfAPixel)
{
    // A backdrop that differs everywhere, content that differs from it everywhere.
    QImage backdrop(QSize(120, 90), canvasFormat);
    for (int y = 0; y < backdrop.height(); ++y) {
        for (int x = 0; x < backdrop.width(); ++x) {
            backdrop.setPixel(x, y, qRgb(2 * x, 2 * y, 40));
        }
    }
    struct Case {
        QRectF rect;
        double radius;
    };
    const Case cases[] = {
        {{10.4, 7.6, 90.3, 70.2}, 12.5},  // fractional edges and corners
        {{10, 10, 80, 60}, 0},            // square corners on whole pixels
        {{-20, -5, 200, 120}, 30},        // larger than the backdrop
        {{30, 30, 3, 3}, 10},             // tinier than its radius
        {{10.5, 10.5, 60, 40}, 1e9},      // a capsule
    };
    for (const Case& c : cases) {
        QImage layered = backdrop.copy();
        {
            QPainter painter(&layered);
            RoundedClipLayer clip(painter, c.rect, c.radius);
            // Blue is 200 here and 40 all over the backdrop, so an edge pixel whose coverage is
            // off by about 2 percent already differs by 3, the most allowed below.
            clip.painter().fillRect(QRectF(-50, -50, 300, 300), QColor(250, 10, 200));
        }
        QImage restored = backdrop.copy();
        const BackdropRoundedClip clip(backdrop, c.rect, c.radius);
        {
            QPainter painter(&restored);
            // Order matters: the fill is held to the clip's bounds and covers the corners too,
            // then restoreOutside puts the backdrop back over them. Filling last would paint over
            // what was restored.
            painter.setClipRect(clip.bounds());
            painter.fillRect(QRectF(-50, -50, 300, 300), QColor(250, 10, 200));
            clip.restoreOutside(painter);
        }
        // Keeps the largest difference in any channel, so a bad case fails once and not for each
        // of its 10800 pixels.
        int worst = 0;
        for (int y = 0; y < backdrop.height(); ++y) {
            for (int x = 0; x < backdrop.width(); ++x) {
                const QRgb a = layered.pixel(x, y);
                const QRgb b = restored.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 3) << c.rect.x() << " radius " << c.radius;
    }
}

TEST(SoftShadow, IsBlurredOffsetAndAsOpaqueAsAsked)
{
    struct Case {
        double blur;
        const char* name;
    };
    // A narrow blur is computed at full size, a wide one on a reduced mask: both must agree.
    for (const Case c : {Case{6, "narrow"}, Case{40, "wide"}}) {
        QImage canvas = makeCanvas(QSize(300, 300));
        {
            QPainter painter(&canvas);
            QPainterPath shape;
            shape.addRect(QRectF(100, 100, 100, 100));
            // The offset moves the square to 110..210 across and 120..220 down. Half opacity gives
            // alpha 128 inside, and a straight edge, with half the blur's weight on either side,
            // gives 64.
            drawSoftShadow(painter, shape, SoftShadow{Qt::black, 0.5, c.blur, QPointF(10, 20)});
        }
        EXPECT_NEAR(qAlpha(canvas.pixel(160, 170)), 128, 4) << c.name;         // middle of the moved shape
        EXPECT_NEAR(qAlpha(canvas.pixel(110, 170)), 64, 8) << c.name;          // its left edge: half
        // For a blur of 40 this is row 220 + 60 + 2 = 282, still on the 300-high canvas.
        EXPECT_EQ(qAlpha(canvas.pixel(160, 220 + int(1.5 * c.blur) + 2)), 0) << c.name; // beyond the soft edge
        EXPECT_NEAR(qAlpha(canvas.pixel(160, 120)), 64, 8) << c.name;          // its top edge: half
    }
}

TEST(SoftShadow, NonFiniteOrEmptyInputsDrawNothing)
{
    QImage canvas = makeCanvas(QSize(40, 40));
    QPainter painter(&canvas);
    QPainterPath shape;
    shape.addRect(QRectF(10, 10, 20, 20));
    drawSoftShadow(painter, shape, SoftShadow{Qt::black, 0.0, 4, {}});
    // From here on the opacity is full and one other input is unusable in each call, so a shadow
    // drawn by mistake would show in the comparison.
    drawSoftShadow(painter, shape, SoftShadow{Qt::black, 1.0, std::nan(""), {}});
    drawSoftShadow(painter, shape, SoftShadow{Qt::black, 1.0, 4, QPointF(INFINITY, 0)});
    drawSoftShadow(painter, QPainterPath(), SoftShadow{Qt::black, 1.0, 4, {}});
    painter.end();
    EXPECT_EQ(canvas, makeCanvas(QSize(40, 40)));
}

TEST(BottomLeftSpace, MapsARectangleSoItsLowerEdgeStaysLowest)
{
    const QRectF upSpace(10, 20, 30, 40); // lower edge 20 above the bottom of a 100-high picture
    // The new top is the height less the old upper edge: 100 - (20 + 40) = 40. Flipping y without
    // taking off the rectangle's height would give 80.
    EXPECT_EQ(bottomLeftToTopLeft(upSpace, 100), QRectF(10, 40, 30, 40));
    EXPECT_EQ(topLeftToBottomLeft(bottomLeftToTopLeft(upSpace, 100), 100), upSpace);
    EXPECT_EQ(bottomLeftToTopLeft(QPointF(5, 0), 100), QPointF(5, 100));
}
