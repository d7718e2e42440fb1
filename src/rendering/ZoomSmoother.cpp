/*
 * Moves the zoom level and pan one step closer to their targets, for the export and for the
 * preview. Both take the pan target from zoomPanTarget at the target level. ZoomSmoother carries
 * its progress in two PointSmoothers, while previewZoomTick keeps none and returns the state to
 * pass in at the next tick.
 */
#include "rendering/ZoomSmoother.h"

#include "rendering/ZoomFollow.h"

#include <cmath>

namespace tavren {
namespace {

constexpr double levelSnap = 0.001;
constexpr double offsetSnap = 0.5;

double snapped(double value, double target, double tolerance)
{
    return std::abs(value - target) < tolerance ? target : value;
}

} // namespace

ZoomSmoother::Frame ZoomSmoother::update(double targetLevel, QPointF focus, double keptTime, double retention)
{
    // The pan follows the target level, not the gliding one, so both arrive together.
    const QPointF panTarget = zoomPanTarget(targetLevel, focus);
    const double smoothedLevel = level.update({targetLevel, 0}, keptTime, retention).x();
    const QPointF smoothedPan = pan.update(panTarget, keptTime, retention);
    const double drawnLevel = snapped(smoothedLevel, targetLevel, levelSnap);
    // Undoes zoomPanTarget's (focus - 0.5) * level for the drawn level: a pan of 0.5 at level 2
    // becomes focus 0.75.
    return {drawnLevel, smoothedPan / drawnLevel + QPointF(0.5, 0.5)};
}

void ZoomSmoother::reset()
{
    level.reset();
    pan.reset();
}

PreviewZoom previewZoomTick(const PreviewZoom& current, double targetLevel, QPointF focus, QSizeF viewSize,
                            double playbackRate, double retention)
{
    const QPointF pan = zoomPanTarget(targetLevel, focus);
    // The view moves against the pan, which brings the focus towards the centre.
    const QPointF targetOffset(-viewSize.width() * pan.x(), -viewSize.height() * pan.y());
    const double exponent = playbackRate > 0 ? playbackRate : 1;
    // Retention is the share of the distance left after one tick. At 0.9 and rate 2, 0.81 is left,
    // so alpha is 0.19, the same as two single ticks.
    const double alpha = 1 - std::pow(retention, exponent);
    PreviewZoom next;
    next.level = snapped(current.level + (targetLevel - current.level) * alpha, targetLevel, levelSnap);
    const QPointF offset = current.offset + (targetOffset - current.offset) * alpha;
    next.offset = {snapped(offset.x(), targetOffset.x(), offsetSnap), snapped(offset.y(), targetOffset.y(), offsetSnap)};
    return next;
}

} // namespace tavren
