#pragma once
// A rational media time: `value` / `timescale` seconds. Recorders stamp samples with it,
// writers and readers take and give it, so that frame times such as index / frame rate
// stay exact instead of drifting through doubles.

#include <cmath>
#include <compare>
#include <cstdint>
#include <numeric>

namespace tavren {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 1; // always > 0

    static constexpr MediaTime zero() { return {0, 1}; }

    // Nearest time on `timescale` (600 by default, the usual movie timescale).
    static MediaTime fromSeconds(double seconds, std::int32_t timescale = 600)
    {
        return {static_cast<std::int64_t>(std::llround(seconds * timescale)), timescale};
    }

    constexpr double seconds() const { return static_cast<double>(value) / timescale; }

    // Exact comparison across timescales (128-bit cross products cannot overflow).
    friend constexpr std::strong_ordering operator<=>(MediaTime a, MediaTime b)
    {
        return static_cast<__int128>(a.value) * b.timescale <=> static_cast<__int128>(b.value) * a.timescale;
    }
    friend constexpr bool operator==(MediaTime a, MediaTime b) { return (a <=> b) == 0; }

    // Sums and differences on the finer of the two timescales when one divides the other, otherwise
    // on their least common multiple (kept within 32 bits, else on nanoseconds).
    friend MediaTime operator-(MediaTime a, MediaTime b)
    {
        const std::int32_t scale = commonScale(a, b);
        return {a.rescaled(scale) - b.rescaled(scale), scale};
    }
    friend MediaTime operator+(MediaTime a, MediaTime b)
    {
        const std::int32_t scale = commonScale(a, b);
        return {a.rescaled(scale) + b.rescaled(scale), scale};
    }

    // The value on another timescale, rounded to the nearest tick (halves away from zero).
    std::int64_t rescaled(std::int32_t scale) const
    {
        const __int128 scaled = static_cast<__int128>(value) * scale;
        const __int128 half = timescale / 2;
        return static_cast<std::int64_t>(scaled >= 0 ? (scaled + half) / timescale : (scaled - half) / timescale);
    }

private:
    static std::int32_t commonScale(MediaTime a, MediaTime b)
    {
        const std::int64_t common = std::lcm<std::int64_t>(a.timescale, b.timescale);
        return common <= INT32_MAX ? static_cast<std::int32_t>(common) : 1'000'000'000;
    }
};

} // namespace tavren
