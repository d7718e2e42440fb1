/*
 * Converts between speeds, multipliers and labels through one shared table, so a new speed needs
 * an entry there.
 */
#include "models/SegmentSpeed.h"

#include <charconv>

namespace tavren {

float speedMultiplier(SegmentSpeed speed)
{
    for (const auto& entry : segmentSpeedCases) {
        if (entry.speed == speed) {
            return entry.multiplier;
        }
    }
    // Reached only by a value missing from the table, which then plays at normal speed.
    return 1.0F;
}

std::optional<SegmentSpeed> segmentSpeedForMultiplier(float multiplier)
{
    for (const auto& entry : segmentSpeedCases) {
        if (entry.multiplier == multiplier) {
            return entry.speed;
        }
    }
    return std::nullopt;
}

std::string speedLabel(SegmentSpeed speed)
{
    // Shortest form of the single-precision value, so 1.2 reads "1.2", not "1.2000000476837158".
    char digits[32];
    // to_chars adds no terminating zero, so result.ptr marks the end.
    const auto result = std::to_chars(digits, digits + sizeof digits, speedMultiplier(speed));
    return std::string(digits, result.ptr) + "x";
}

} // namespace tavren
