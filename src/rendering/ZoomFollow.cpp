/*
 * Turns a logged pointer position into a normalized focus, and a focus with a level into a pan, a
 * magnified rectangle or a point on the drawn video. The pan and the rectangle share limitedFocus,
 * so they agree on how far the picture may move. All functions are stateless, and smoothing over
 * time is left to the caller.
 */
#include "rendering/ZoomFollow.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// The focus limited so that a picture magnified by the level stays inside the recording.
QPointF limitedFocus(double level, QPointF focus)
{
    // At level 2 half the recording is visible, so the focus stays within 0.25...0.75. The level
    // must be at least 1, or the clamp bounds would cross; both callers return early at 1 or
    // below.
    const double margin = 0.5 / level;
    return {std::clamp(focus.x(), margin, 1 - margin), std::clamp(focus.y(), margin, 1 - margin)};
}

// 0 for a NaN (0 / 0 on an area without size), so the point still lands on the video.
double fraction(double value, double extent)
{
    // A positive value over a zero extent is infinite and ends up as 1.
    const double share = value / extent;
    return std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
}

} // namespace

QPointF zoomFocus(const CursorData* log, double time, double stopTime)
{
    const QPointF centre(0.5, 0.5);
    if (log == nullptr || !(log->recordedAreaWidth() > 0) || !(log->recordedAreaHeight() > 0)) {
        return centre;
    }
    const std::optional<CursorData::State> state = log->cursorState(std::min(time, stopTime));
    if (!state) {
        return centre;
    }
    return {std::clamp(state->position.x() / log->recordedAreaWidth(), 0.0, 1.0),
            std::clamp(state->position.y() / log->recordedAreaHeight(), 0.0, 1.0)};
}

QPointF zoomPanTarget(double level, QPointF focus)
{
    if (!(level > 1)) {
        return {0, 0};
    }
    // At level 2 a focus x of 0.9 is limited to 0.75, which gives a pan of 0.5 picture widths.
    return (limitedFocus(level, focus) - QPointF(0.5, 0.5)) * level;
}

QRectF zoomedContentRect(const QRectF& rect, double level, QPointF focus)
{
    if (!(level > 1)) {
        return rect;
    }
    const QPointF centre = limitedFocus(level, focus);
    const double w = rect.width() * level;
    const double h = rect.height() * level;
    // The first part centres the enlarged rectangle on the old one, the last shifts it by the
    // focus. For x 0, width 100, level 2 and focus 0.75, x is -50 - 50 = -100, so the right edge
    // still meets 100.
    return {rect.x() + (rect.width() - w) / 2 - (centre.x() - 0.5) * w,
            rect.y() + (rect.height() - h) / 2 - (centre.y() - 0.5) * h, w, h};
}

QPointF recordedPointOnVideo(QPointF point, QSizeF recordedArea, const QRectF& videoRect, double level, QPointF focus)
{
    const QRectF content = zoomedContentRect(videoRect, level, focus);
    return {content.x() + fraction(point.x(), recordedArea.width()) * content.width(),
            content.y() + fraction(point.y(), recordedArea.height()) * content.height()};
}

} // namespace tavren
