#pragma once
// The parts of every export frame that outlive one frame: the readers of the screen and
// camera recordings, the background with the video's shadow (the base layer, drawn once and
// reused while its settings, the output size and the video's place stay the same), the last
// good screen frame that bridges short read failures, the renderers with their artwork and
// wallpaper caches, and the pointer's smoothing state.
//
// Geometry is in output pixels on the canvas: origin at the top-left corner, y down. Focus
// points are fractions of the recorded area from its top-left corner.
//
// Not safe for concurrent use: the export prepares it and then composes one frame at a time
// (on a worker; reading blocks while frames decode). reset() alone may come from another
// thread while a frame is being composed: it only asks, and the caches are dropped by the
// compositor's own thread before its next prepare or frame.
//
// Each export hands prepare() its own cancellation token, and every read of its frames
// (the readers opened there and the files they open again later) ends at its next step
// once a stop is requested. The readers stay after the export but keep only that token, so
// a cancelled export stops nothing of the next one, which opens readers of its own.

#include "models/BackgroundSettings.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/RoundedClip.h"
#include "platform/media/MediaTime.h"
#include "rendering/BackgroundRenderer.h"
#include "rendering/CameraRenderer.h"
#include "rendering/CursorRenderer.h"
#include "rendering/KeyboardRenderer.h"
#include "rendering/PointSmoother.h"

#include <QImage>
#include <QRect>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tavren {

// A screen picture to draw, and where it comes from.
struct ScreenPicture {
    QImage image;
    // The part of the recording it shows, in pixels of the recording; empty: all of it.
    QRect area;
    // The rectangle of the canvas it was cut and scaled for, pixel for pixel; none when it
    // is to be scaled as it is drawn.
    std::optional<QRect> placed;

    ScreenPicture(QImage picture = {}) : image(std::move(picture)) {} // NOLINT: a whole picture
    ScreenPicture(QImage picture, QRect shows) : image(std::move(picture)), area(shows) {}
};

// Frames of one recording at requested times, mostly walking forwards.
class RecordingFrameReader {
public:
    virtual ~RecordingFrameReader() = default;
    // The image on screen at `time`, upright, in the canvas format. Throws MediaError when
    // it cannot be read.
    virtual std::optional<QImage> frame(MediaTime time) = 0;
    // `area` of the picture on screen at `time` (pixels of the upright recording) scaled to
    // `size`. A reader that cannot cut gives the whole picture. Throws MediaError.
    virtual std::optional<ScreenPicture> picture(MediaTime time, QRect /*area*/, QSize /*size*/)
    {
        std::optional<QImage> image = frame(time);
        return image ? std::optional<ScreenPicture>(std::move(*image)) : std::nullopt;
    }
    // Begins decoding at `time` before the first request, which will ask for it; a reader
    // that cannot start early waits for that request.
    virtual void startAt(MediaTime /*time*/) {}
};

// How the compositor opens recordings: the movie files in the application, fakes in tests.
struct RecordingOpener {
    // Natural size of the first video track (before its display transform); none when the
    // file has no video track. Throws MediaError when the file cannot be read.
    std::function<std::optional<QSizeF>(const std::filesystem::path&)> videoTrackSize;
    // A reader of the first video track (none without one), scaled down to `decodeSize` when
    // that is smaller on both sides. Throws MediaError when the file cannot be read.
    std::function<std::unique_ptr<RecordingFrameReader>(const std::filesystem::path&, std::optional<QSizeF> decodeSize)>
        open;

    // Sequential movie readers on the media layer.
    static RecordingOpener movieFiles();
};

class FrameCompositor {
public:
    // Read failures in a row that are bridged with the last good frame; one more fails.
    static constexpr std::int64_t bridgedFailures = 29;

    explicit FrameCompositor(RecordingOpener opener = RecordingOpener::movieFiles(),
                             std::filesystem::path wallpaperFolder = BackgroundRenderer::builtInWallpaperFolder(),
                             std::filesystem::path cursorFolder = SVGCursorLoader::builtInCursorFolder());

    // Starts an export: opens both readers (replacing earlier ones) and forgets the base
    // layer, the last good frame and the pointer's smoothing. Screen frames are decoded at
    // just enough pixels for the output at `maxZoom`. Throws ExportError::noVideoSource
    // when the screen recording has no video track, and MediaError when a file cannot be
    // read. Blocking: call it off the main thread. The frames read afterwards give way to a
    // stop of `cancellation`.
    void prepare(const std::filesystem::path& videoURL, const std::optional<std::filesystem::path>& cameraURL,
                 QSizeF outputSize, double maxZoom, std::stop_token cancellation = {});

    // Starts decoding both recordings at the recording time of the first frame, so that the
    // decoders warm up while the caller sets up its encoder. Blocking only while the runs
    // start; call it after prepare.
    void startReading(MediaTime firstFrame);

    // Asks for the caches to be dropped between exports (wallpaper and picture, base layer,
    // pointer artwork, pointer smoothing). Safe on any thread; takes effect before the next
    // prepare or frame. The readers and the last good frame stay.
    void reset();
    // Drops what reset() asked for; called by the compositor's own thread before each frame.
    void applyPendingReset();

    // Sizes the frames without opening readers: for a caller that brings its own pictures
    // (the editor's preview draws what its player shows). Keeps the caches.
    void setCanvas(QSizeF outputSize, QSizeF videoSize);

    // Where the screen video sits on the output (fittedVideoRect).
    QRectF videoRect(double padding) const;

    // The background with the video's shadow under `videoRect`, drawn once and then reused
    // while the settings, output size and rectangle stay the same. None (and the old cache
    // kept) when no canvas of the output size can be made.
    std::optional<QImage> baseLayer(const BackgroundSettings& settings, const QRectF& videoRect);
    // Draws the base layer anew at the next frame: the pictures its background is drawn
    // from have changed (the preview's arrive after the settings that name them).
    void forgetBackground() { forgetBaseLayer(); }
    // The rounded clip of the video over the last base layer returned, made with it.
    const BackdropRoundedClip* videoClip() const { return videoClip_ ? &*videoClip_ : nullptr; }

    // The screen frame at a time of the recording. A failed read is bridged with the last
    // good frame (none before the first) up to bridgedFailures times in a row; the next
    // one throws ExportError::encodingFailed naming the second it happened around. Once a
    // stop of the export's token is requested it reads nothing and throws
    // ExportError::cancelled, rather than bridging the reads that the stop ended.
    std::optional<QImage> videoFrame(MediaTime time);
    // The same, cut and scaled straight to what shows of it in `videoRect` when the
    // recording is drawn into `drawnRect` (the zoomed rectangle): placed at screenRect().
    std::optional<ScreenPicture> videoPicture(MediaTime time, const QRectF& videoRect, const QRectF& drawnRect);
    // The whole pixels a screen picture covers for `videoRect`: its bounding rectangle,
    // an even number of pixels wide and high.
    static QRect screenRect(const QRectF& videoRect);
    // The camera frame at a time of the recording; none without a camera or when it cannot
    // be read.
    std::optional<QImage> cameraFrame(MediaTime time);

    // A fully transparent canvas of `size` (fractions cut off); a null image when the size
    // is not finite or not drawable.
    static QImage makeBitmapContext(QSizeF size);
    // A canvas of the output size for the next frame, reusing the memory of frames let go:
    // transparent when new, else holding an old frame that the next one covers. Null as
    // makeBitmapContext.
    QImage frameCanvas();

    // Where content normally drawn into `rect` goes when magnified by `zoom` about `focus`;
    // `rect` itself when zoom is 1 or below. The focus is held far enough from the edges
    // that the magnified content still covers all of `rect`.
    static QRectF zoomedRect(const QRectF& rect, double zoom, QPointF focus);

    QSizeF outputSize() const { return outputSize_; }
    QSizeF videoSize() const { return videoSize_; }
    std::int64_t consecutiveVideoFrameFailures() const { return consecutiveVideoFrameFailures_; }
    bool hasCameraReader() const { return cameraReader_ != nullptr; }

private:
    // The artwork is rasterised on the compositor's thread, so it has a loader of its own
    // rather than the application's main-thread one.
    SVGCursorLoader cursorLoader_;

public:
    BackgroundRenderer backgroundRenderer;
    CursorRenderer cursorRenderer;
    KeyboardRenderer keyboardRenderer;
    CameraRenderer cameraRenderer;
    // Where the drawn pointer is, glided from frame to frame.
    PointSmoother cursorSmoother;

private:
    struct BaseLayerKey {
        BackgroundSettings settings;
        QSizeF frameSize;
        QRectF videoRect;

        bool operator==(const BaseLayerKey& other) const;
    };

    void forgetBaseLayer();
    void drawVideoShadow(QImage& canvas, const BackgroundSettings& settings, const QRectF& videoRect) const;

    RecordingOpener opener_;
    std::stop_token cancellation_; // the running export's
    std::unique_ptr<RecordingFrameReader> videoReader_;
    std::unique_ptr<RecordingFrameReader> cameraReader_;
    // Reads the screen, bridging failures with the last good picture.
    std::optional<ScreenPicture> readScreen(MediaTime time, const std::function<std::optional<ScreenPicture>()>& read);

    std::optional<ScreenPicture> lastVideoFrame_;
    CanvasPool canvases_;
    std::int64_t consecutiveVideoFrameFailures_ = 0;
    std::optional<QImage> baseLayer_;
    std::optional<BaseLayerKey> baseLayerKey_;
    std::optional<BackdropRoundedClip> videoClip_;
    QSizeF outputSize_{0, 0};
    QSizeF videoSize_{0, 0};
    std::atomic<bool> resetRequested_{false};
};

} // namespace tavren
