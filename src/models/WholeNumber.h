#pragma once
// Whole numbers made from numbers that may come from a hand-edited document: cut toward
// zero, and none for NaN, infinities and values beyond the 64-bit range, whose conversion
// would be undefined.

#include <cmath>
#include <cstdint>
#include <optional>

namespace tavren {

inline std::optional<std::int64_t> wholeNumber(double value)
{
    // 2^63 is exact in double; every double in [-2^63, 2^63) converts. NaN fails both tests.
    constexpr double limit = 9223372036854775808.0;
    const double cut = std::trunc(value);
    if (!(cut >= -limit && cut < limit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(cut);
}

} // namespace tavren
