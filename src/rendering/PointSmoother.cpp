/*
 * Glides the stored value towards the target in equal sub-steps, each closing the share alpha of
 * the remaining distance to a point on the target's straight path.
 */
#include "rendering/PointSmoother.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr double stepsPerSecond = 60;
constexpr double mostSubSteps = 240;

} // namespace

QPointF PointSmoother::update(QPointF target, double time, double retention)
{
    if (!value) {
        value = target;
        lastTarget = target;
        lastTime = time;
        return target;
    }
    const double dt = std::abs(time - lastTime);
    if (!std::isfinite(dt)) {
        return *value;
    }
    // The small allowance keeps a gap of exactly one frame from counting as two.
    const double steps = std::clamp(std::ceil(stepsPerSecond * dt - 0.000001), 1.0, mostSubSteps);
    // Sub-step length in sixtieths of a second: 0.05 s makes 3 steps of 1, while 10 s hits the cap
    // of 240 and makes steps of 2.5.
    const double exponent = std::max(stepsPerSecond * dt / steps, 0.0);
    const double alpha = 1 - std::pow(retention, exponent);
    QPointF v = *value;
    const QPointF from = lastTarget;
    const int n = static_cast<int>(steps);
    for (int k = 1; k <= n; ++k) {
        const QPointF intermediate = from + (target - from) * (static_cast<double>(k) / n);
        v += (intermediate - v) * alpha;
    }
    value = v;
    lastTarget = target;
    lastTime = time;
    return v;
}

} // namespace tavren
