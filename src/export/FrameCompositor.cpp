/*
 * Opens the screen and camera recordings for one export and turns requested recording times into
 * pictures, alongside a cached background layer to draw them on. prepare() sets the sizes,
 * cancellation token and readers that the later calls work from; setCanvas() sets just the sizes,
 * for callers with their own pictures. Screen reads, whole or cropped, all pass through
 * readScreen(), which keeps the last good picture and the failure count, while camera reads simply
 * yield nothing on failure. The background layer, its key and its rounded clip are made and
 * forgotten together. reset() only raises a flag, which applyPendingReset() consumes later.
 */
#include "export/FrameCompositor.h"

#include "export/ExportError.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"
#include "platform/canvas/Canvas.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/ReadInterrupt.h"
#include "rendering/CanvasFit.h"
#include "rendering/CastShadow.h"
#include "rendering/SequentialFrameReader.h"
#include "rendering/ZoomFollow.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr Logger logger("FrameCompositor");

// Corner radii and shadows are given for an output this wide and scaled by output width / 1280: a
// radius of 12 becomes 24 on a 2560 pixel wide export.
constexpr double referenceWidth = 1280.0;

class MovieRecordingReader final : public RecordingFrameReader {
public:
    explicit MovieRecordingReader(std::unique_ptr<SequentialFrameReader> reader) : reader_(std::move(reader)) {}
    std::optional<QImage> frame(MediaTime time) override { return reader_->frame(time); }
    std::optional<ScreenPicture> picture(MediaTime time, QRect area, QSize size) override
    {
        std::optional<QImage> image = reader_->frame(time, area, size);
        // Only the area is recorded here; placed stays unset until videoPicture fills it in.
        return image ? std::optional<ScreenPicture>(ScreenPicture(std::move(*image), area)) : std::nullopt;
    }
    void startAt(MediaTime time) override { reader_->startAt(time); }

private:
    std::unique_ptr<SequentialFrameReader> reader_;
};

// Fractions cut off; out-of-range sides become a size the canvas helpers refuse, without an
// undefined cast.
QSize canvasSize(QSizeF size)
{
    // NaN fails the first comparison and so becomes 0 as well. 1919.9 gives 1919, and a side of
    // exactly maxCanvasEdge still passes.
    const auto edge = [](double side) { return side >= 0 && side < maxCanvasEdge + 1 ? static_cast<int>(side) : 0; };
    return {edge(size.width()), edge(size.height())};
}

// QSizeF and QRectF compare fuzzily; the cache key must not.
bool sameSize(QSizeF a, QSizeF b) { return a.width() == b.width() && a.height() == b.height(); }
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

RecordingOpener RecordingOpener::movieFiles()
{
    RecordingOpener opener;
    opener.videoTrackSize = [](const std::filesystem::path& path) -> std::optional<QSizeF> {
        const MovieInfo info = probeMovie(path);
        if (info.videoTracks.empty()) {
            return std::nullopt;
        }
        return QSizeF(info.videoTracks.front().width, info.videoTracks.front().height);
    };
    opener.open = [](const std::filesystem::path& path,
                     std::optional<QSizeF> decodeSize) -> std::unique_ptr<RecordingFrameReader> {
        std::unique_ptr<SequentialFrameReader> reader = SequentialFrameReader::create(path, decodeSize);
        if (!reader) {
            return nullptr;
        }
        return std::make_unique<MovieRecordingReader>(std::move(reader));
    };
    return opener;
}

bool FrameCompositor::BaseLayerKey::operator==(const BaseLayerKey& other) const
{
    return settings == other.settings && sameSize(frameSize, other.frameSize) && sameRect(videoRect, other.videoRect);
}

// Members are initialised in the order the class declares them, so cursorLoader_ must stay
// declared before cursorRenderer, which is constructed from it.
FrameCompositor::FrameCompositor(RecordingOpener opener, std::filesystem::path wallpaperFolder,
                                 std::filesystem::path cursorFolder)
    : cursorLoader_(std::move(cursorFolder)), backgroundRenderer(std::move(wallpaperFolder)), cursorRenderer(cursorLoader_),
      opener_(std::move(opener))
{
}

void FrameCompositor::prepare(const std::filesystem::path& videoURL, const std::optional<std::filesystem::path>& cameraURL,
                              QSizeF outputSize, double maxZoom, std::stop_token cancellation)
{
    // The token is replaced before the interrupt scope is made, so that opening the files below
    // already answers to this export's stop and not to the previous one's.
    cancellation_ = std::move(cancellation);
    const media::ReadInterruptScope interrupt(cancellation_);
    applyPendingReset();
    outputSize_ = outputSize;
    forgetBaseLayer();
    lastVideoFrame_.reset();
    consecutiveVideoFrameFailures_ = 0;
    cursorSmoother.reset();

    std::optional<QSizeF> decodeSize;
    const std::optional<QSizeF> natural = opener_.videoTrackSize(videoURL);
    // Without a video track the size is 0 by 0, which skips the decode size below and keeps the
    // division by w and h from running.
    videoSize_ = natural.value_or(QSizeF(0, 0));
    const double w = videoSize_.width();
    const double h = videoSize_.height();
    if (w > 0 && h > 0) {
        // Zoom levels below 1 draw nothing larger, so they need no fewer pixels than 1 does.
        const double zoom = maxZoom > 1 ? maxZoom : 1.0;
        // The larger ratio is taken so that the decoded picture covers the output both ways. A
        // 3840x2160 recording for a 1920x1080 output at zoom 1.5 gives 0.5 * 1.5 = 0.75, hence
        // 2880x1620.
        const double scale = std::max(outputSize.width() / w, outputSize.height() / h) * zoom;
        if (std::isfinite(scale) && scale > 0) {
            decodeSize = QSizeF(w * scale, h * scale);
        }
    }
    videoReader_ = opener_.open(videoURL, decodeSize);
    if (!videoReader_) {
        throw ExportError::noVideoSource();
    }
    // The camera gets no decode size, so its frames are not scaled down while decoding.
    cameraReader_ = cameraURL ? opener_.open(*cameraURL, std::nullopt) : nullptr;
}

void FrameCompositor::startReading(MediaTime firstFrame)
{
    const media::ReadInterruptScope interrupt(cancellation_);
    if (videoReader_) {
        videoReader_->startAt(firstFrame);
    }
    if (cameraReader_) {
        cameraReader_->startAt(firstFrame);
    }
}

void FrameCompositor::reset()
{
    resetRequested_.store(true);
}

void FrameCompositor::applyPendingReset()
{
    // Reading and clearing the flag is one atomic step: a request that arrives while the caches
    // are being dropped sets it again and is honoured at the next call.
    if (!resetRequested_.exchange(false)) {
        return;
    }
    backgroundRenderer.clearCaches();
    forgetBaseLayer();
    cursorRenderer.clearCache();
    cursorSmoother.reset();
}

QRectF FrameCompositor::videoRect(double padding) const
{
    return fittedVideoRect(outputSize_, padding, videoSize_);
}

// The base layer needs no dropping here, because its key holds the output size and a changed size
// makes baseLayer() draw it anew.
void FrameCompositor::setCanvas(QSizeF outputSize, QSizeF videoSize)
{
    outputSize_ = outputSize;
    videoSize_ = videoSize;
}

std::optional<QImage> FrameCompositor::baseLayer(const BackgroundSettings& settings, const QRectF& videoRect)
{
    BaseLayerKey key{settings, outputSize_, videoRect};
    if (baseLayer_ && baseLayerKey_ == key) {
        return baseLayer_;
    }
    QImage canvas = makeBitmapContext(outputSize_);
    // Returns before any cached member is touched, which leaves the earlier layer, key and clip
    // matching each other.
    if (canvas.isNull()) {
        return std::nullopt;
    }
    backgroundRenderer.draw(canvas, settings);
    // The base layer holds all that is drawn of the picture, and its key changes only with
    // the settings or the output size, never within an export: a decoded 4K wallpaper kept
    // beside it would only cost memory.
    backgroundRenderer.clearCaches();
    drawVideoShadow(canvas, settings, videoRect);
    // The clip is made from the finished background and shadow, so this has to follow both drawing
    // steps and come before the canvas is moved away.
    videoClip_.emplace(canvas, videoRect, settings.cornerRadius * outputSize_.width() / referenceWidth);
    baseLayer_ = std::move(canvas);
    baseLayerKey_ = std::move(key);
    return baseLayer_;
}

void FrameCompositor::forgetBaseLayer()
{
    baseLayer_.reset();
    baseLayerKey_.reset();
    videoClip_.reset();
}

void FrameCompositor::drawVideoShadow(QImage& canvas, const BackgroundSettings& settings, const QRectF& videoRect) const
{
    const double s = outputSize_.width() / referenceWidth;
    const std::optional<SoftShadow> shadow = castShadow(settings.shadow, s);
    if (!shadow) {
        return;
    }
    QPainter painter(&canvas);
    setHighQualityHints(painter);
    const QPainterPath shape = roundedRectPath(videoRect, settings.cornerRadius * s);
    drawSoftShadow(painter, shape, *shadow);
    painter.fillPath(shape, Qt::black);
}

std::optional<QImage> FrameCompositor::videoFrame(MediaTime time)
{
    const std::optional<ScreenPicture> picture = readScreen(time, [&]() -> std::optional<ScreenPicture> {
        std::optional<QImage> image = videoReader_->frame(time);
        return image ? std::optional<ScreenPicture>(std::move(*image)) : std::nullopt;
    });
    return picture ? std::optional<QImage>(picture->image) : std::nullopt;
}

QRect FrameCompositor::screenRect(const QRectF& videoRect)
{
    // Rounds outwards, then adds a pixel on the right or bottom if a side is odd: x from 10.4 to
    // 110.6 becomes 10 to 111, 101 wide, and then 102.
    QRect rect = videoRect.toAlignedRect();
    rect.setWidth(rect.width() + (rect.width() & 1));
    rect.setHeight(rect.height() + (rect.height() & 1));
    return rect;
}

std::optional<ScreenPicture> FrameCompositor::videoPicture(MediaTime time, const QRectF& videoRect,
                                                           const QRectF& drawnRect)
{
    const QRect target = screenRect(videoRect);
    const double sx = drawnRect.width() / videoSize_.width();
    const double sy = drawnRect.height() / videoSize_.height();
    const QRectF recording(QPointF(0, 0), videoSize_);
    // Maps the target back through the zoom into recording pixels. With a 1920x1080 recording
    // drawn at (-480, -270) in its own size and a 960x540 target at the origin, sx and sy are 1
    // and the part shown is 960x540 at (480, 270).
    const QRectF shown = QRectF((target.x() - drawnRect.x()) / sx, (target.y() - drawnRect.y()) / sy,
                                target.width() / sx, target.height() / sy) &
                         recording;
    // Written as a negation so that NaN scales also land here; the whole frame is then read
    // instead of a cut.
    if (!(sx > 0 && sy > 0) || target.isEmpty() || shown.isEmpty()) {
        return videoFrame(time);
    }
    // Whole pixels of the recording, an even number of them each way: the conversion is
    // then shared out among threads.
    QRect area(static_cast<int>(std::lround(shown.x())), static_cast<int>(std::lround(shown.y())),
               static_cast<int>(std::lround(shown.width())), static_cast<int>(std::lround(shown.height())));
    // Rounding position and width separately can overshoot: x 0.5 and width 1919.5 become 1 and
    // 1920, ending at 1921 in a 1920 wide recording. The cut brings the width to 1919, and the
    // next line to 1918.
    area &= recording.toRect();
    // An area one pixel wide would round down to 0, so it stays at 1, the one odd size let
    // through.
    area.setWidth(std::max(area.width() - (area.width() & 1), 1));
    area.setHeight(std::max(area.height() - (area.height() & 1), 1));
    return readScreen(time, [&]() -> std::optional<ScreenPicture> {
        std::optional<ScreenPicture> picture = videoReader_->picture(time, area, target.size());
        // An empty area means the reader gave the whole picture, which doesn't fit the target
        // pixel for pixel and must be scaled when drawn.
        if (picture && !picture->area.isEmpty()) {
            picture->placed = target;
        }
        return picture;
    });
}

std::optional<ScreenPicture> FrameCompositor::readScreen(MediaTime time,
                                                         const std::function<std::optional<ScreenPicture>()>& read)
{
    if (!videoReader_) {
        lastVideoFrame_.reset();
        consecutiveVideoFrameFailures_ = 0;
        return std::nullopt;
    }
    throwIfCancelled(cancellation_);
    const media::ReadInterruptScope interrupt(cancellation_);
    try {
        std::optional<ScreenPicture> picture = read();
        if (!picture || picture->image.isNull()) {
            // A missing or null image is thrown so that it takes the same bridging path as a read
            // error.
            throw MediaError("no frame at " + formatNumber(time.seconds()) + " s");
        }
        // The picture is kept with its area and placement, so a bridged frame repeats the cut of
        // the earlier frame even if the zoom has moved on.
        lastVideoFrame_ = std::move(picture);
        consecutiveVideoFrameFailures_ = 0;
        return lastVideoFrame_;
    } catch (const MediaError& error) {
        // A read ended by a stop can arrive here as a MediaError, so this check comes before the
        // failure is counted or bridged.
        throwIfCancelled(cancellation_);
        logger.info(std::string("Failed to extract video frame: ") + error.what());
        ++consecutiveVideoFrameFailures_;
        // Failures 1 to 29 in a row return the last picture, and the 30th throws. One good read
        // sets the count back to 0.
        if (consecutiveVideoFrameFailures_ <= bridgedFailures) {
            return lastVideoFrame_;
        }
        const auto second = static_cast<std::int64_t>(std::trunc(time.seconds()));
        throw ExportError::encodingFailed("The recording couldn't be read around " + std::to_string(second) + " seconds");
    }
}

// No earlier camera picture is repeated and failures aren't counted, so a broken camera file
// doesn't end the export. A MediaError caused by a stop also gives none here; readScreen() is what
// reports the cancellation.
std::optional<QImage> FrameCompositor::cameraFrame(MediaTime time)
{
    if (!cameraReader_) {
        return std::nullopt;
    }
    const media::ReadInterruptScope interrupt(cancellation_);
    try {
        return cameraReader_->frame(time);
    } catch (const MediaError& error) {
        logger.info(std::string("Failed to extract camera frame: ") + error.what());
        return std::nullopt;
    }
}

QImage FrameCompositor::makeBitmapContext(QSizeF size)
{
    return makeCanvas(canvasSize(size));
}

QImage FrameCompositor::frameCanvas()
{
    return canvases_.take(canvasSize(outputSize_));
}

QRectF FrameCompositor::zoomedRect(const QRectF& rect, double zoom, QPointF focus)
{
    return zoomedContentRect(rect, zoom, focus);
}

} // namespace tavren
