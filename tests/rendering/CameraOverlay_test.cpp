/*
 * Checks the camera bubble in three stages: where it sits on the canvas with its corners, outline
 * and shadow, which part of the camera frame it shows, and what the renderer paints from both. The
 * first two are pure calculations compared with rectangles worked out by hand. The last test draws
 * a striped frame and samples pixels, so that crop, mirroring, round clipping and shadow have to
 * agree. Lengths in the settings refer to a canvas 1280 wide and grow with its width.
 */
#include "rendering/CameraBubbleLayout.h"
#include "rendering/CameraRenderer.h"

#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavren;

namespace {

// 1.5 times the reference width of 1280, so a length that was left unscaled shows up in the
// results.
const QSizeF fullHd(1920, 1080);

void expectRect(const QRectF& actual, const QRectF& expected, const std::string& where)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << where;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << where;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << where;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << where;
}

// Leaves size, zoom and custom coordinates at their defaults. The default roundness of 35 is the
// one behind the corner radius of 52.5 below.
CameraSettings camera(CameraShape shape, CameraPosition position, double roundness = 35)
{
    CameraSettings settings;
    settings.shape = shape;
    settings.position = position;
    settings.roundness = roundness;
    return settings;
}

} // namespace

TEST(CameraBubbleLayout, SizePlaceAndCornerRadiusOnA1920Canvas)
{
    // size 300 → 450 px long side, margin 30 px, scale 1.5.
    struct Case {
        std::string name;
        CameraSettings settings;
        QRectF rect;
        double cornerRadius;
    };
    // The corner is set as well, to show that two custom coordinates override it. They are shares
    // of the free travel between the margins: 1920 - 2 * 30 - 450 = 1410 across, so 0.5 gives x =
    // 735, and 1.0 gives the lowest place, y = 600.
    CameraSettings custom = camera(CameraShape::square, CameraPosition::topLeft);
    custom.customPositionX = 0.5;
    custom.customPositionY = 1.0;
    // One coordinate is not enough. If the 0.0 were used, x would be 30 instead of the corner's
    // 1440.
    CameraSettings halfCustom = camera(CameraShape::square, CameraPosition::topRight);
    halfCustom.customPositionX = 0.0;
    // With neither coordinates nor a corner to go by, the bubble goes to the bottom right.
    CameraSettings customWithout = camera(CameraShape::square, CameraPosition::custom);
    // Right and bottom places are the canvas less margin and bubble: 1920 - 30 - 450 = 1440. The
    // short side is 9/16 of the long one, 450 * 9 / 16 = 253.125. The corner radius is the
    // roundness times the scale, 20 * 1.5 = 30, but at 50 and 80 it is half the shorter side,
    // which makes a square a circle and other shapes a capsule.
    const Case cases[] = {
        {"square circle", camera(CameraShape::square, CameraPosition::bottomRight, 50), {1440, 600, 450, 450}, 225},
        {"square roundness 20", camera(CameraShape::square, CameraPosition::topLeft, 20), {30, 30, 450, 450}, 30},
        {"horizontal", camera(CameraShape::horizontal, CameraPosition::topRight, 50), {1440, 30, 450, 253.125}, 126.5625},
        {"original", camera(CameraShape::original, CameraPosition::bottomLeft, 0), {30, 796.875, 450, 253.125}, 0},
        {"vertical", camera(CameraShape::vertical, CameraPosition::bottomRight, 80), {1636.875, 600, 253.125, 450}, 126.5625},
        {"custom coordinates win", custom, {30 + 0.5 * 1410, 600, 450, 450}, 52.5},
        {"one coordinate: the corner", halfCustom, {1440, 30, 450, 450}, 52.5},
        {"custom without coordinates", customWithout, {1440, 600, 450, 450}, 52.5},
    };
    for (const auto& c : cases) {
        const CameraBubbleLayout layout = cameraBubbleLayout(c.settings, ShadowSettings(), fullHd);
        expectRect(layout.rect, c.rect, c.name);
        EXPECT_DOUBLE_EQ(layout.cornerRadius, c.cornerRadius) << c.name;
        EXPECT_EQ(layout.outlineColor, QColor::fromRgbF(1, 1, 1, 0.3f));
        // One unit, scaled by 1.5.
        EXPECT_DOUBLE_EQ(layout.outlineWidth, 1.5);
    }
}

TEST(CameraBubbleLayout, ShadowFollowsTheVideosShadowSettings)
{
    struct Case {
        ShadowSettings shadow;
        std::optional<QPointF> offset; // none: no shadow
        double radius;
        double opacity;
    };
    // The offset's length is 0.3 of the distance times the scale, 25 * 0.3 * 1.5 = 11.25. At 135°
    // it is shared equally between both axes.
    const double diagonal = 25 * 0.3 * 1.5 / std::sqrt(2.0);
    // The first number in percent is the opacity, and half the second times the scale is the
    // radius: 20 * 0.5 * 1.5 = 15. The angle turns clockwise on screen because y grows downwards:
    // the cosine of 135° is negative, which leads left, and its sine positive, which leads down.
    const Case cases[] = {
        {ShadowSettings(), QPointF(-diagonal, diagonal), 37.5, 0.5},          // 135°: down and to the left
        {ShadowSettings{80, 20, true, 10, 90}, QPointF(0, 4.5), 15, 0.8},     // 90°: straight down
        {ShadowSettings{50, 50, false, 25, 135}, QPointF(0, 0), 37.5, 0.5},   // not directional: centred
        {ShadowSettings{0, 50, true, 25, 135}, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        const auto layout = cameraBubbleLayout(CameraSettings(), c.shadow, fullHd);
        // Fatal, because the shadow is dereferenced below. An intensity of 0 must give no shadow
        // at all, not a transparent one.
        ASSERT_EQ(layout.shadow.has_value(), c.offset.has_value()) << c.shadow.intensity;
        if (!c.offset) {
            continue;
        }
        EXPECT_NEAR(layout.shadow->offset.x(), c.offset->x(), 1e-9);
        EXPECT_NEAR(layout.shadow->offset.y(), c.offset->y(), 1e-9);
        EXPECT_DOUBLE_EQ(layout.shadow->radius, c.radius);
        // QColor stores alpha in whole steps, so 0.8 does not come back exactly.
        EXPECT_NEAR(layout.shadow->color.alphaF(), c.opacity, 1e-3);
        EXPECT_EQ(layout.shadow->color.rgb(), qRgb(0, 0, 0));
    }
}

TEST(CameraCrop, CropSquaresForZoomFocusAndFaceFollowing)
{
    struct Case {
        std::string name;
        double zoom;
        double focusX;
        bool follows;
        bool mirror;
        std::optional<QPointF> face;
        QRectF expected;
    };
    // The frame's proportions. The bubble's are the 1.0 passed to cropRect, so the crop is given
    // in shares of the centred square that the bubble can show, not of the whole frame.
    const double widescreen = 16.0 / 9;
    // The side is 1 / zoom, and the focus spreads the rest: at zoom 2, focus 1 gives x = 0.5. A
    // face comes in shares of the whole frame and is converted first: (0.359375 - 0.21875) /
    // 0.5625 = 0.25, mirrored 0.75, less half the side gives x = 0.5. The result is kept within 0
    // ... 1, so at zoom 1 there is no room to follow a face.
    const Case cases[] = {
        {"zoom below 1 is 1", 0.5, 0.5, false, false, std::nullopt, {0, 0, 1, 1}},
        {"focus left", 2, 0, false, false, std::nullopt, {0, 0.25, 0.5, 0.5}},
        {"focus right", 2, 1, false, false, std::nullopt, {0.5, 0.25, 0.5, 0.5}},
        // The visible square of a 16:9 frame spans x 0.21875 ... 0.78125 of it.
        {"face at the far left stays inside", 2, 0.5, true, false, QPointF(0, 0.5), {0, 0.25, 0.5, 0.5}},
        {"face centred in the region", 2, 0.5, true, false, QPointF(0.5, 0.5), {0.25, 0.25, 0.5, 0.5}},
        {"face mirrored", 2, 0.5, true, true, QPointF(0.359375, 0.5), {0.5, 0.25, 0.5, 0.5}},
        {"no face: the focus", 2, 0, true, false, std::nullopt, {0, 0.25, 0.5, 0.5}},
        {"zoom 1 ignores the face", 1, 0.5, true, false, QPointF(0, 0), {0, 0, 1, 1}},
        {"a face that is no number counts as 0", 2, 0.5, true, false, QPointF(std::nan(""), 0.5), {0, 0.25, 0.5, 0.5}},
    };
    for (const auto& c : cases) {
        CameraSettings settings;
        settings.cropZoom = c.zoom;
        settings.cropFocusX = c.focusX;
        settings.followsFace = c.follows;
        settings.mirrorHorizontally = c.mirror;
        expectRect(cropRect(settings, c.face, widescreen, 1.0), c.expected, c.name);
    }
}

TEST(CameraCrop, SourceRectanglesInCameraPixels)
{
    struct Case {
        std::string name;
        double zoom;
        double focusX;
        bool mirror;
        QSizeF frame;
        QSizeF bubble;
        QRectF expected;
    };
    // The visible part comes first, then the zoom: 1920x1080 in a square leaves 1080 starting at
    // 420, and zoom 2 makes that 540. The focus refers to the picture as seen, so with mirroring
    // focus 0 takes the other half of the frame, 420 + 540 = 960. In the tall bubble 480 * 9 / 16
    // = 270, starting at (640 - 270) / 2 = 185.
    const Case cases[] = {
        {"16:9 in a square: the centred square", 1, 0.5, false, {1920, 1080}, {450, 450}, {420, 0, 1080, 1080}},
        {"mirrored, zoom 2, focus 0: the right half", 2, 0, true, {1920, 1080}, {450, 450}, {960, 270, 540, 540}},
        {"unmirrored, zoom 2, focus 0: the left half", 2, 0, false, {1920, 1080}, {450, 450}, {420, 270, 540, 540}},
        {"16:9 in 16:9: the whole frame", 1, 0.5, false, {1280, 720}, {450, 253.125}, {0, 0, 1280, 720}},
        {"4:3 in a tall bubble: a centred 9:16 part", 1, 0.5, false, {640, 480}, {253.125, 450}, {185, 0, 270, 480}},
    };
    for (const auto& c : cases) {
        CameraSettings settings;
        settings.cropZoom = c.zoom;
        settings.cropFocusX = c.focusX;
        settings.mirrorHorizontally = c.mirror;
        const QRectF source = sourceCropRect(settings, std::nullopt, c.frame, c.bubble);
        expectRect(source, c.expected, c.name);
    }
}

TEST(CameraRenderer, DrawsTheCropMirroredInsideARoundBubbleWithItsShadow)
{
    // Four vertical stripes; zoom 2 with focus 0 crops the left or (mirrored) the right half.
    QImage frame(400, 400, QImage::Format_RGB32);
    const QRgb stripes[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    {
        // The block ends the painter before the frame is used as a source.
        QPainter painter(&frame);
        for (int i = 0; i < 4; ++i) {
            painter.fillRect(QRect(i * 100, 0, 100, 400), QColor(stripes[i]));
        }
    }
    const auto draw = [&](bool mirror) {
        CameraSettings settings = camera(CameraShape::square, CameraPosition::topLeft, 50);
        settings.cropZoom = 2;
        settings.cropFocusX = 0;
        settings.mirrorHorizontally = mirror;
        QImage canvas = makeCanvas(QSize(1280, 720));
        QPainter painter(&canvas);
        // On a canvas 1280 wide the scale is 1, so lengths in the settings are pixels. The shadow
        // is strong, barely blurred and points straight down, which keeps it apart from the bubble
        // in the samples.
        CameraRenderer().draw(painter, frame, settings, ShadowSettings{100, 10, true, 50, 90}, canvas.size(), std::nullopt);
        return canvas;
    };
    // The bubble is the circle of 300 px at (20, 20); sample well inside its left and right parts.
    const QImage plain = draw(false);
    // The 200-pixel crop is enlarged 1.5 times: x = 110 shows frame column (110 - 20) / 1.5 = 60
    // in the first stripe, and x = 230 shows column 140 in the second.
    EXPECT_EQ(plain.pixel(110, 170), stripes[0]);
    EXPECT_EQ(plain.pixel(230, 170), stripes[1]);
    const QImage mirrored = draw(true);
    EXPECT_EQ(mirrored.pixel(110, 170), stripes[3]); // the frame's right edge at the bubble's left
    EXPECT_EQ(mirrored.pixel(230, 170), stripes[2]);
    // Outside the circle, near the bubble's top-left corner: nothing. Below the bubble (the
    // shadow falls 15 px down): shadow.
    EXPECT_EQ(qAlpha(plain.pixel(24, 24)), 0);
    // The circle ends at y = 320 and its shadow 15 px lower, so y = 328 lies in the strip where
    // only the shadow shows.
    EXPECT_GT(qAlpha(plain.pixel(170, 328)), 100);
    EXPECT_EQ(qAlpha(plain.pixel(170, 8)), 0);
}
