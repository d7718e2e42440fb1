/*
 * Works out where the ruler's ticks stand and how times read as text. tickMarks() derives a wanted
 * gap from the content width, tickInterval() rounds it up to a readable step, and
 * rulerShowsTenths() looks at the resulting ticks to tell whether formatRulerTime() should print
 * tenths. playheadLabel() adds half a point's worth of time before formatting whole seconds.
 */
#include "ui/editor/timeline/TimeRuler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tavren {
namespace {

constexpr double labelSpacing = 80;
constexpr std::array<double, 10> steps{1, 2, 5, 10, 15, 30, 60, 120, 300, 600};

// Whole seconds of a time and their minutes, without overflowing on absurd inputs.
struct MinutesAndSeconds {
    long long minutes = 0;
    long long seconds = 0;
};
MinutesAndSeconds split(double t)
{
    // NaN and infinities count as zero. The clamp has to come before the cast, because converting
    // a double outside the range of long long is undefined.
    const double whole = std::isfinite(t) ? std::trunc(std::clamp(t, -9.0e15, 9.0e15)) : 0.0;
    const auto s = static_cast<long long>(whole);
    return {s / 60, s % 60};
}

} // namespace

double TimeRuler::tickInterval(double wanted) const
{
    if (duration > 0 && width / duration > 300 && 0.5 >= wanted) {
        return 0.5;
    }
    for (const double step : steps) {
        if (step >= wanted) {
            return step;
        }
    }
    // Past the table the step is a multiple of ten minutes: 700 becomes 1200.
    return std::ceil(wanted / 600) * 600;
}

std::vector<TimeMarker> TimeRuler::tickMarks() const
{
    if (!(duration > 0) || !(width > 0) || !std::isfinite(duration) || !std::isfinite(width)) {
        return {};
    }
    // 60 s over 800 points give n = 10 and a wanted gap of 6 s, which tickInterval() turns into 10
    // s.
    const auto n = static_cast<long long>(width / labelSpacing);
    const double divisor = n >= 3 ? static_cast<double>(n) : 2.0;
    const double step = tickInterval(duration / divisor);
    const auto [startX, endX] = visibleX.value_or(std::pair{0.0, width});
    const double first = std::floor(startX / width * duration / step);
    const double limit = std::min(endX / width * duration + step, duration);
    std::vector<TimeMarker> ticks;
    // With 60 s over 800 points, a 10 s step and x 400 to 600 visible, first is 3 and limit is 55,
    // so the ticks are 20, 30, 40 and 50. Multiplying the index by the step keeps rounding errors
    // from adding up.
    for (double i = std::max(first - 1, 0.0);; ++i) {
        const double t = i * step;
        if (t >= limit || t >= duration) {
            break;
        }
        ticks.push_back({t, true});
    }
    return ticks;
}

std::string formatRulerTime(bool showTenths, double seconds)
{
    const MinutesAndSeconds parts = split(seconds);
    char text[64];
    if (showTenths) {
        std::snprintf(text, sizeof text, "%lld:%04.1f", parts.minutes, seconds - 60.0 * static_cast<double>(parts.minutes));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", parts.minutes, parts.seconds);
    }
    return text;
}

std::string formatPlayheadTime(double seconds)
{
    const MinutesAndSeconds parts = split(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%02lld", parts.minutes, parts.seconds);
    return text;
}

std::string TimeRuler::playheadLabel(double time) const
{
    const double halfPoint = duration > 0 && width > 0 ? 0.5 * duration / width : 0.0;
    return formatPlayheadTime(std::isfinite(halfPoint) ? time + halfPoint : time);
}

bool rulerShowsTenths(const std::vector<TimeMarker>& ticks)
{
    return ticks.size() >= 2 && ticks[1].time - ticks[0].time < 1;
}

} // namespace tavren
