#pragma once
// The time ruler's ticks and the texts of the ruler and the playhead. The ruler labels the
// output-time axis at a step that keeps labels at least 80 points apart, and makes only
// the ticks near the visible part of a long, zoomed-in content.

#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct TimeMarker {
    double time = 0; // output seconds
    bool isMajor = true;
    bool operator==(const TimeMarker&) const = default;
};

struct TimeRuler {
    double duration = 0; // output seconds over the content
    double width = 0;    // content width, points
    // The visible part of the content (start x, end x); none is the whole width.
    std::optional<std::pair<double, double>> visibleX;

    // The step in seconds for ticks that want to be at least `wanted` apart.
    double tickInterval(double wanted) const;
    // Ascending; from one step before the visible start to one step past its end, never
    // at or past the output's end.
    std::vector<TimeMarker> tickMarks() const;
    // Where a time stands on the content.
    double x(double time) const { return duration > 0 ? time / duration * width : 0; }
    // The whole seconds of the point a playhead at `time` is drawn on: one within half a
    // point of a tick reads as that tick does, though a click on the tick lands a hair
    // before its time (8.996 s on the "0:09" tick reads "0:09").
    std::string playheadLabel(double time) const;
};

// "1:05", or with tenths "1:05.5" (when the ticks are half a second apart).
std::string formatRulerTime(bool showTenths, double seconds);
// Whole seconds: "2:05".
std::string formatPlayheadTime(double seconds);
// Tenths are shown when the first two ticks are less than a second apart.
bool rulerShowsTenths(const std::vector<TimeMarker>& ticks);

} // namespace tavren
