/*
 * Turns a cursor log into zoom keyframes. Clicks and pointer rests are each reduced to moments in
 * content time, merged in order and grouped into spans, which are clipped to the recording, ranked
 * and accepted while a time budget lasts. Event times are compared with the pauses in recording
 * time first and converted afterwards, so the two clocks must not be mixed. The functions keep no
 * state between calls.
 */
#include "rendering/AutoZoom.h"

#include "models/PauseTimeline.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// In recording time: with a pause from 10 to 15, a click at 9.8 is dropped because 10.1 is paused,
// while one at 9.6 stays.
constexpr double clickLeadIntoPause = 0.3;
constexpr double earliestMoment = 0.5;
constexpr double lastClickBeforeEnd = 1;
constexpr double lastRestBeforeEnd = 3;
constexpr double restRadius = 0.01;   // of the recorded width
constexpr double restSpacing = 0.1;   // of the recorded width
constexpr double shortestRest = 1;
constexpr double leadBeforeMoment = 0.6;
constexpr double tailAfterMoment = 1.5;
constexpr double joiningGap = 2.5;
constexpr double longestSpan = 8;
// Clipping leaves a moment at least 0.5 s before it and 1 s after it, which together just reach
// this bound. Raising it, or loosening the limits at either end, would start to drop spans at the
// edges.
constexpr double shortestSpan = 1.5;
constexpr double budgetShare = 0.6;
constexpr double generatedZoomLevel = 1.5;

// Half open: the moment of pausing is in the pause, the moment of resuming is not.
bool inPause(const std::vector<PausePeriod>& pauses, double t)
{
    return std::any_of(pauses.begin(), pauses.end(),
                       [t](const PausePeriod& pause) { return pause.pauseTime <= t && t < pause.resumeTime; });
}

bool insideArea(const CursorData& log, QPointF position)
{
    return 0 <= position.x() && position.x() <= log.recordedAreaWidth() && 0 <= position.y() &&
           position.y() <= log.recordedAreaHeight();
}

QPointF positionOf(const CursorEvent& event) { return {event.relativeX, event.relativeY}; }

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

struct Span {
    double start = 0;
    double end = 0;
    int count = 0;

    double length() const { return end - start; }
};

// Nearby moments share a span; a moment that would stretch its span too far is dropped
// instead of opening a new one right after it.
std::vector<Span> spansAround(const std::vector<double>& moments)
{
    std::vector<Span> spans;
    for (double m : moments) {
        if (!spans.empty() && (m - leadBeforeMoment) - spans.back().end < joiningGap) {
            Span& open = spans.back();
            if ((m + tailAfterMoment) - open.start <= longestSpan) {
                open.end = m + tailAfterMoment;
                ++open.count;
            }
            continue;
        }
        spans.push_back({m - leadBeforeMoment, m + tailAfterMoment, 1});
    }
    return spans;
}

} // namespace

std::vector<double> autoZoomClickTimes(const CursorData& log, const std::vector<PausePeriod>& pauses,
                                       double contentLength)
{
    const PauseTimeline timeline{pauses};
    std::vector<double> times;
    for (const CursorEvent& click : log.allClickEvents()) {
        const double t = click.timestamp;
        if (!insideArea(log, positionOf(click)) || inPause(pauses, t) || inPause(pauses, t + clickLeadIntoPause)) {
            continue;
        }
        const double contentTime = timeline.contentTime(t);
        if (earliestMoment <= contentTime && contentTime <= contentLength - lastClickBeforeEnd) {
            times.push_back(contentTime);
        }
    }
    return times;
}

std::vector<double> autoZoomActivityTimes(const CursorData& log, const std::vector<PausePeriod>& pauses,
                                          double contentLength)
{
    std::vector<const CursorEvent*> candidates;
    for (const CursorEvent& event : log.positionEvents()) {
        if (!inPause(pauses, event.timestamp)) {
            candidates.push_back(&event);
        }
    }
    if (candidates.empty()) {
        return {};
    }
    const PauseTimeline timeline{pauses};
    const double width = log.recordedAreaWidth();
    std::vector<double> moments;
    // The anchor is where the current rest began. Positions are compared with it and not with the
    // previous event, so a slow drift also ends the rest once it has gone beyond restRadius.
    QPointF anchor = positionOf(*candidates.front());
    double anchorTime = candidates.front()->timestamp;
    // The first logged position counts as a rest, so staying there is no new one.
    QPointF previousRest = anchor;
    // Whether the rest at the anchor, ended at recording time `end`, lasted long enough.
    auto restEndsAt = [&](double end) {
        // Measured in content time, so a pause in the middle of a rest adds nothing to its length.
        const double start = timeline.contentTime(anchorTime);
        if (timeline.contentTime(end) - start < shortestRest) {
            return false;
        }
        if (distance(anchor, previousRest) / width >= restSpacing && insideArea(log, anchor) &&
            earliestMoment <= start && start <= contentLength - lastRestBeforeEnd) {
            moments.push_back(start);
        }
        // True for any rest that was long enough, even one not recorded as a moment; it still
        // becomes the place from which the next rest must be distant.
        return true;
    };
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const CursorEvent& event = *candidates[i];
        if (distance(positionOf(event), anchor) / width <= restRadius) {
            continue;
        }
        if (restEndsAt(event.timestamp)) {
            previousRest = anchor;
        }
        anchor = positionOf(event);
        anchorTime = event.timestamp;
    }
    // No event ends the last rest, so it is closed at the end of the content, converted back
    // because the lambda expects recording time.
    restEndsAt(timeline.recordingTime(contentLength));
    return moments;
}

std::vector<ZoomKeyframe> generateAutoZoomKeyframes(const CursorData* log, const std::vector<PausePeriod>& pauses,
                                                    double contentLength, const UuidSource& newId)
{
    // The negated comparisons also reject NaN, and a positive width is what the divisions in
    // autoZoomActivityTimes rely on.
    if (log == nullptr || !(contentLength > 0) || !(log->recordedAreaWidth() > 0) ||
        !(log->recordedAreaHeight() > 0)) {
        return {};
    }
    std::vector<double> moments = autoZoomClickTimes(*log, pauses, contentLength);
    const std::vector<double> rests = autoZoomActivityTimes(*log, pauses, contentLength);
    moments.insert(moments.end(), rests.begin(), rests.end());
    std::stable_sort(moments.begin(), moments.end());

    std::vector<Span> spans;
    for (Span span : spansAround(moments)) {
        span.start = std::max(span.start, 0.0);
        span.end = std::min(span.end, contentLength);
        if (span.length() >= shortestSpan) {
            spans.push_back(span);
        }
    }
    // The busiest spans get the budget first.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.count != b.count ? a.count > b.count : a.start < b.start;
    });
    // A span that doesn't fit is skipped and later ones are still tried. With 20 s of content the
    // budget is 12: spans of 8, 4.5 and 2 in rank order give 8 accepted, 4.5 refused against the
    // remaining 4, and 2 accepted.
    double budget = budgetShare * contentLength;
    std::vector<Span> accepted;
    for (const Span& span : spans) {
        if (span.length() <= budget) {
            accepted.push_back(span);
            budget -= span.length();
        }
    }
    std::stable_sort(accepted.begin(), accepted.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

    std::vector<ZoomKeyframe> frames;
    for (const Span& span : accepted) {
        ZoomKeyframe frame;
        frame.id = newId();
        frame.startTime = span.start;
        frame.endTime = span.end;
        frame.zoomLevel = generatedZoomLevel;
        frame.isDisabled = false;
        frames.push_back(frame);
    }
    return frames;
}

} // namespace tavren
