/*
 * Checks the geometry of the camera bubble and the drag logic on plain numbers, without a window.
 * The first two tests are inverse views of one mapping: from settings to a rectangle on the
 * canvas, and from a bubble's centre back to a stored position between 0 and 1. The last drives
 * the press, move and release sequence that tells a click from a drag.
 */
#include "ui/editor/CameraOverlay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavren {
namespace {

CameraSettings bubble(CameraShape shape, CameraPosition position, double size = 240)
{
    CameraSettings settings;
    settings.shape = shape;
    settings.position = position;
    settings.size = size;
    return settings;
}

// The size 240 becomes 120 at this scale. At the right edge x is 640 - 10 - 120 = 510, and at the
// bottom y is 360 - 10 - 120 = 230. The wide shapes are 120 * 9 / 16 = 67.5 high, which puts their
// top at 360 - 10 - 67.5 = 282.5.
TEST(CameraOverlay, BubbleRectForShapeAndPlaceOnAHalfSizeCanvas)
{
    const QSizeF canvas(640, 360); // s = 0.5: margin 10
    struct Case {
        CameraSettings settings;
        QRectF rect;
    };
    const Case cases[] = {
        {bubble(CameraShape::square, CameraPosition::topLeft), {10, 10, 120, 120}},
        {bubble(CameraShape::square, CameraPosition::topRight), {510, 10, 120, 120}},
        {bubble(CameraShape::square, CameraPosition::bottomLeft), {10, 230, 120, 120}},
        {bubble(CameraShape::horizontal, CameraPosition::bottomRight), {510, 282.5, 120, 67.5}},
        {bubble(CameraShape::original, CameraPosition::bottomRight), {510, 282.5, 120, 67.5}},
        {bubble(CameraShape::vertical, CameraPosition::topLeft), {10, 10, 67.5, 120}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cameraBubbleRect(c.settings, ShadowSettings{}, canvas), c.rect) << c.rect.x() << "," << c.rect.y();
    }
    EXPECT_EQ(cameraBubbleMargin(canvas), 10);
    // Custom coordinates win over the place; 0.5 and 0.5 sit in the middle of the margins.
    const CameraSettings custom = cameraSettingsAt(bubble(CameraShape::square, CameraPosition::topLeft), {0.5, 0.5});
    EXPECT_EQ(custom.position, CameraPosition::custom);
    // With the margins and half the bubble taken off, the centre runs from 70 to 570 and from 70
    // to 290, so one half gives 70 + 250 = 320 and 70 + 110 = 180.
    EXPECT_EQ(cameraBubbleRect(custom, ShadowSettings{}, canvas).center(), QPointF(320, 180));
}

// Inverts that mapping: a position is (centre - 70) / 500 across and (centre - 70) / 220 down. A
// centre at x = -300 gives -0.74, which the drop raises to 0. The axes are clamped separately, so
// y keeps its 0.5 there.
TEST(CameraOverlay, DroppedPositionIsHeldInsideTheMargins)
{
    const QSizeF canvas(640, 360);
    const QSizeF size(120, 120);
    struct Case {
        QPointF centre;
        QPointF unclamped;
        QPointF dropped;
    };
    const Case cases[] = {
        {{70, 70}, {0, 0}, {0, 0}},                         // against the top-left margins
        {{570, 290}, {1, 1}, {1, 1}},                       // against the bottom-right margins
        {{320, 180}, {0.5, 0.5}, {0.5, 0.5}},
        {{5000, 4000}, {(5000 - 70) / 500.0, (4000 - 70) / 220.0}, {1, 1}}, // far past the corner
        {{-300, 180}, {-370 / 500.0, 0.5}, {0, 0.5}},
    };
    for (const Case& c : cases) {
        const QPointF unclamped = cameraPositionFor(c.centre, size, canvas);
        EXPECT_NEAR(unclamped.x(), c.unclamped.x(), 1e-9) << c.centre.x();
        EXPECT_NEAR(unclamped.y(), c.unclamped.y(), 1e-9) << c.centre.y();
        EXPECT_EQ(droppedCameraPosition(c.centre, size, canvas), c.dropped) << c.centre.x() << "," << c.centre.y();
    }
    // A bubble as large as the free area (no free range) stores 0; so does a NaN.
    EXPECT_EQ(droppedCameraPosition({400, 180}, {620, 120}, canvas), QPointF(0, 0.5));
    // Just the axis with the NaN falls back to 0; the other is still computed.
    EXPECT_EQ(droppedCameraPosition({std::nan(""), 180}, size, canvas), QPointF(0, 0.5));
}

TEST(CameraOverlayDrag, TenPointsOfMovementMakeADragAndLessIsAClick)
{
    const QRectF bubble(100, 100, 50, 50);
    CameraOverlayDrag drag;
    EXPECT_FALSE(drag.press({10, 10}, bubble)) << "a press beside the bubble";
    // A release without an accepted press yields no result, so the caller can tell it from a
    // click.
    EXPECT_FALSE(drag.release({10, 10}));

    ASSERT_TRUE(drag.press({110, 110}, bubble));
    // 9 points from the press is still a click; the 10 points further down make a drag.
    EXPECT_FALSE(drag.move({119, 110}));
    const auto click = drag.release({119, 110});
    ASSERT_TRUE(click);
    EXPECT_FALSE(click->wasDrag);

    ASSERT_TRUE(drag.press({110, 110}, bubble));
    EXPECT_TRUE(drag.move({120, 110}));
    // The bubble keeps its offset to the pointer: its centre (125, 125) moves by the same 10
    // points, rather than jumping to the pointer.
    EXPECT_EQ(drag.centre(), QPointF(135, 125));
    const auto dropped = drag.release({400, 300});
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->wasDrag);
    // The drop is computed from the release point, not from the last move: (400, 300) is (290,
    // 190) from the press, and the centre moves by as much.
    EXPECT_EQ(dropped->centre, QPointF(415, 315));
    EXPECT_FALSE(drag.isPressed());
}

} // namespace
} // namespace tavren
