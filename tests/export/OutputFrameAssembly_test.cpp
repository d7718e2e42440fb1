/*
 * Tests the two steps that make an output frame: outputFrameValues turns a frame number into
 * times, zoom, focus, clicks, pointer state and face point, and composeFrame draws those values
 * onto a canvas. Most tests go through an ExportRun, which holds the project, timeline, zoom
 * smoother and compositor together; two build these themselves around a movie made with ffmpeg.
 * The smoothers and the canvas keep state from one frame to the next, so the order in which a test
 * asks for frames is part of what it checks. Expected colours and positions are worked out from
 * the canvas size and the 1000 x 800 point area of the pointer log.
 */
#include "export/OutputFrameAssembly.h"

#include "export/ExportError.h"
#include "export/ExportProjectFixtures.h"
#include "platform/canvas/Canvas.h"
#include "rendering/CanvasFit.h"
#include "rendering/CursorStyleArtwork.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::testing;

namespace {

// A project whose zoom keyframe makes the target zoom 2 at the frames the tests look at. The
// pointer events decide the focus; an empty list leaves it at the centre.
ExportProject zoomedProject(std::vector<CursorEvent> pointer)
{
    ExportProject project = exportProject(std::move(pointer));
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.zoomSettings.isEnabled = true;
        edits.zoomKeyframes = {zoomFrame(0, 10, 2)};
    });
    project.maxZoomLevel = 2;
    return project;
}

// The top-left corner of what differs clearly from `plain` inside `area`.
std::optional<QPoint> firstDifferentPixel(const QImage& image, const QRect& area, QRgb plain)
{
    std::optional<QPoint> corner;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!closeTo(image.pixel(x, y), plain, 60)) {
                // The smallest x and the smallest y are kept separately, so the result is the
                // corner of the bounding box and need not be a differing pixel itself: (10, 4) and
                // (6, 9) give (6, 4). With no clear difference it stays empty.
                corner = corner ? QPoint(std::min(corner->x(), x), std::min(corner->y(), y)) : QPoint(x, y);
            }
        }
    }
    return corner;
}

} // namespace

// At 30 frames a second the ten seconds of the project are frames 0 to 299, so -1 and 300 lie just
// outside at either end. Frame 150 is 150 / 30 = 5 s, and with no pauses the recording time and
// the display time agree.
TEST(OutputFrameValues, FramesOutsideEverySliceHaveNone)
{
    ExportRun run(exportProject());
    EXPECT_FALSE(outputFrameValues(run.project, run.timeline, run.zoomSmoother, -1));
    EXPECT_FALSE(outputFrameValues(run.project, run.timeline, run.zoomSmoother, 300));
    const OutputFrameValues values = run.values(150);
    EXPECT_EQ(values.sourceTime, MediaTime::fromSeconds(5));
    EXPECT_DOUBLE_EQ(values.displayTime, 5);
}

TEST(OutputFrameValues, ZoomIsOneWithZoomingOffAndSettlesExactlyOnItsTarget)
{
    // x = 1000 is the right edge of the 1000 point wide area and y = 400 the middle of its 800
    // points, which gives the focus (1, 0.5) below.
    const std::vector<CursorEvent> atRightEdge{pointerEvent(0, 1000, 400)};
    ExportProject off = zoomedProject(atRightEdge);
    off.changeEdits([&](EditorStateSnapshot& edits) {
        edits.zoomSettings.isEnabled = false;
    });
    // With zooming off the focus stays at the centre although the pointer sits at the edge, so the
    // keyframe and the pointer log must both be ignored.
    ExportRun flat(off);
    for (std::int64_t frame = 30; frame < 36; ++frame) {
        const OutputFrameValues values = flat.values(frame);
        EXPECT_EQ(values.targetZoom, 1);
        EXPECT_EQ(values.zoomUsed, 1);
        EXPECT_EQ(values.zoomFocus, QPointF(0.5, 0.5));
    }

    ExportRun zoomed(zoomedProject(atRightEdge));
    for (std::int64_t frame = 30; frame < 36; ++frame) {
        const OutputFrameValues values = zoomed.values(frame);
        EXPECT_EQ(values.targetZoom, 2) << frame;
        EXPECT_EQ(values.zoomUsed, 2) << frame; // the target itself, not a value within 0.001
        // The unclamped focus follows the pointer to the edge. At zoom 2 half the width is
        // visible, so the centre of the view can lie between 0.25 and 0.75, and zoomFocus is held
        // to that range.
        EXPECT_EQ(values.focus, QPointF(1, 0.5));
        // The focus is held at 0.75 so the zoomed picture still covers the video: a pan of 0.5.
        EXPECT_NEAR(values.zoomFocus.x(), 0.75, 1e-12);
        EXPECT_NEAR(values.zoomFocus.y(), 0.5, 1e-12);
    }
}

TEST(OutputFrameValues, ClickMarksCarryTheirPlaceAndProgress)
{
    ExportRun run(exportProject({pointerEvent(0, 10, 10), click(1.0, 300, 200), click(3.0, 50, 60)}));
    const OutputFrameValues values = run.values(36); // 1.2 s: halfway through the 0.4 s effect
    ASSERT_EQ(values.clickMarks.size(), 1U);
    EXPECT_EQ(values.clickMarks[0].position, QPointF(300, 200));
    EXPECT_NEAR(values.clickMarks[0].progress, 0.5, 1e-9);
    // Frame 60 is 2.0 s: the first click's effect ended at 1.4 s and the second click comes at 3.0
    // s, so neither has a mark.
    EXPECT_TRUE(run.values(60).clickMarks.empty());
}

// The last pointer move is at 1.0 s, and idle time is counted from there in content time, which
// leaves pauses out. Reaching the delay exactly is enough to hide the pointer.
TEST(OutputFrameValues, PointerHidesInHidingSlicesAndAfterIdleContentTime)
{
    struct Case {
        std::vector<PausePeriod> pauses;
        double hideDelay;
        std::int64_t frame;
        bool hidden;
    };
    const Case cases[] = {
        {{}, 2.0, 90, true},              // idle exactly the delay counts as hidden
        {{}, 2.0, 87, false},             // 1.9 s idle
        {{{1.5, 3.5}}, 1.5, 60, false},   // 3 s of recording but 1 s of content since the move
        {{{1.5, 3.5}}, 1.0, 60, true},
    };
    for (const Case& c : cases) {
        ExportProject project = exportProject({pointerEvent(0, 10, 10), pointerEvent(1.0, 20, 20)});
        project.pauseTimeline.pauses = c.pauses;
        project.changeEdits([&](EditorStateSnapshot& edits) {
            edits.cursorSettings.hideWhenNotMoving = true;
            edits.cursorSettings.hideDelay = c.hideDelay;
        });
        ExportRun run(project);
        EXPECT_EQ(run.values(c.frame).pointerHidden, c.hidden) << c.frame << " delay " << c.hideDelay;
    }

    ExportProject hiding = exportProject({pointerEvent(0, 10, 10)});
    hiding.slices = {slice(0, 5), slice(5, 10)};
    // Frame 100 (3.3 s) falls in the first slice and frame 200 (6.7 s) in the second, the one that
    // hides the pointer whether or not it moves.
    hiding.slices[1].hideCursor = true;
    ExportRun run(hiding);
    EXPECT_FALSE(run.values(100).pointerHidden);
    EXPECT_TRUE(run.values(200).pointerHidden);

    // Without a pointer log there is no last move to count from, so hiding when idle does not
    // apply.
    ExportProject noLog = exportProject();
    noLog.changeEdits([](EditorStateSnapshot& edits) { edits.cursorSettings.hideWhenNotMoving = true; });
    EXPECT_FALSE(ExportRun(noLog).values(200).pointerHidden);
}

TEST(OutputFrameValues, FacePointComesFromTheTrackAtTheRecordingTime)
{
    ExportProject project = exportProject();
    EXPECT_FALSE(ExportRun(project).values(150).facePoint);
    // Frame 150 is at 5 s, halfway between the track's points at 0 and 10 s, so linear
    // interpolation gives x = (0.2 + 0.6) / 2 = 0.4 and y = (0.3 + 0.7) / 2 = 0.5.
    project.faceTrack = FaceTrack{{0, 10}, {QPointF(0.2, 0.3), QPointF(0.6, 0.7)}};
    const std::optional<QPointF> face = ExportRun(project).values(150).facePoint;
    ASSERT_TRUE(face);
    EXPECT_NEAR(face->x(), 0.4, 1e-9);
    EXPECT_NEAR(face->y(), 0.5, 1e-9);
}

TEST(ComposeFrame, ShowsTheBackgroundAroundTheRoundedVideoOfARealRecording)
{
    test::TempDir folder;
    const std::filesystem::path movie = folder / "screen.mp4";
    ASSERT_TRUE(test::runFfmpeg("-f lavfi -i color=c=0x00C000:s=320x180:d=1:r=30 -c:v libx264 -pix_fmt yuv420p '" +
                                movie.string() + "'"));
    ExportProject project = exportProject();
    project.videoURL = movie;
    project.changeEdits([](EditorStateSnapshot& edits) {
        edits.backgroundSettings.padding = 20;      // 64 pixels of 640
        edits.backgroundSettings.cornerRadius = 40; // 20 pixels of 640
    });
    FrameCompositor compositor;
    compositor.prepare(movie, std::nullopt, {640, 360}, 1);
    const ExportTimelineCalculator timeline({slice(0, 1)}, {}, 30);
    ZoomSmoother smoother;
    // Frame 15 is 0.5 s into the one-second slice, so outputFrameValues has a result to
    // dereference.
    const QImage frame = composeFrame(compositor, project, *outputFrameValues(project, timeline, smoother, 15));

    ASSERT_EQ(frame.size(), QSize(640, 360));
    const QRectF video = compositor.videoRect(64);
    // The background is compared exactly, while the video's green has been through H.264 and a
    // colour conversion and needs the tolerance of closeTo.
    const QRgb navy = qRgb(0, 0, 0x80);
    EXPECT_EQ(frame.pixel(5, 5), navy);
    EXPECT_EQ(frame.pixel(320, 20), navy); // above the video
    EXPECT_TRUE(closeTo(frame.pixel(320, 180), qRgb(0, 0xC0, 0)));
    EXPECT_TRUE(closeTo(frame.pixel(video.left() + 30, video.center().y()), qRgb(0, 0xC0, 0)));
    // The rounded corner lets the background through.
    EXPECT_EQ(frame.pixel(QPointF(video.left() + 2, video.top() + 2).toPoint()), navy);
    EXPECT_EQ(qAlpha(frame.pixel(320, 180)), 255);
}

// Canvases are reused, so a frame holds an older one until it is drawn over: every pixel
// outside the video's clip must come out as the background, whichever frame the canvas held
// (here one whose video filled it) and however the video's edges fall on the pixel grid (on
// an odd canvas the screen picture, an even number of pixels wide, reaches past the clip).
TEST(ComposeFrame, AReusedCanvasShowsTheBackgroundWhereverTheVideoIsNot)
{
    test::TempDir folder;
    const std::filesystem::path movie = folder / "screen.mp4";
    ASSERT_TRUE(test::runFfmpeg("-f lavfi -i color=c=0x00C000:s=320x180:d=1:r=30 -c:v libx264 -pix_fmt yuv420p '" +
                                movie.string() + "'"));
    const ExportTimelineCalculator timeline({slice(0, 1)}, {}, 30);
    ExportProject filled = exportProject();
    filled.videoURL = movie;
    filled.changeEdits([](EditorStateSnapshot& edits) {
        edits.backgroundSettings.padding = 0;
        edits.backgroundSettings.cornerRadius = 0;
        edits.keyboardSettings.showShortcuts = false; // labels may sit over the background
    });

    for (const QSize canvas : {QSize(640, 360), QSize(641, 361)}) {
        FrameCompositor compositor;
        compositor.prepare(movie, std::nullopt, canvas, 1);
        ZoomSmoother smoother;
        // The result is dropped on purpose: this frame is composed to leave a canvas covered by
        // video for the padded frames that follow on the same compositor.
        composeFrame(compositor, filled, *outputFrameValues(filled, timeline, smoother, 1));
        for (const double padding : {7.0, 20.0}) {
            SCOPED_TRACE(std::to_string(canvas.width()) + " pixels wide, padding " + std::to_string(padding));
            ExportProject padded = filled;
            padded.changeEdits([&](EditorStateSnapshot& edits) {
                edits.backgroundSettings.padding = padding;
                edits.backgroundSettings.cornerRadius = 30;
            });
            const QImage frame = composeFrame(compositor, padded, *outputFrameValues(padded, timeline, smoother, 2));
            const QRectF video = compositor.videoRect(canvasPadding(padding, canvas.width()));
            // The expected background is built from the same settings and the same video rectangle
            // as the frame. The clip is read after composeFrame, so it belongs to the frame just
            // drawn.
            const std::optional<QImage> base = compositor.baseLayer(padded.edits->backgroundSettings, video);
            ASSERT_TRUE(base && compositor.videoClip());
            const QRect inside = compositor.videoClip()->bounds();
            int wrong = 0;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    // The comparison is exact, so even a faint trace of the older frame counts.
                    // The clip's bounding rectangle is what is left out, so pixels in its rounded
                    // corners are not compared.
                    wrong += !inside.contains(x, y) && frame.pixel(x, y) != base->pixel(x, y);
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_TRUE(closeTo(frame.pixel(inside.center()), qRgb(0, 0xC0, 0)));
        }
    }
}

// At zoom 2 a quarter of the picture fills the canvas. A pointer in a corner has its focus held at
// 0.25 or 0.75 on both axes, which shows exactly one quadrant; the centre focus shows parts of all
// four, so the two sampled corners differ.
TEST(ComposeFrame, ZoomShowsThePartOfTheSourceAroundTheFocus)
{
    struct Case {
        std::optional<QPointF> pointer;
        QRgb topLeft;
        QRgb bottomRight;
    };
    const Case cases[] = {
        {QPointF(0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0)},             // all of the red quadrant
        {QPointF(1000, 800), qRgb(255, 255, 255), qRgb(255, 255, 255)}, // all of the white one
        {std::nullopt, qRgb(255, 0, 0), qRgb(255, 255, 255)},          // no log: the centre
    };
    for (const Case& c : cases) {
        ExportProject project = zoomedProject(c.pointer ? std::vector{pointerEvent(0, c.pointer->x(), c.pointer->y())}
                                                        : std::vector<CursorEvent>{});
        project.changeEdits([&](EditorStateSnapshot& edits) {
            // The pointer would otherwise be drawn over the picture near the place it zooms to and
            // could cover a sampled pixel.
            edits.cursorSettings.isVisible = false;
        });
        ExportRun run(project);
        run.screen->picture = quadrantPicture({1280, 720});
        const QImage frame = run.compose(30);
        EXPECT_TRUE(closeTo(frame.pixel(40, 40), c.topLeft)) << c.pointer.has_value();
        EXPECT_TRUE(closeTo(frame.pixel(600, 320), c.bottomRight)) << c.pointer.has_value();
    }
}

TEST(ComposeFrame, PointerTipLandsWhereTheSmoothedPointerSays)
{
    // The pointer rests until frame 30 (1.0 s) and jumps to (600, 400) at the time of frame 31, so
    // a smoothed pointer must be drawn somewhere between the two places.
    ExportProject project =
        exportProject({pointerEvent(0, 200, 200), pointerEvent(1.0, 200, 200), pointerEvent(31.0 / 30, 600, 400)});
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.cursorSettings.size = 4;
        edits.animationSettings.cursorAnimationStyle = CursorAnimationStyle::smooth;
    });
    ExportRun run(project);
    run.compose(30); // the first drawn pointer jumps to its place
    const QImage frame = run.compose(31);

    // A second smoother is fed the same points and display times as the compositor's. Its first
    // update sets the start, so both updates are needed to get the position at frame 31.
    PointSmoother expected;
    expected.update({200, 200}, run.timeline.sourceTime(30)->displayTime, 0.85);
    const QPointF smoothed = expected.update({600, 400}, run.timeline.sourceTime(31)->displayTime, 0.85);
    // The vertical scale is 360 / 800 = 0.45 pixels a point, different from the horizontal one, so
    // each axis is converted by itself.
    ASSERT_LT(smoothed.x(), 590); // still gliding
    // 640 x 360 pixels show the 1000 x 800 point area: 0.64 pixels a point across.
    const QPointF pointer(smoothed.x() * 0.64, smoothed.y() * 0.45);
    // The arrow's picture is 0.64 * 4 * 24 = 61.44 pixels wide. The visible tip is not quite at
    // the anchor, and their difference, a fraction of that width, is scaled by it to find where
    // the first arrow pixel should be.
    const double edge = 0.64 * 4 * 24;
    const CursorImage arrow = cursorImage(CursorStyle::cursor1, CursorType::arrow);
    const QPointF tip = pointer + edge * (arrow.visibleTip - arrow.tipAnchor);
    // The screen picture is plain green, so what differs from it is the pointer, and the corner of
    // its bounding box stands for the arrow's tip.
    const std::optional<QPoint> drawn = firstDifferentPixel(frame, QRect(0, 0, 640, 360), qRgb(0, 255, 0));
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->x(), tip.x(), 3);
    EXPECT_NEAR(drawn->y(), tip.y(), 3);
    EXPECT_TRUE(run.compositor.cursorSmoother.value);
}

TEST(ComposeFrame, HiddenPointerRestartsTheSmootherButAMissingScreenFrameLeavesIt)
{
    ExportProject project = exportProject({pointerEvent(0, 200, 200)});
    project.slices = {slice(0, 5), slice(5, 10)};
    project.slices[1].hideCursor = true;
    {
        ExportRun run(project);
        run.screen->failingReads = {1};
        // A value the pointer log does not contain, so the checks can tell a smoother left alone
        // (7, 7) from one that was updated (200, 200) or reset (empty).
        run.compositor.cursorSmoother.update({7, 7}, 0, 0.85);
        const QImage frame = run.compose(30); // no frame read yet: background only
        EXPECT_EQ(frame.pixel(320, 180), qRgb(0, 0, 0x80));
        EXPECT_EQ(run.compositor.cursorSmoother.value, QPointF(7, 7));
        run.compose(31);
        EXPECT_EQ(run.compositor.cursorSmoother.value, QPointF(200, 200));
        // Frame 200 is in the slice that hides the pointer: the smoother loses its value, so the
        // next pointer drawn jumps to its place instead of gliding from an old one.
        const QImage hidden = run.compose(200);
        EXPECT_FALSE(run.compositor.cursorSmoother.value);
        EXPECT_FALSE(firstDifferentPixel(hidden, QRect(0, 0, 640, 360), qRgb(0, 255, 0)));
    }
}

TEST(ComposeFrame, CameraOverlaySitsInItsCornerAt1080p)
{
    ExportProject project = exportProject();
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.cameraSettings.isHidden = false;
        edits.cameraSettings.size = 200;
        edits.cameraSettings.shape = CameraShape::horizontal;
        edits.cameraSettings.position = CameraPosition::bottomRight;
        // Square corners keep the samples close to the overlay's corners inside it.
        edits.cameraSettings.roundness = 0;
    });
    ExportRun run(project, {1920, 1080});
    const QImage frame = run.compose(30);
    // 1590, 30 from the bottom, 300 x 168.75: top edge at 1080 - 30 - 168.75 = 881.25.
    const QRgb blue = qRgb(0, 0, 255);
    // The overlay spans x 1590 to 1890 and y 881.25 to 1050. The two blue samples lie a few pixels
    // inside opposite corners, and the three green ones about four pixels outside its left, top
    // and bottom edges.
    EXPECT_TRUE(closeTo(frame.pixel(1593, 885), blue));
    EXPECT_TRUE(closeTo(frame.pixel(1886, 1046), blue));
    EXPECT_TRUE(closeTo(frame.pixel(1586, 960), qRgb(0, 255, 0)));
    EXPECT_TRUE(closeTo(frame.pixel(1740, 877), qRgb(0, 255, 0)));
    EXPECT_TRUE(closeTo(frame.pixel(1740, 1054), qRgb(0, 255, 0)));

    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.cameraSettings.isHidden = true;
    });
    ExportRun hidden(project, {1920, 1080});
    EXPECT_TRUE(closeTo(hidden.compose(30).pixel(1740, 960), qRgb(0, 255, 0)));
    EXPECT_TRUE(hidden.camera->times.empty()); // a hidden camera is not even read
}

// Frame 150 at 60 frames a second is 2.5 s, and 2.5 * 30 = 75 is the number the error carries,
// whatever the export's own rate.
TEST(ComposeFrame, AFrameWithoutCanvasIsNumberedOnA30FpsAxis)
{
    ExportRun run(exportProject(), {0, 0}, 60);
    try {
        run.compose(150); // 2.5 s
        FAIL() << "composed without a canvas";
    } catch (const ExportError& error) {
        EXPECT_EQ(error, ExportError::failedToCompositeFrame(75));
        EXPECT_EQ(error.description(), "Failed to composite frame 75");
    }
}
