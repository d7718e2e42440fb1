#include "export/OutputFrameAssembly.h"

#include "export/ExportError.h"
#include "export/ExportPointerLayer.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/RoundedClip.h"
#include "rendering/CanvasFit.h"
#include "rendering/ZoomFollow.h"
#include "rendering/ZoomLevel.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr double referenceWidth = 1280.0;
// Failed frames are numbered on a 30 fps axis whatever the export's own rate.
constexpr double failureNumbersPerSecond = 30;

std::vector<ClickMark> clickMarks(const ExportProject& project, double recordingSeconds)
{
    std::vector<ClickMark> marks;
    if (!project.cursorData) {
        return marks;
    }
    for (const CursorData::ActiveClick& click : project.cursorData->activeClicks(
             recordingSeconds, project.pointerStopTime, project.edits->cursorSettings.clickEffectDuration)) {
        marks.push_back({QPointF(click.event.relativeX, click.event.relativeY), click.progress});
    }
    return marks;
}

bool pointerHidden(const ExportProject& project, double recordingSeconds, bool sliceHidesPointer)
{
    if (sliceHidesPointer) {
        return true;
    }
    if (!project.cursorData || !project.edits->cursorSettings.hideWhenNotMoving) {
        return false;
    }
    const double lookup = std::min(project.pointerStopTime, recordingSeconds);
    const double lastMove = project.cursorData->lastPositionTime(lookup).value_or(0.0);
    // Standing still is measured on the content axis: a pause is no idle time.
    const double idle =
        project.pauseTimeline.contentTime(recordingSeconds) - project.pauseTimeline.contentTime(lastMove);
    return project.edits->cursorSettings.hideDelay <= idle;
}

bool isPlaced(const ScreenPicture& screen)
{
    return screen.placed && screen.placed->size() == screen.image.size();
}

// A picture cut and scaled for the rectangle it is placed at is copied pixel for pixel; any
// other is scaled to where its part of the recording lies in `drawnRect`.
void drawScreen(QPainter& painter, const ScreenPicture& screen, const QRectF& drawnRect, QSizeF videoSize)
{
    if (isPlaced(screen)) {
        painter.drawImage(screen.placed->topLeft(), screen.image);
        return;
    }
    if (screen.area.isEmpty() || !(videoSize.width() > 0 && videoSize.height() > 0)) {
        painter.drawImage(drawnRect, screen.image);
        return;
    }
    const double sx = drawnRect.width() / videoSize.width();
    const double sy = drawnRect.height() / videoSize.height();
    const QRectF area(screen.area);
    painter.drawImage(QRectF(drawnRect.x() + area.x() * sx, drawnRect.y() + area.y() * sy, area.width() * sx,
                             area.height() * sy),
                      screen.image);
}

// The pixels that a placed screen picture covers within the clip: all of them are copied
// from the picture. Empty when the picture is drawn scaled.
QRect coveredByScreen(const std::optional<ScreenPicture>& screen, const BackdropRoundedClip* clip)
{
    if (!screen || !clip || !isPlaced(*screen)) {
        return {};
    }
    return screen->placed->intersected(clip->bounds());
}

} // namespace

OutputFrameValues frameValuesAt(const ExportProject& project, const ExportTimelineCalculator::SourceTime& source)
{
    OutputFrameValues values;
    values.sourceTime = source.mediaTime;
    values.recordingSeconds = source.recordingTime;
    values.displayTime = source.displayTime;
    values.pointerClock = source.displayTime;
    values.sliceHidesPointer = source.hideCursor;
    values.targetZoom = project.edits->zoomSettings.isEnabled
                            ? zoomLevelAtTime(project.edits->zoomKeyframes, project.slices, values.displayTime,
                                              project.edits->zoomSettings.animationDuration)
                            : 1.0;
    values.focus = zoomFocus(project.cursorData.get(), values.recordingSeconds,
                             project.pointerStopTime);
    values.zoomUsed = values.targetZoom;
    values.zoomFocus = values.focus;
    values.clickMarks = clickMarks(project, values.recordingSeconds);
    values.pointerHidden = pointerHidden(project, values.recordingSeconds, values.sliceHidesPointer);
    if (project.faceTrack) {
        values.facePoint = project.faceTrack->point(values.recordingSeconds);
    }
    return values;
}

std::optional<OutputFrameValues> outputFrameValues(const ExportProject& project, const ExportTimelineCalculator& timeline,
                                                   ZoomSmoother& zoomSmoother, std::int64_t index)
{
    const std::optional<ExportTimelineCalculator::SourceTime> source = timeline.sourceTime(index);
    if (!source) {
        return std::nullopt;
    }
    OutputFrameValues values = frameValuesAt(project, *source);
    values.index = index;
    const ZoomSmoother::Frame zoom =
        zoomSmoother.update(values.targetZoom, values.focus, values.displayTime,
                            zoomRetention(project.edits->animationSettings.screenAnimationStyle));
    values.zoomUsed = zoom.level;
    values.zoomFocus = zoom.focus;
    return values;
}

QImage composeFrame(FrameCompositor& compositor, const ExportProject& project, const OutputFrameValues& values)
{
    compositor.applyPendingReset();
    const auto failureNumber = static_cast<std::int64_t>(std::trunc(values.t() * failureNumbersPerSecond));
    QImage frame = compositor.frameCanvas();
    if (frame.isNull()) {
        throw ExportError::failedToCompositeFrame(failureNumber);
    }
    const QRectF videoRect =
        compositor.videoRect(canvasPadding(project.edits->backgroundSettings.padding, compositor.outputSize().width()));
    // A new base layer (the first frame's) is drawn while the decoder works towards the
    // screen picture; drawOutputFrame then finds it made.
    compositor.baseLayer(project.edits->backgroundSettings, videoRect);
    const std::optional<ScreenPicture> screen = compositor.videoPicture(
        values.sourceTime, videoRect, FrameCompositor::zoomedRect(videoRect, values.zoomUsed, values.zoomFocus));
    const std::optional<QImage> camera =
        project.edits->cameraSettings.isHidden ? std::nullopt : compositor.cameraFrame(values.sourceTime);
    drawOutputFrame(frame, compositor, project, values, screen, camera);
    return frame;
}

void drawOutputFrame(QImage& frame, FrameCompositor& compositor, const ExportProject& project,
                     const OutputFrameValues& values, const std::optional<ScreenPicture>& screen,
                     const std::optional<QImage>& camera)
{
    QPainter painter(&frame);
    drawOutputFrame(painter, compositor, project, values, screen, camera);
}

void drawOutputFrame(QPainter& painter, FrameCompositor& compositor, const ExportProject& project,
                     const OutputFrameValues& values, const std::optional<ScreenPicture>& screen,
                     const std::optional<QImage>& camera)
{
    const QSizeF outputSize = compositor.outputSize();
    const QRect frameRect(QPoint(0, 0), outputSize.toSize());
    const BackgroundSettings& background = project.edits->backgroundSettings;
    const double scale = outputSize.width() / referenceWidth;
    const QRectF videoRect = compositor.videoRect(canvasPadding(background.padding, outputSize.width()));
    const std::optional<QImage> base = compositor.baseLayer(background, videoRect);
    if (base) {
        // The base layer is opaque and covers the frame: copying beats blending. Where
        // the screen picture will be copied over it, copying it first is wasted.
        // Copied band by band around it rather than through a clip of that shape: Qt copies
        // an image clipped to anything but a rectangle span by span, handing the spans to
        // its thread pool and waiting for them, many times slower than a plain copy.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& band : QRegion(frameRect).subtracted(coveredByScreen(screen, compositor.videoClip()))) {
            painter.drawImage(band.topLeft(), *base, band);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // A reused canvas still holds an older frame.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(frameRect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    if (screen) {
        // The screen and the pointer share one rounded clip: the pointer never leaves the video.
        const auto drawInside = [&](QPainter& inside) {
            setHighQualityHints(inside);
            // Screen frames are opaque: copied, not blended.
            inside.setCompositionMode(QPainter::CompositionMode_Source);
            drawScreen(inside, *screen, FrameCompositor::zoomedRect(videoRect, values.zoomUsed, values.zoomFocus),
                       compositor.videoSize());
            inside.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (project.edits->cursorSettings.isVisible && !values.pointerHidden && project.cursorData) {
                drawPointerLayer(inside, compositor, project, values, videoRect);
            } else {
                // The next pointer shown starts where it really is instead of gliding there.
                compositor.cursorSmoother.reset();
            }
        };
        const BackdropRoundedClip* clip = base ? compositor.videoClip() : nullptr;
        if (clip) {
            painter.save();
            painter.setClipRect(clip->bounds());
            drawInside(painter);
            painter.restore();
            clip->restoreOutside(painter);
        } else {
            RoundedClipLayer layer(painter, videoRect, background.cornerRadius * scale);
            drawInside(layer.painter());
        }
    }

    if (camera && !project.edits->cameraSettings.isHidden) {
        compositor.cameraRenderer.draw(painter, *camera, project.edits->cameraSettings, background.shadow, outputSize,
                                       values.facePoint);
    }

    if (project.edits->keyboardSettings.showShortcuts && project.keyboardData) {
        const std::vector<KeyboardEvent> events = compositor.keyboardRenderer.activeEvents(
            project.keyboardData.get(), project.edits->keyboardSettings.showSingleKeys, values.t());
        if (!events.empty()) {
            KeyboardRenderer::drawLabel(painter, outputSize, events.back(), project.edits->keyboardSettings.labelScale);
        }
    }
}

} // namespace tavren
