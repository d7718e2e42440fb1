#include "ui/recording/NumberFieldRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavren {

std::optional<double> parseNumberText(const std::string& text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    // from_chars is the C locale's notation whatever the user's locale; it reads neither a
    // '+' nor a hexadecimal prefix, so both are taken here.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    double sign = 1;
    if (*begin == '+' || *begin == '-') {
        sign = *begin == '-' ? -1 : 1;
        ++begin;
    }
    auto format = std::chars_format::general;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        begin += 2;
        format = std::chars_format::hex;
    }
    if (begin == end || *begin == '+' || *begin == '-') {
        return std::nullopt;
    }
    double value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value, format);
    if (error != std::errc() || rest != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return sign * value;
}

std::string numberDisplayText(double value)
{
    if (std::isnan(value)) {
        return "0";
    }
    constexpr double lowest = static_cast<double>(std::numeric_limits<long long>::min());
    // The largest double below 2^63, so the conversion stays defined.
    constexpr double highest = 9223372036854774784.0;
    const double whole = std::clamp(std::trunc(value), lowest, highest);
    return std::to_string(static_cast<long long>(whole));
}

double steppedNumber(double current, bool up, bool shift)
{
    const double step = shift ? 10 : 1;
    if (up) {
        return current + step;
    }
    const double down = current - step;
    return std::isnan(down) ? 0 : std::max(0.0, down);
}

} // namespace tavren
