/*
 * Builds a plain project, with shadow, camera, zoom and pointer animation off, and a harness that
 * turns an output frame number into a picture. The harness joins the project to a timeline, a zoom
 * smoother and a compositor that opens fake recordings by name. Values for a frame are worked out
 * first and then composed, with one smoother serving the whole run.
 */
#pragma once
// A small export: a 10 s screen recording of a 1000 x 800 point area, read through the fake
// recordings, composed into 640 x 360 frames.

#include "export/ExportFrameFixtures.h"
#include "export/ExportProject.h"
#include "export/ExportTimelineCalculator.h"
#include "export/OutputFrameAssembly.h"
#include "rendering/RenderingFixtures.h"

#include <gtest/gtest.h>

namespace tavren::testing {

inline ExportProject exportProject(std::vector<CursorEvent> pointer = {})
{
    ExportProject project;
    project.videoURL = "screen.mov";
    project.videoSize = QSizeF(1280, 720);
    project.slices = {slice(0, 10)};
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.backgroundSettings.backgroundType = BackgroundType::color;
        edits.backgroundSettings.solidColor = "#000080";
        edits.backgroundSettings.shadow.intensity = 0;
        edits.cameraSettings.isHidden = true;
        edits.zoomSettings.isEnabled = false;
        edits.animationSettings.cursorAnimationStyle = CursorAnimationStyle::none;
    });
    // Without events cursorData is left as it was, not set to an empty log.
    if (!pointer.empty()) {
        project.cursorData = std::make_shared<const CursorData>(pointerLog(std::move(pointer)));
    }
    return project;
}

struct ExportRun {
    // Members are initialised in the order declared: the timeline reads the project, and the
    // compositor's opener takes both recordings, so these must stay above them.
    ExportProject project;
    ExportTimelineCalculator timeline;
    ZoomSmoother zoomSmoother;
    std::shared_ptr<FakeRecording> screen = std::make_shared<FakeRecording>();
    std::shared_ptr<FakeRecording> camera = std::make_shared<FakeRecording>();
    FrameCompositor compositor;

    explicit ExportRun(ExportProject exported, QSizeF output = {640, 360}, int frameRate = 30)
        : project(std::move(exported)), timeline(project.slices, project.pauseTimeline, frameRate),
          compositor(fakeOpener({{"screen.mov", screen}, {"camera.mov", camera}}))
    {
        screen->trackSize = project.videoSize;
        // Green for the screen, blue for the camera and the project's dark blue background let a
        // pixel tell which layer it came from.
        screen->picture = solidPicture(project.videoSize.toSize(), Qt::green);
        camera->trackSize = QSizeF(320, 180);
        camera->picture = solidPicture({320, 180}, Qt::blue);
        project.cameraURL = "camera.mov";
        // Comes last because it is handed the camera URL set just above.
        compositor.prepare(*project.videoURL, project.cameraURL, output, project.maxZoomLevel);
    }

    OutputFrameValues values(std::int64_t index)
    {
        std::optional<OutputFrameValues> values = outputFrameValues(project, timeline, zoomSmoother, index);
        // A missing value is recorded as a failure, and default values let the caller carry on.
        EXPECT_TRUE(values) << index;
        return values.value_or(OutputFrameValues{});
    }

    QImage compose(std::int64_t index) { return composeFrame(compositor, project, values(index)); }
};

// Channels within `tolerance` of each other.
inline bool closeTo(QRgb got, QRgb expected, int tolerance = 12)
{
    // The limit is inclusive and applies to each channel alone: at 12, 243 matches 255 and 242
    // does not. Alpha is not compared.
    return std::abs(qRed(got) - qRed(expected)) <= tolerance && std::abs(qGreen(got) - qGreen(expected)) <= tolerance
           && std::abs(qBlue(got) - qBlue(expected)) <= tolerance;
}

} // namespace tavren::testing
