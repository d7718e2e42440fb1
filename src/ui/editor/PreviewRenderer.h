#pragma once
// The editor preview's frames, drawn by the export's own frame code (drawOutputFrame), so
// that the preview shows what the export will write: background and shadow, the zoomed
// screen picture in its rounded corners, click effects, the gliding pointer and the
// shortcut label. What differs is only where the values come from: the picture is the one
// the screen player shows, and the zoom and the pointer glide on the preview's own 1/60 s
// clock instead of from frame to frame of the output.
//
// Main thread only.

#include "export/ExportProject.h"
#include "export/FrameCompositor.h"
#include "export/OutputFrameAssembly.h"
#include "rendering/ZoomSmoother.h"

#include <QImage>
#include <QSizeF>

#include <functional>
#include <optional>

namespace tavren {

class EditorViewModel;
class ImageFileCache;

class PreviewRenderer {
public:
    // `hostSeconds` is the wall clock the pointer glides by (monotonic seconds).
    explicit PreviewRenderer(EditorViewModel& viewModel, std::function<double()> hostSeconds = {});

    // The edits changed: the next frame reads the project again.
    void projectChanged() { project_.reset(); }
    // Takes the background's wallpaper and picture from `pictures`, read off the main
    // thread, instead of reading them while a frame is drawn.
    void usePictures(ImageFileCache& pictures);
    // A picture from `pictures` was read: the next frame draws the background anew.
    void picturesArrived() { compositor_.forgetBackground(); }
    // Whether the background shown waits for a picture still being read.
    bool awaitsPictures() const;
    // Draws the camera bubble with `settings` instead of the edits' (a drag in progress),
    // until the edits change.
    void setCameraSettings(const CameraSettings& settings);

    // One 1/60 s step for a frame of `canvasSize` (points): the pointer's clock advances by
    // the wall time since the last step times the playback rate, the zoom eases one step
    // toward its target (rate-fold while playing). True when the picture would change.
    bool tick(QSizeF canvasSize);

    // Draws the frame into `frame` (any size; lengths scale with its width), every pixel of
    // it: opaque over the background, transparent only where no background could be made.
    // The preview's zoom is held for the canvas in points, so `canvasSize` is that size.
    void render(QImage& frame, QSizeF canvasSize);
    // The same through `painter`, which draws in the frame's `pixels`, onto whatever it
    // paints on, within its clip.
    void render(QPainter& painter, QSize pixels, QSizeF canvasSize);

    struct NeededPicture {
        QSize size;
        QRect area; // of the recording, in its pixels; empty: all of it
    };
    // The screen picture the frame copies where it shows, without scaling it: the part of
    // the recording the last frame drawn showed (all of it unless zoomed in, else with a
    // margin for the pan that moves on while the next picture is made), at the size it is
    // drawn at. While the zoom eases, all of the recording as unzoomed, drawn scaled.
    // None before the video's size is known.
    std::optional<NeededPicture> neededPicture(QSizeF canvasPixels) const;

    const PreviewZoom& zoom() const { return zoom_; }

private:
    const ExportProject& project();
    OutputFrameValues frameValues(QSizeF canvasSize) const;
    QRectF videoRectIn(QSizeF canvas);

    EditorViewModel& viewModel_;
    std::function<double()> hostSeconds_;
    FrameCompositor compositor_;
    ImageFileCache* pictures_ = nullptr;
    std::optional<ExportProject> project_;
    PreviewZoom zoom_;
    // The level the zoom eases toward, as of the last step.
    double targetZoom_ = 1;
    bool zoomStarted_ = false;
    QSizeF zoomViewSize_;
    double pointerClock_ = 0;
    std::optional<double> lastTick_;
    // The zoom the last frame was drawn with.
    double drawnZoom_ = 1;
    QPointF drawnFocus_{0.5, 0.5};
    // What the last step saw, to tell whether anything on screen moves.
    double lastPictureTime_ = -1;
    double lastRecordingTime_ = -1;
};

} // namespace tavren
