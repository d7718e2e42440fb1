#pragma once
// Frame-rate independent smoothing of a point towards a moving target. A retention r is
// the share of the remaining distance kept after 1/60 s: a step of dt seconds keeps
// r^(60 dt) of it, however the time is split between calls. Between two calls the target
// is taken to have moved in a straight line and is followed in sub-steps of at most
// 1/60 s, so a slow caller glides like a 60 Hz one.

#include <QPointF>

#include <optional>

namespace tavren {

struct PointSmoother {
    std::optional<QPointF> value; // none until the first update and after a reset
    QPointF lastTarget;
    double lastTime = 0; // seconds

    // The first update after a reset jumps to the target; later ones glide. Moving
    // backwards in time glides as well. A time that makes no finite step leaves the
    // smoother as it was.
    QPointF update(QPointF target, double time, double retention);
    void reset() { value.reset(); }
};

} // namespace tavren
