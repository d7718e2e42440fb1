/*
 * Derives a recording's timing from its metadata: the pauses in time order, the length left
 * without them and the frame rate, with fallbacks where the metadata is absent.
 */
#include "editor/LoadedProject.h"

#include <algorithm>

namespace tavren {

PauseTimeline LoadedProject::pauseTimeline() const
{
    if (!metadata) {
        return {};
    }
    std::vector<PausePeriod> pauses = metadata->pausePeriods;
    std::stable_sort(pauses.begin(), pauses.end(),
                     [](const PausePeriod& a, const PausePeriod& b) { return a.pauseTime < b.pauseTime; });
    return {pauses};
}

double LoadedProject::sourceDuration() const
{
    double paused = 0;
    if (metadata) {
        for (const PausePeriod& pause : metadata->pausePeriods) {
            paused += pause.duration();
        }
    }
    // 60 seconds with 12 paused give 48; pauses adding up to more than the duration give 0.
    return std::max(0.0, duration - paused);
}

double LoadedProject::frameRate() const
{
    return metadata && metadata->frameRate > 0 ? static_cast<double>(metadata->frameRate) : 60.0;
}

} // namespace tavren
