/*
 * Derives the pointer's lean by sampling its x position at nine moments going back in content time
 * and averaging the speeds between them. Working in content time keeps a pause from counting as
 * slow movement.
 */
#include "rendering/CursorSway.h"

#include <algorithm>
#include <array>

namespace tavren {
namespace {

constexpr std::size_t intervals = 8;
constexpr double spacing = 0.025; // seconds of content time per interval
constexpr double degreesPerWidthPerSecond = 15;
constexpr double largestLean = 12;

} // namespace

double cursorSwayAngle(const CursorData& log, const PauseTimeline& pauses, double recordingTime, double stopTime)
{
    const double width = log.recordedAreaWidth();
    if (!(width > 0)) {
        return 0;
    }
    const double content = pauses.contentTime(recordingTime);
    std::array<double, intervals + 1> x{};
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double at = std::max(content - spacing * static_cast<double>(i), 0.0);
        const std::optional<CursorData::State> state = log.cursorState(std::min(pauses.recordingTime(at), stopTime));
        if (!state) {
            // One missing position cancels the lean altogether.
            return 0;
        }
        x[i] = state->position.x();
    }
    double weighted = 0;
    double weights = 0;
    for (std::size_t i = 0; i < intervals; ++i) {
        const auto weight = static_cast<double>(intervals - i);
        // x[0] is the newest sample, so rightward movement is positive. The weights run from 8 to
        // 1; a steady half width per second leans 7.5 degrees.
        weighted += weight * (x[i] - x[i + 1]) / spacing;
        weights += weight;
    }
    return std::clamp(weighted / weights / width * degreesPerWidthPerSecond, -largestLean, largestLean);
}

} // namespace tavren
