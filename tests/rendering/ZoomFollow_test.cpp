#include "rendering/ZoomFollow.h"
#include "rendering/ZoomSmoother.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;
using namespace tavren::testing;

namespace {

void expectNear(QPointF got, QPointF expected, const std::string& what)
{
    EXPECT_NEAR(got.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(got.y(), expected.y(), tolerance) << what;
}

TEST(ZoomFollow, FocusIsThePointersNormalizedPositionUntilTheStopTime)
{
    const double never = std::numeric_limits<double>::infinity();
    // 200 x 100 points; the pointer crosses from the top-left to the bottom-right in 10 s,
    // then leaves the area.
    const CursorData log = pointerLog({pointerEvent(0, 0, 0), pointerEvent(10, 200, 100), pointerEvent(12, 260, -40)},
                                      200, 100);
    const CursorData noPositions = pointerLog({}, 200, 100);
    const CursorData noArea = pointerLog({pointerEvent(0, 10, 10)}, 0, 0);
    struct Case {
        const char* what;
        const CursorData* log;
        double t;
        double stop;
        QPointF expected;
    };
    const Case cases[] = {
        {"no log: the centre", nullptr, 5, never, {0.5, 0.5}},
        {"no position in the log: the centre", &noPositions, 5, never, {0.5, 0.5}},
        {"no recorded area: the centre", &noArea, 5, never, {0.5, 0.5}},
        {"a quarter of the way", &log, 2.5, never, {0.25, 0.25}},
        {"held at the stop time", &log, 9, 5, {0.5, 0.5}},
        {"outside the area: limited to its edge", &log, 12, never, {1, 0}},
    };
    for (const auto& c : cases) {
        expectNear(zoomFocus(c.log, c.t, c.stop), c.expected, c.what);
    }
}

TEST(ZoomFollow, PanTargetKeepsThePictureInsideTheRecording)
{
    struct Case {
        double level;
        QPointF focus;
        QPointF expected;
    };
    const Case cases[] = {
        {2, {0.9, 0.1}, {0.5, -0.5}}, // the right half and the top half are shown
        {2, {0.6, 0.5}, {0.2, 0}},
        {4, {0.2, 0.95}, {-1.2, 1.5}},
        {1, {0.9, 0.1}, {0, 0}},
        {0.5, {0.9, 0.1}, {0, 0}},
    };
    for (const auto& c : cases) {
        expectNear(zoomPanTarget(c.level, c.focus), c.expected, "level " + std::to_string(c.level));
    }
}

TEST(ZoomFollow, ZoomedContentRect)
{
    const QRectF video(10, 20, 100, 50);
    struct Case {
        double level;
        QPointF focus;
        QRectF expected;
    };
    const Case cases[] = {
        {2, {0.5, 0.5}, {-40, -5, 200, 100}},
        {2, {0.9, 0.1}, {-90, 20, 200, 100}}, // limited to (0.75, 0.25)
        {2, {0.6, 0.4}, {-60, 5, 200, 100}},
        {1, {0.9, 0.1}, video},
        {0.8, {0.9, 0.1}, video},
    };
    for (const auto& c : cases) {
        const QRectF got = zoomedContentRect(video, c.level, c.focus);
        EXPECT_NEAR(got.x(), c.expected.x(), tolerance) << c.level;
        EXPECT_NEAR(got.y(), c.expected.y(), tolerance) << c.level;
        EXPECT_NEAR(got.width(), c.expected.width(), tolerance) << c.level;
        EXPECT_NEAR(got.height(), c.expected.height(), tolerance) << c.level;
    }
    // A focus that needs no limiting is drawn at the centre of the video rectangle.
    const QRectF zoomed = zoomedContentRect(video, 2, {0.6, 0.4});
    expectNear(zoomed.topLeft() + QPointF(0.6 * zoomed.width(), 0.4 * zoomed.height()), video.center(), "focus");
}

TEST(ZoomFollow, RecordedPointsFollowTheZoomedVideoAndStayOnTheArea)
{
    const QRectF video(100, 50, 800, 450);
    const QSizeF area(1000, 800);
    struct Case {
        QPointF point;
        double level;
        QPointF focus;
        QPointF expected;
    };
    const Case cases[] = {
        {{500, 400}, 1, {0.5, 0.5}, {500, 275}},     // the centre of the area, unzoomed
        {{0, 800}, 1, {0.5, 0.5}, {100, 500}},       // bottom-left corner
        {{500, 400}, 2, {0.5, 0.5}, {500, 275}},     // the centre stays at zoom 2
        {{0, 400}, 2, {0.5, 0.5}, {-300, 275}},      // the left edge half a video width beyond it
        {{-50, 900}, 1, {0.5, 0.5}, {100, 500}},     // beyond the area: on its edge
        {{1200, -10}, 1, {0.5, 0.5}, {900, 50}},
    };
    for (const Case& c : cases) {
        expectNear(recordedPointOnVideo(c.point, area, video, c.level, c.focus), c.expected,
                   std::to_string(c.point.x()) + " at " + std::to_string(c.level));
    }
    // An area without size still puts a point on the video: 0 / 0 on the left or top edge,
    // anything else on the right or bottom one.
    expectNear(recordedPointOnVideo({5, 5}, QSizeF(0, 0), video, 1, {0.5, 0.5}), {900, 500}, "no area");
    expectNear(recordedPointOnVideo({0, 0}, QSizeF(0, 0), video, 1, {0.5, 0.5}), {100, 50}, "no area, origin");
}

TEST(ZoomSmoother, StartsOnItsTargetsThenGlidesAndSnaps)
{
    ZoomSmoother smoother;
    const double r = 0.3;
    ZoomSmoother::Frame frame = smoother.update(2, {0.9, 0.1}, 0, r);
    EXPECT_EQ(frame.level, 2);
    expectNear(frame.focus, {0.75, 0.25}, "first frame: the limited focus");

    // Zooming out over one frame keeps 30 % of the way.
    frame = smoother.update(1, {0.9, 0.1}, 1.0 / 60, r);
    EXPECT_NEAR(frame.level, 1.3, tolerance);
    expectNear(frame.focus, {0.15 / 1.3 + 0.5, -0.15 / 1.3 + 0.5}, "gliding pan");

    // Within 0.001 of the target the level snaps onto it.
    for (int i = 2; i <= 6; ++i) {
        frame = smoother.update(1, {0.9, 0.1}, i / 60.0, r);
    }
    EXPECT_EQ(frame.level, 1);

    smoother.reset();
    frame = smoother.update(3, {0.5, 0.5}, 4, r);
    EXPECT_EQ(frame.level, 3);
    expectNear(frame.focus, {0.5, 0.5}, "after reset");
}

TEST(ZoomSmoother, PreviewTicksConvergeLikeTheExport)
{
    const double r = 0.7;
    for (double rate : {1.0, 2.0, 0.5}) {
        const PreviewZoom tick = previewZoomTick({1, {0, 0}}, 2, {0.9, 0.1}, {200, 100}, rate, r);
        // The export's smoother already aiming at the same targets.
        ZoomSmoother exporting;
        exporting.level = {QPointF(1, 0), QPointF(2, 0), 0};
        exporting.pan = {QPointF(0, 0), zoomPanTarget(2, {0.9, 0.1}), 0};
        const ZoomSmoother::Frame frame = exporting.update(2, {0.9, 0.1}, rate / 60, r);
        // Both keep r^rate of the way; the preview moves its view against the pan.
        const double kept = std::pow(r, rate);
        EXPECT_NEAR(tick.level, 2 - kept, tolerance) << rate;
        EXPECT_NEAR(frame.level, tick.level, tolerance) << rate;
        expectNear(tick.offset, {-100 * (1 - kept), 50 * (1 - kept)}, "offset at rate " + std::to_string(rate));
    }
    // A paused or absent player steps as rate 1.
    EXPECT_EQ(previewZoomTick({1, {0, 0}}, 2, {0.9, 0.1}, {200, 100}, 0, r),
              previewZoomTick({1, {0, 0}}, 2, {0.9, 0.1}, {200, 100}, 1, r));
    // Close to the targets both snap.
    const PreviewZoom near = previewZoomTick({1.9995, {-99.7, 49.2}}, 2, {0.9, 0.1}, {200, 100}, 1, r);
    EXPECT_EQ(near.level, 2);
    EXPECT_EQ(near.offset.x(), -100);
    EXPECT_NE(near.offset.y(), 50);
}

} // namespace
