/*
 * Computes the zoom level at a kept time from the enabled frames, sorted by start. The frame
 * covering the time is found first, then widened to its whole chain; the level is blended along
 * the chain and finally ramped against 1.0 at the chain's outer ends. Both public overloads run
 * this same path and differ only in what converts kept time to output time.
 */
#include "rendering/ZoomLevel.h"

#include "rendering/TimeAxes.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr double chainGap = 0.001;

bool chained(const ZoomKeyframe& earlier, const ZoomKeyframe& later)
{
    // Overlapping frames have a negative gap and so count as chained too.
    return later.startTime - earlier.endTime < chainGap;
}

} // namespace

double zoomEase(double u)
{
    if (u < 0) {
        return 0;
    }
    if (u < 0.5) {
        return 4 * u * u * u;
    }
    if (u < 1) {
        const double rest = 2 - 2 * u;
        // Mirrors the first half: u = 0.25 gives 0.0625 and u = 0.75 gives 1 - 0.125 / 2 = 0.9375.
        return 1 - rest * rest * rest / 2;
    }
    return 1; // also for NaN
}

namespace {

// The enabled frames of a list in start order.
template <typename Frames>
std::vector<ZoomKeyframe> enabledFrames(const Frames& frames)
{
    std::vector<ZoomKeyframe> enabled;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(enabled),
                 [](const ZoomKeyframe& frame) { return !frame.isDisabled; });
    // The chain search compares list neighbours only, so it depends on this order.
    return sortByStartTime(std::move(enabled));
}

template <typename Clock>
double levelAmong(const std::vector<ZoomKeyframe>& enabled, const Clock& output, double keptTime,
                  double animationDuration)
{
    // Where frames overlap or touch, the one that starts earlier is current.
    const auto current = std::find_if(enabled.begin(), enabled.end(), [&](const ZoomKeyframe& frame) {
        return frame.startTime <= keptTime && keptTime <= frame.endTime;
    });
    if (current == enabled.end()) {
        return 1.0;
    }
    const std::size_t j = static_cast<std::size_t>(current - enabled.begin());
    std::size_t first = j;
    while (first > 0 && chained(enabled[first - 1], enabled[first])) {
        --first;
    }
    std::size_t last = j;
    while (last + 1 < enabled.size() && chained(enabled[last], enabled[last + 1])) {
        ++last;
    }

    const double d = animationDuration;
    auto ease = [&](double elapsed) { return d <= 0 ? 1.0 : zoomEase(elapsed / d); };
    const double now = output(keptTime);

    // A frame already passed blends in fully only if it lasted at least d of output time.
    double level = enabled[first].zoomLevel;
    // Each frame blends from the level reached so far. With d = 1 and levels 2 then 3, half a
    // second into the second frame gives 2 + 1 * 0.5 = 2.5.
    for (std::size_t k = first + 1; k <= j; ++k) {
        const double start = output(enabled[k].startTime);
        const double blend = ease(std::min(now, output(enabled[k].endTime)) - start);
        level += (enabled[k].zoomLevel - level) * blend;
    }
    // The nearer outer end decides the ramp, so it rises from 0 and falls back to 0. A chain
    // shorter than 2 * d never reaches its full level: with d = 1, a chain of 1 s peaks at a ramp
    // of 0.5.
    const double ramp = ease(std::min(output(enabled[last].endTime) - now, now - output(enabled[first].startTime)));
    return 1 + (level - 1) * ramp;
}

} // namespace

double zoomLevelAtTime(const SharedList<ZoomKeyframe>& frames, const std::vector<VideoSegment>& slices,
                       double keptTime, double animationDuration)
{
    const OutputClock clock(slices);
    return levelAmong(enabledFrames(frames), [&clock](double t) { return clock.outputTime(t); }, keptTime,
                      animationDuration);
}

// Here the caller supplies the timeline, so no OutputClock is built for each call.
double zoomLevelAtTime(const SharedList<ZoomKeyframe>& frames, const SliceTimeline& slices, double keptTime,
                       double animationDuration)
{
    return levelAmong(enabledFrames(frames), [&slices](double t) { return slices.outputTime(t); }, keptTime,
                      animationDuration);
}

} // namespace tavren
