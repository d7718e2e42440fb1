// The camera bubble on the preview: dragged past an edge it stores the clamped custom place
// as one undo step, a click opens the camera settings, and the bubble the preview shows is
// the one the export writes at that instant.

#include "editor/EditorExportProject.h"
#include "export/ExportTimelineCalculator.h"
#include "export/FrameCompositor.h"
#include "export/OutputFrameAssembly.h"
#include "ui/editor/OpenedProject.h"
#include "ui/editor/PreviewCanvas.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace tavren::test {
namespace {

// Sends one left-button event straight to the widget, so it has been handled when this returns. As
// in real Qt events, a move names no button as its cause, and a release no longer lists the button
// as held.
void mouse(QWidget& widget, QEvent::Type type, QPointF point)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget.mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The first move covers about 17 points, past the 10 that separate a drag from a click, so the
// gesture counts as a drag before the pointer reaches its goal.
void drag(QWidget& widget, QPointF from, QPointF to)
{
    mouse(widget, QEvent::MouseButtonPress, from);
    mouse(widget, QEvent::MouseMove, from + QPointF(12, 12));
    mouse(widget, QEvent::MouseMove, to);
    mouse(widget, QEvent::MouseButtonRelease, to);
}

// Mean absolute difference per channel inside `area`, in levels of 255.
double meanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    // Both images are brought to one format, so a difference in alpha or in channel layout does
    // not count.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    // The bottom and right of a QRect are its last row and column, hence the inclusive loops. The
    // area has to lie inside both images.
    for (int row = area.top(); row <= area.bottom(); ++row) {
        for (int column = area.left(); column <= area.right(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Divides by three channels for each pixel, so images that differ by 3 in red alone score 1.
    // An empty area would divide by zero.
    return sum / (3.0 * area.width() * area.height());
}

// Opens a project with a camera recording and shows it in a 640 by 360 canvas. The members depend
// on each other in this order: the canvas refers to the model, which the project owns, so the
// canvas has to be destroyed first.
struct CameraPreview : ::testing::Test {
    OpenedProject project{true};
    EditorViewModel& model = *project.viewModel;
    PreviewCanvas canvas{model};

    void SetUp() override
    {
        ASSERT_TRUE(model.project().hasCameraRecording);
        canvas.setFixedSize(640, 360);
        canvas.show();
        // The camera picture arrives only after events have run, so the tests wait for the first
        // one before they touch the bubble.
        ASSERT_TRUE(spinUntil([&] { return !model.cameraPicture().image.isNull(); }));
    }
};

// Follows one bubble through two drags and an undo. The pointer takes it by its centre, so the
// bubble's centre should go wherever the pointer goes until the release clamps it.
TEST_F(CameraPreview, DragPastAnEdgeStoresTheClampedPlaceAsOneStep)
{
    const std::size_t steps = model.document().undoStepCount();
    const std::optional<QRectF> start = canvas.cameraBubble();
    ASSERT_TRUE(start);

    // Far past the bottom-right corner: the bubble follows the pointer there while dragging.
    mouse(canvas, QEvent::MouseButtonPress, start->center());
    mouse(canvas, QEvent::MouseMove, start->center() + QPointF(12, 12));
    mouse(canvas, QEvent::MouseMove, QPointF(2000, 1500));
    ASSERT_TRUE(canvas.isCameraDragged());
    // With its centre near x = 2000 the bubble lies wholly right of the canvas, which shows that
    // the clamp waits for the release.
    EXPECT_GT(canvas.cameraBubble()->left(), 640) << "unclamped while dragging";
    mouse(canvas, QEvent::MouseButtonRelease, QPointF(2000, 1500));

    CameraSettings settings = model.document().value().cameraSettings;
    EXPECT_EQ(settings.customPositionX, 1.0);
    EXPECT_EQ(settings.customPositionY, 1.0);
    EXPECT_EQ(settings.position, CameraPosition::custom);
    // The press and the moves record nothing; the whole gesture adds a single step.
    EXPECT_EQ(model.document().undoStepCount(), steps + 1);
    const QRectF dropped = *canvas.cameraBubble();
    // The margin is 20 on a canvas 1280 wide, so 10 here, and the bubble should end at 630 and
    // 350.
    const double margin = 640 * 20 / 1280.0;
    EXPECT_NEAR(dropped.right(), 640 - margin, 1e-9) << "back inside the margins";
    EXPECT_NEAR(dropped.bottom(), 360 - margin, 1e-9);

    // Past the top-left one.
    drag(canvas, dropped.center(), QPointF(-900, -700));
    settings = model.document().value().cameraSettings;
    EXPECT_EQ(settings.customPositionX, 0.0);
    EXPECT_EQ(settings.customPositionY, 0.0);
    EXPECT_EQ(model.document().undoStepCount(), steps + 2);

    model.undo();
    // One undo takes back the second drag alone, so the place from the first returns rather than
    // the place before both.
    EXPECT_EQ(model.document().value().cameraSettings.customPositionX, 1.0) << "undo restores the previous place in one step";
}

TEST_F(CameraPreview, AClickWithoutMovingOpensTheCameraSettings)
{
    const QPointF centre = canvas.cameraBubble()->center();
    const CameraSettings before = model.document().value().cameraSettings;
    // The pointer wanders 5 points each way, about 7 in all, which stays below the 10 that make a
    // drag.
    mouse(canvas, QEvent::MouseButtonPress, centre);
    mouse(canvas, QEvent::MouseMove, centre + QPointF(5, 5));
    mouse(canvas, QEvent::MouseButtonRelease, centre + QPointF(5, 5));
    EXPECT_EQ(model.selectedSidebarPanel(), SidebarPanel::camera);
    // A small wobble during a click must not store a custom position.
    EXPECT_EQ(model.document().value().cameraSettings, before);
}

// Renders the same instant through the preview and through the export's own path, then compares
// the pixels around the bubble.
TEST_F(CameraPreview, BubbleInThePreviewIsTheBubbleOfTheExportFrame)
{
    CameraSettings settings = model.document().value().cameraSettings;
    settings.shape = CameraShape::square;
    settings.roundness = 50;
    // The two coordinates differ and neither is one half, so the bubble sits off centre on both
    // axes.
    settings.customPositionX = 0.3;
    settings.customPositionY = 0.6;
    settings.position = CameraPosition::custom;
    model.document().set(&EditorStateSnapshot::cameraSettings, settings);
    model.seek(1.0);
    // Screen and camera pictures arrive separately after a seek. Grabbing before both are at 1.0
    // would compare different moments.
    ASSERT_TRUE(spinUntil([&] { return std::abs(model.screenPicture().time - 1.0) < 1e-6; }));
    ASSERT_TRUE(spinUntil([&] { return std::abs(model.cameraPicture().time - 1.0) < 1e-6; }));
    // Steps the canvas until the renderer's tick returns false, so the grab below is not taken
    // while it still returns true.
    ASSERT_TRUE(spinUntil([&] {
        canvas.step();
        return !canvas.renderer().tick(QSizeF(canvas.size()));
    }));
    const QImage preview = canvas.grab().toImage();

    const ExportProject exported = makeExportProject(model);
    ASSERT_TRUE(exported.cameraURL);
    const ExportTimelineCalculator timeline(exported.slices, exported.pauseTimeline, OpenedProject::frameRate);
    FrameCompositor compositor;
    compositor.prepare(*exported.videoURL, exported.cameraURL, QSizeF(640, 360), exported.maxZoomLevel);
    ZoomSmoother zoom;
    std::optional<OutputFrameValues> values;
    // Frame number frameRate lies at exactly 1 second, the instant the preview was sought to,
    // hence the inclusive end. The smoother is handed from frame to frame, so the earlier frames
    // are run as in an export, though only the last one is composed.
    for (std::int64_t index = 0; index <= OpenedProject::frameRate; ++index) {
        values = outputFrameValues(exported, timeline, zoom, index);
        ASSERT_TRUE(values);
    }
    const QImage frame = composeFrame(compositor, exported, *values);
    // The comparison reads both images at the same coordinates, so their sizes must agree.
    ASSERT_EQ(frame.size(), preview.size());

    // Rounds outward and adds 4 pixels, which takes in the bubble's edge as well as its inside.
    // The 10 pixel margin around the bubble keeps the widened area within the image.
    const QRect bubble = canvas.cameraBubble()->toAlignedRect().adjusted(-4, -4, 4, 4);
    const double difference = meanDifference(preview, frame, bubble);
    EXPECT_LT(difference, 3.0) << "the preview's bubble differs from the export's";
    // And the bubble is there at all: it differs from the frame without a camera.
    ExportProject hidden = exported;
    // Changes a copy, so the project that produced the compared frame stays as it was.
    hidden.changeEdits([](EditorStateSnapshot& edits) { edits.cameraSettings.isHidden = true; });
    const QImage without = composeFrame(compositor, hidden, *values);
    // Without this the test could pass with the bubble absent from both pictures, as two bare
    // backgrounds would also differ by less than 3.
    EXPECT_GT(meanDifference(frame, without, bubble), 10.0);
}

} // namespace
} // namespace tavren::test
