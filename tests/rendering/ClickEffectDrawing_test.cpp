#include "rendering/ClickEffectDrawing.h"
#include "rendering/CursorRenderer.h"

#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tavren;

namespace {

// The middle of pixel (50, 50), so that pixel (50 + d, 50) spans the distances d - 0.5 to
// d + 0.5 from it.
const QPointF centre(50.5, 50.5);

double alphaAt(const QImage& canvas, long distance)
{
    return qAlpha(canvas.pixel(int(50 + distance), 50)) / 255.0;
}

} // namespace

TEST(ClickEffectDrawing, CircleHalfwayHasItsRadiusFillAndOutline)
{
    // Halfway through the animation at size, opacity and scale 1: radius 22.5, outline 0.5,
    // line width 2.
    CursorSettings settings;
    settings.clickEffectColor = "#FF8000";
    QImage canvas = makeCanvas(QSize(100, 100));
    QPainter painter(&canvas);
    CursorRenderer().drawCircleClickEffect(painter, settings, centre, 0.5, 1);
    painter.end();
    EXPECT_NEAR(alphaAt(canvas, 0), 0.3, 0.01); // fill at 60 % of the outline
    EXPECT_NEAR(alphaAt(canvas, 21), 0.3, 0.02);
    EXPECT_NEAR(alphaAt(canvas, 22), 0.5 + 0.3 * 0.5, 0.03); // inner half of the outline, over the fill
    EXPECT_NEAR(alphaAt(canvas, 23), 0.5, 0.03);             // outer half, beyond the disc
    EXPECT_NEAR(alphaAt(canvas, 24), 0.0, 0.02);
    const QRgb inside = canvas.pixel(50, 50);
    EXPECT_NEAR(qRed(inside) / double(qAlpha(inside)), 1.0, 0.02);
    EXPECT_NEAR(qGreen(inside) / double(qAlpha(inside)), 128 / 255.0, 0.02);
}

TEST(ClickEffectDrawing, RippleStrokesEveryRingAndFillsNothing)
{
    // The rings at the start of a click: factors 0.3, 0.405, 0.51 of 30 with opacities
    // 0.8, 0.68, 0.56.
    const std::vector<ClickCircle> rings{{9, 0.8}, {12.15, 0.68}, {15.3, 0.56}};
    QImage canvas = makeCanvas(QSize(100, 100));
    QPainter painter(&canvas);
    drawRippleClickEffect(painter, centre, QColor(255, 255, 0), rings, 2);
    painter.end();
    EXPECT_EQ(alphaAt(canvas, 0), 0.0);
    EXPECT_EQ(alphaAt(canvas, 5), 0.0);
    for (const auto& ring : rings) {
        // Across its 2-pixel width a ring carries twice its opacity, however it straddles
        // the pixel columns.
        double across = 0;
        for (long d = std::lround(ring.radius - 1); d <= std::lround(ring.radius + 1); ++d) {
            across += alphaAt(canvas, d);
        }
        EXPECT_NEAR(across, 2 * ring.alpha, 0.1) << ring.radius;
    }
    EXPECT_EQ(alphaAt(canvas, 20), 0.0);
}

TEST(ClickEffectDrawing, InvisibleOrUnusableCirclesDrawNothing)
{
    QImage canvas = makeCanvas(QSize(40, 40));
    QPainter painter(&canvas);
    drawCircleClickEffect(painter, QPointF(20, 20), Qt::yellow, ClickCircle{10, 0}, 2);     // a ring whose time is up
    drawCircleClickEffect(painter, QPointF(20, 20), Qt::yellow, ClickCircle{NAN, 1}, 2);
    drawCircleClickEffect(painter, QPointF(NAN, 20), Qt::yellow, ClickCircle{10, 1}, 2);
    const std::vector<ClickCircle> rings{{-4, 1}, {10, 0}, {INFINITY, 1}};
    drawRippleClickEffect(painter, QPointF(20, 20), Qt::yellow, rings, 2);
    painter.end();
    EXPECT_EQ(canvas, makeCanvas(QSize(40, 40)));
}

TEST(ClickEffectDrawing, ColourTextsReadLenientlyAndFallBackToYellow)
{
    const QColor orange = QColor::fromRgbF(1, 128 / 255.0f, 0, 0.5f);
    for (const char* text : {"#ff8000", "  #FF8000 \n", "ff8000"}) {
        EXPECT_EQ(clickEffectColor(text, 0.5), orange) << text;
    }
    for (const char* text : {"#zzz", "", "#"}) {
        EXPECT_EQ(clickEffectColor(text, 1), QColor::fromRgbF(1, 1, 0, 1)) << text;
    }
}

TEST(ClickEffectDrawing, TheSettingsPickTheEffect)
{
    SVGCursorLoader loader(SVGCursorLoader::builtInCursorFolder());
    const CursorRenderer renderer(loader);
    CursorSettings settings;
    settings.clickEffectColor = "not a colour";
    struct Case {
        ClickEffectStyle style;
        bool centreFilled;
        bool ringDrawn; // around 22.5 units out: the ripple's first ring at progress 0.5
    };
    const Case cases[] = {
        {ClickEffectStyle::circle, true, true},
        {ClickEffectStyle::ripple, false, true},
        {ClickEffectStyle::none, false, false},
    };
    for (const Case& c : cases) {
        settings.clickEffect = c.style;
        QImage canvas = makeCanvas(QSize(101, 101));
        QPainter painter(&canvas);
        renderer.drawClickEffect(painter, settings, centre, 0.5, 1);
        painter.end();
        EXPECT_EQ(alphaAt(canvas, 0) > 0, c.centreFilled) << int(c.style);
        const QRgb ring = canvas.pixel(50 + 22, 50);
        EXPECT_EQ(qAlpha(ring) > 0, c.ringDrawn) << int(c.style);
        if (c.ringDrawn) {
            // Unreadable colour text: yellow.
            EXPECT_GT(qRed(ring), 0);
            EXPECT_EQ(qRed(ring), qGreen(ring));
            EXPECT_EQ(qBlue(ring), 0);
        }
    }
}
