#include "ui/editor/PreviewRenderer.h"

#include "editor/EditorExportProject.h"
#include "editor/EditorViewModel.h"
#include "models/AnimationStyles.h"
#include "platform/HostClock.h"
#include "rendering/CanvasFit.h"
#include "rendering/ImageFileCache.h"
#include "rendering/ZoomFollow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// The pointer counts as still once it is this close to where it glides (recorded points).
constexpr double pointerAtRest = 0.01;
// A zoomed picture shows this much more than the frame it was asked for, on every side, so
// that the frames drawn while the next picture is made, with the pan moved on, still find
// all they show in it.
constexpr double panMargin = 0.125;

QSizeF videoSizeOf(const EditorViewModel& viewModel)
{
    return {viewModel.project().videoSize.width, viewModel.project().videoSize.height};
}

// How fast the playhead moves now: the slice's speed times the playback speed while
// playing, 0 while paused.
double playingRate(const EditorViewModel& viewModel)
{
    if (!viewModel.isPlaying()) {
        return 0;
    }
    const std::optional<VideoSegment> slice = viewModel.segmentAtCurrentTime();
    return (slice ? speedMultiplier(slice->speed) : 1.0F) * viewModel.document().value().playbackRate;
}

// Where a picture of `area` of the recording (empty: all of it), drawn into `drawn`, is
// copied pixel for pixel; none when it is to be drawn scaled. All of the recording, unzoomed,
// is copied as the export copies it, made for the video's rectangle in whole pixels. A part
// is copied centred on where it is drawn when it is that size give or take the player's
// even sides, as long as it can cover every pixel of the video that it shows: one whose
// part spans the recording from edge to edge may fall a pixel short, and is scaled.
std::optional<QRect> placement(QSize picture, const QRect& area, QSizeF natural, const QRectF& video,
                               const QRectF& drawn)
{
    if (area.isEmpty()) {
        const QRect target = FrameCompositor::screenRect(video);
        return drawn == video && picture == target.size() ? std::optional<QRect>(target) : std::nullopt;
    }
    const double sx = drawn.width() / natural.width();
    const double sy = drawn.height() / natural.height();
    const QRectF part(drawn.x() + area.x() * sx, drawn.y() + area.y() * sy, area.width() * sx, area.height() * sy);
    const double extraWidth = picture.width() - part.width();
    const double extraHeight = picture.height() - part.height();
    // Beyond that the picture was made for another zoom.
    constexpr double slack = 1.5;
    if (!(std::abs(extraWidth) <= slack && std::abs(extraHeight) <= slack)) {
        return std::nullopt;
    }
    // Centred, or moved by the pixel that rounding took from an edge of the video the part
    // ends at (the pan held at an edge of the recording).
    const QRect shown = video.intersected(part).toAlignedRect();
    const auto start = [](double centred, int length, int from, int to) -> std::optional<int> {
        const int earliest = to - length;
        if (earliest > from) {
            return std::nullopt;
        }
        return std::clamp(static_cast<int>(std::lround(centred)), earliest, from);
    };
    const std::optional<int> x = start(part.x() - extraWidth / 2, picture.width(), shown.left(), shown.right() + 1);
    const std::optional<int> y = start(part.y() - extraHeight / 2, picture.height(), shown.top(), shown.bottom() + 1);
    if (!x || !y) {
        return std::nullopt;
    }
    return QRect(QPoint(*x, *y), picture);
}

} // namespace

PreviewRenderer::PreviewRenderer(EditorViewModel& viewModel, std::function<double()> hostSeconds)
    : viewModel_(viewModel),
      hostSeconds_(hostSeconds ? std::move(hostSeconds) : [] { return hostTimeToSeconds(hostTimeNow()); })
{
}

const ExportProject& PreviewRenderer::project()
{
    if (!project_) {
        project_ = makeExportProject(viewModel_);
        if (project_->edits->cameraSettings.followsFace) {
            project_->faceTrack = viewModel_.faceTracking().track();
        }
    }
    return *project_;
}

void PreviewRenderer::usePictures(ImageFileCache& pictures)
{
    pictures_ = &pictures;
    compositor_.backgroundRenderer.setPictureSource(
        [&pictures](const std::filesystem::path& file) { return pictures.lookUp(file.string()); });
    compositor_.forgetBackground();
}

bool PreviewRenderer::awaitsPictures() const
{
    if (pictures_ == nullptr) {
        return false;
    }
    const BackgroundSettings& background = viewModel_.document().value().backgroundSettings;
    std::optional<std::string> file;
    if (background.backgroundType == BackgroundType::wallpaper) {
        if (const auto wallpaper = compositor_.backgroundRenderer.wallpaperFile(background.selectedWallpaper)) {
            file = wallpaper->string();
        }
    } else if (background.backgroundType == BackgroundType::image) {
        file = background.customImagePath;
    }
    return file && pictures_->isChecking(*file);
}

void PreviewRenderer::setCameraSettings(const CameraSettings& settings)
{
    project();
    project_->changeEdits([&](EditorStateSnapshot& edits) { edits.cameraSettings = settings; });
}

QRectF PreviewRenderer::videoRectIn(QSizeF canvas)
{
    return fittedVideoRect(canvas, canvasPadding(project().edits->backgroundSettings.padding, canvas.width()),
                           videoSizeOf(viewModel_));
}

OutputFrameValues PreviewRenderer::frameValues(QSizeF canvasSize) const
{
    ExportTimelineCalculator::SourceTime source;
    source.recordingTime = viewModel_.sourceTime(viewModel_.currentTime());
    source.mediaTime = MediaTime::fromSeconds(source.recordingTime);
    source.displayTime = viewModel_.currentKeptTime();
    source.hideCursor = viewModel_.shouldHideCursorForCurrentSegment();
    OutputFrameValues values = frameValuesAt(*project_, source);
    values.pointerClock = pointerClock_;
    // The preview's zoom is a scale about the video's centre and an offset in points; as
    // a focus it draws through the same zoomed rectangle as the export's.
    const QRectF video =
        fittedVideoRect(canvasSize, canvasPadding(project_->edits->backgroundSettings.padding, canvasSize.width()),
                        videoSizeOf(viewModel_));
    values.zoomUsed = zoom_.level;
    if (zoom_.level > 0 && video.width() > 0 && video.height() > 0) {
        values.zoomFocus = QPointF(0.5 - zoom_.offset.x() / (video.width() * zoom_.level),
                                   0.5 - zoom_.offset.y() / (video.height() * zoom_.level));
    }
    return values;
}

bool PreviewRenderer::tick(QSizeF canvasSize)
{
    const EditorStateSnapshot& edits = *project().edits;
    const double rate = playingRate(viewModel_);
    const double now = hostSeconds_();
    const double factor = rate > 0 ? rate : 1.0;
    if (lastTick_) {
        pointerClock_ += (now - *lastTick_) * factor;
    }
    lastTick_ = now;

    const OutputFrameValues target = frameValues(canvasSize);
    targetZoom_ = target.targetZoom;
    const QSizeF viewSize = videoRectIn(canvasSize).size();
    const QPointF pan = zoomPanTarget(target.targetZoom, target.focus);
    const QPointF targetOffset(-viewSize.width() * pan.x(), -viewSize.height() * pan.y());
    PreviewZoom next;
    if (!zoomStarted_) {
        // Shown for the first time: straight at the targets, no easing in.
        next = {target.targetZoom, targetOffset};
        zoomStarted_ = true;
    } else {
        next = previewZoomTick(zoom_, target.targetZoom, target.focus, viewSize, rate,
                               zoomRetention(edits.animationSettings.screenAnimationStyle));
        if (viewSize != zoomViewSize_) {
            // A new size moves the pan at once; the level keeps easing.
            next.offset = targetOffset;
        }
    }
    zoomViewSize_ = viewSize;
    bool changed = next != zoom_;
    zoom_ = next;

    const double pictureTime = viewModel_.screenPicture().time;
    changed = changed || pictureTime != lastPictureTime_ || target.recordingSeconds != lastRecordingTime_;
    lastPictureTime_ = pictureTime;
    lastRecordingTime_ = target.recordingSeconds;

    const PointSmoother& pointer = compositor_.cursorSmoother;
    if (pointer.value) {
        const QPointF left = pointer.lastTarget - *pointer.value;
        changed = changed || std::hypot(left.x(), left.y()) > pointerAtRest;
    }
    return changed;
}

void PreviewRenderer::render(QImage& frame, QSizeF canvasSize)
{
    QPainter painter(&frame);
    render(painter, frame.size(), canvasSize);
}

void PreviewRenderer::render(QPainter& painter, QSize pixels, QSizeF canvasSize)
{
    const ExportProject& shown = project();
    compositor_.setCanvas(QSizeF(pixels), videoSizeOf(viewModel_));
    const OutputFrameValues values = frameValues(canvasSize);
    drawnZoom_ = values.zoomUsed;
    drawnFocus_ = values.zoomFocus;
    const EditorPlayer::Picture screen = viewModel_.screenPicture();
    std::optional<QImage> camera;
    if (viewModel_.project().hasCameraRecording && !shown.edits->cameraSettings.isHidden) {
        const EditorPlayer::Picture picture = viewModel_.cameraPicture();
        if (!picture.image.isNull()) {
            camera = picture.image;
        }
    }
    std::optional<ScreenPicture> picture;
    if (!screen.image.isNull()) {
        picture.emplace(screen.image, screen.area);
        const double padding = canvasPadding(shown.edits->backgroundSettings.padding, pixels.width());
        const QRectF video = compositor_.videoRect(padding);
        picture->placed = placement(screen.image.size(), screen.area, videoSizeOf(viewModel_), video,
                                    FrameCompositor::zoomedRect(video, values.zoomUsed, values.zoomFocus));
    }
    drawOutputFrame(painter, compositor_, shown, values, picture, camera);
}

std::optional<PreviewRenderer::NeededPicture> PreviewRenderer::neededPicture(QSizeF canvasPixels) const
{
    const QSizeF natural = videoSizeOf(viewModel_);
    if (!(natural.width() > 0 && natural.height() > 0) || !project_) {
        return std::nullopt;
    }
    const double padding = canvasPadding(project_->edits->backgroundSettings.padding, canvasPixels.width());
    const QRectF video = fittedVideoRect(canvasPixels, padding, natural);
    const QSize whole = natural.toSize();
    // While the zoom eases, the part shown grows or shrinks with every frame, and every new
    // size costs the player a converter and fresh images, far more than converting all of
    // the recording: the whole picture then, drawn scaled, asked for as when unzoomed. A
    // sharper one (at the zoom's sharpness) would be a new size as the zoom sets off, and
    // four times the pixels to convert and draw for every picture of the ease, which at a
    // high rate the player and the window cannot keep up with; the ease is over in a moment.
    if (zoom_.level != targetZoom_) {
        return NeededPicture{FrameCompositor::screenRect(video).size(), QRect(QPoint(0, 0), whole)};
    }
    const QRectF drawn = FrameCompositor::zoomedRect(video, drawnZoom_, drawnFocus_);
    const double sx = drawn.width() / natural.width();
    const double sy = drawn.height() / natural.height();
    if (!(sx > 0 && sy > 0)) {
        return std::nullopt;
    }
    // Even sides, which the player's conversion shares out among threads.
    const auto even = [](int length) { return length + (length & 1); };
    QRect area(QPoint(0, 0), whole);
    if (drawnZoom_ > 1) {
        const QRectF visible((video.x() - drawn.x()) / sx, (video.y() - drawn.y()) / sy, video.width() / sx,
                             video.height() / sy);
        const QRectF shown = visible.adjusted(-visible.width() * panMargin, -visible.height() * panMargin,
                                              visible.width() * panMargin, visible.height() * panMargin);
        // Moved inside the recording rather than cut at its edges: while the zoom holds,
        // every picture has the same size and the player reuses its images.
        const QSize size =
            QSize(even(static_cast<int>(std::ceil(shown.width()))), even(static_cast<int>(std::ceil(shown.height()))))
                .boundedTo(whole);
        area = QRect(QPoint(std::clamp(static_cast<int>(std::floor(shown.x())), 0, whole.width() - size.width()),
                            std::clamp(static_cast<int>(std::floor(shown.y())), 0, whole.height() - size.height())),
                     size);
    }
    // At rest the part is converted to the size it is drawn at, so that the frame copies it
    // (placement) instead of scaling it again; unzoomed, all of the recording as the export
    // converts it.
    if (drawnZoom_ <= 1) {
        return NeededPicture{FrameCompositor::screenRect(video).size(), area};
    }
    const auto drawnLength = [&](double length) { return even(static_cast<int>(std::lround(length))); };
    return NeededPicture{QSize(drawnLength(area.width() * sx), drawnLength(area.height() * sy)), area};
}

} // namespace tavren
