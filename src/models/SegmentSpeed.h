#pragma once
// Playback speed of one timeline slice. The multipliers are single-precision values:
// documents store them as numbers, and a stored number selects a speed only when it
// equals one of these multipliers after narrowing to single precision.

#include <array>
#include <optional>
#include <string>

namespace tavren {

enum class SegmentSpeed { x0_5, x0_75, x1, x1_2, x1_4, x1_6, x1_8, x2, x3, x4, x8, x16, x24 };

struct SegmentSpeedCase {
    SegmentSpeed speed;
    float multiplier;
};

// Every speed in picker order, slowest first.
inline constexpr std::array<SegmentSpeedCase, 13> segmentSpeedCases{{
    {SegmentSpeed::x0_5, 0.5F},  {SegmentSpeed::x0_75, 0.75F}, {SegmentSpeed::x1, 1.0F},
    {SegmentSpeed::x1_2, 1.2F},  {SegmentSpeed::x1_4, 1.4F},   {SegmentSpeed::x1_6, 1.6F},
    {SegmentSpeed::x1_8, 1.8F},  {SegmentSpeed::x2, 2.0F},     {SegmentSpeed::x3, 3.0F},
    {SegmentSpeed::x4, 4.0F},    {SegmentSpeed::x8, 8.0F},     {SegmentSpeed::x16, 16.0F},
    {SegmentSpeed::x24, 24.0F},
}};

float speedMultiplier(SegmentSpeed speed);
// The speed whose multiplier equals `multiplier` exactly; none for any other value.
std::optional<SegmentSpeed> segmentSpeedForMultiplier(float multiplier);
// The multiplier in its shortest decimal form followed by "x": "0.75x", "24x".
std::string speedLabel(SegmentSpeed speed);

} // namespace tavren
