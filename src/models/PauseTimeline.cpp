/*
 * Converts between recording time and content time by walking the pauses in ascending order.
 * recordingRanges starts from recordingTime and then steps over each pause it meets; the other
 * methods stand alone.
 */
#include "models/PauseTimeline.h"

#include <algorithm>

namespace tavren {

std::vector<TimeRange> PauseTimeline::activeRanges(double t) const
{
    std::vector<TimeRange> result;
    double cursor = 0;
    for (const PausePeriod& pause : pauses) {
        const double end = std::min(t, pause.pauseTime);
        if (end > cursor) {
            result.push_back({cursor, end});
        }
        // The maximum keeps the cursor from moving back when a pause lies inside an earlier one.
        cursor = std::max(cursor, pause.resumeTime);
    }
    if (t > cursor) {
        result.push_back({cursor, t});
    }
    return result;
}

PauseTimeline::RecordingRanges PauseTimeline::recordingRanges(double contentStart, double contentEnd) const
{
    double pos = recordingTime(contentStart);
    RecordingRanges result;
    double remaining = contentEnd - contentStart;
    for (const PausePeriod& pause : pauses) {
        if (!(remaining > 0)) {
            break;
        }
        if (pause.resumeTime <= pos) {
            continue;
        }
        // With a pause from 10 to 15, content 5 to 12 gives {5, 10} and {15, 17}. Content 5 to 10
        // fills the gap exactly, so the end is 15.
        const double untilPause = pause.pauseTime - pos;
        if (remaining < untilPause) {
            // The span ends before this pause, so its end must not be carried past the pause.
            break;
        }
        if (untilPause > 0) {
            result.ranges.push_back({pos, pause.pauseTime});
            remaining -= untilPause;
        }
        pos = pause.resumeTime;
    }
    if (remaining > 0) {
        result.ranges.push_back({pos, pos + remaining});
        pos += remaining;
    }
    result.end = pos;
    return result;
}

double PauseTimeline::recordingTime(double contentTime) const
{
    double t = contentTime;
    for (const PausePeriod& pause : pauses) {
        // `t` already includes the earlier pauses, so it compares directly with pauseTime: content
        // 12 becomes 17.
        if (t < pause.pauseTime) {
            break;
        }
        t += pause.duration();
    }
    return t;
}

double PauseTimeline::contentTime(double recordingTime) const
{
    double t = recordingTime;
    for (const PausePeriod& pause : pauses) {
        // Compares with the untouched argument, since pauses are in recording time and `t`
        // shrinks. With the same pause, 17 gives 12, and 12 gives 10.
        if (pause.pauseTime < recordingTime) {
            t -= std::min(pause.resumeTime, recordingTime) - pause.pauseTime;
        }
    }
    return t;
}

} // namespace tavren
