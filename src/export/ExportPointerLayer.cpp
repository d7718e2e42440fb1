/*
 * Works out the pointer's lean and bounce, looks up its logged state, smooths its position and
 * draws click marks and artwork through one mapping onto the video. The smoother belongs to the
 * compositor and is updated once per drawn frame, so the glide depends on frames coming in order.
 */
#include "export/ExportPointerLayer.h"

#include "rendering/ClickEffects.h"
#include "rendering/CursorStyleArtwork.h"
#include "rendering/CursorSway.h"
#include "rendering/ZoomFollow.h"

#include <algorithm>

namespace tavren {
namespace {

// Points of the recorded area per pointer size unit: the artwork's edge at size 1.
constexpr double artworkEdgeAtSize1 = 24;

} // namespace

PointerLean pointerLean(const ExportProject& project, double recordingSeconds)
{
    const CursorData& log = *project.cursorData;
    const CursorSettings& settings = project.edits->cursorSettings;
    const double stop = project.pointerStopTime;
    return {settings.cursorSway ? cursorSwayAngle(log, project.pauseTimeline, recordingSeconds, stop) : 0.0,
            settings.clickBounce ? clickBounceScale(log, recordingSeconds, stop) : 1.0};
}

void drawPointerLayer(QPainter& painter, FrameCompositor& compositor, const ExportProject& project,
                      const OutputFrameValues& values, const QRectF& videoRect)
{
    const CursorData& log = *project.cursorData;
    const CursorSettings& settings = project.edits->cursorSettings;
    const double stop = project.pointerStopTime;
    const PointerLean lean = pointerLean(project, values.t());

    // Later times are held at the stop: with a stop of 10, a frame at 12 seconds still looks up
    // 10. The default stop is infinite and changes nothing.
    const std::optional<CursorData::State> state = log.cursorState(std::min(stop, values.recordingSeconds));
    if (!state) {
        return;
    }
    // Smoothing works in recorded coordinates, before the zoom is applied, so zoom movement adds
    // no lag to the pointer.
    const QPointF smoothed = compositor.cursorSmoother.update(
        state->position, values.pointerClock, pointerRetention(project.edits->animationSettings.cursorAnimationStyle));

    const QSizeF area(log.recordedAreaWidth(), log.recordedAreaHeight());
    const auto onVideo = [&](QPointF point) {
        return recordedPointOnVideo(point, area, videoRect, values.zoomUsed, values.zoomFocus);
    };
    // Output pixels per recorded point, zoom included.
    const double k = videoRect.width() / area.width() * values.zoomUsed;

    painter.save();
    // Marks sit at their logged positions, not the smoothed one, and come first so the artwork
    // covers them.
    for (const ClickMark& mark : values.clickMarks) {
        compositor.cursorRenderer.drawClickEffect(painter, settings, onVideo(mark.position), mark.progress, k);
    }
    // A recorded area 960 wide on a rectangle 1920 wide at zoom 2 gives k = 4, so size 1 passes 96
    // pixels.
    compositor.cursorRenderer.drawCursor(painter, onVideo(smoothed), k * settings.size * artworkEdgeAtSize1,
                                         cursorImage(settings.cursorStyle, state->cursorType),
                                         lean.tilt + settings.rotation, lean.scale);
    painter.restore();
}

} // namespace tavren
