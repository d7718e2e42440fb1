#pragma once
// One output frame of an export, MP4 or GIF alike, in two steps. outputFrameValues works out
// what the frame shows (the recording instant, zoom and pan, click marks, whether the
// pointer hides, the face) and steps the zoom smoother; composeFrame draws background,
// screen, pointer, camera and shortcut label into a canvas. Frames must go through
// both in increasing index order, one at a time: the smoothers glide by the kept time
// elapsed since the previous frame.
//
// Both read only the ExportProject copy, so they may run off the main thread; composeFrame
// uses the compositor, which no other frame may use meanwhile.

#include "export/ExportProject.h"
#include "export/ExportTimelineCalculator.h"
#include "export/FrameCompositor.h"
#include "platform/media/MediaTime.h"
#include "rendering/ZoomSmoother.h"

#include <QImage>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavren {

// A click effect to draw: where the click was (points of the recorded area, y down) and
// how far its animation has run (0 ... 1).
struct ClickMark {
    QPointF position;
    double progress = 0;

    bool operator==(const ClickMark&) const = default;
};

struct OutputFrameValues {
    std::int64_t index = 0;
    MediaTime sourceTime;          // the recording instant shown, on timescale 600
    double recordingSeconds = 0;   // the same instant, unrounded
    double displayTime = 0;        // kept time: the zoom frames' and the zoom glide's clock
    double pointerClock = 0;       // the pointer glide's clock: kept time here, the preview's own
    bool sliceHidesPointer = false;
    double targetZoom = 1;
    QPointF focus{0.5, 0.5};       // the pointer's place, fractions of the recorded area
    // The glided zoom as drawn (the target once within 0.001 of it) and the focus that
    // shows the glided pan at that level.
    double zoomUsed = 1;
    QPointF zoomFocus{0.5, 0.5};
    std::vector<ClickMark> clickMarks;
    bool pointerHidden = false;
    std::optional<QPointF> facePoint; // fractions of the camera frame, origin top left

    double t() const { return sourceTime.seconds(); }
};

// What the frame at a moment of the recording shows, with the zoom drawn at its target (no
// glide): the part the preview shares, which glides the zoom on its own clock.
OutputFrameValues frameValuesAt(const ExportProject& project, const ExportTimelineCalculator::SourceTime& source);

// What output frame `index` of `timeline` shows; none when no slice shows it. Steps
// `zoomSmoother` (emptied at the start of every export).
std::optional<OutputFrameValues> outputFrameValues(const ExportProject& project, const ExportTimelineCalculator& timeline,
                                                   ZoomSmoother& zoomSmoother, std::int64_t index);

// Draws a frame whose pictures are at hand onto `frame` (the compositor's output size): the
// export reads them cut and scaled for the frame, the editor's preview takes the whole
// picture its player shows. Without a screen picture only the background is drawn; the
// camera is drawn when it is given and not hidden.
void drawOutputFrame(QImage& frame, FrameCompositor& compositor, const ExportProject& project,
                     const OutputFrameValues& values, const std::optional<ScreenPicture>& screen,
                     const std::optional<QImage>& camera);
// The same through `painter`, onto a device it draws on in the compositor's output pixels
// (the editor's preview draws straight into its window), keeping to the painter's clip.
void drawOutputFrame(QPainter& painter, FrameCompositor& compositor, const ExportProject& project,
                     const OutputFrameValues& values, const std::optional<ScreenPicture>& screen,
                     const std::optional<QImage>& camera);

// Reads the pictures and draws the frame at the compositor's output size, on a canvas of the
// compositor's that is reused once the frame returned is let go. Throws ExportError: failedToCompositeFrame
// (numbered by t × 30) when no canvas can be made, encodingFailed when the screen recording
// cannot be read for too long (FrameCompositor::videoFrame).
QImage composeFrame(FrameCompositor& compositor, const ExportProject& project, const OutputFrameValues& values);

} // namespace tavren
