#include "ui/recording/ElapsedTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tavren {

std::string formatElapsedTime(double seconds)
{
    // Beyond this many seconds the text would be a duration no recording reaches.
    constexpr double longest = 1e12;
    const std::int64_t s =
        std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(std::min(seconds, longest)) : 0;
    const long long minutes = (s % 3600) / 60;
    const long long secs = s % 60;
    char text[48];
    if (s < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, secs);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600), minutes, secs);
    }
    return text;
}

} // namespace tavren
