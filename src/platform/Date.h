#pragma once
// Wall-clock instants as the project files store them: seconds since
// 2001-01-01T00:00:00Z as a double, so a stored number reads back bit for bit.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

struct Date {
    double secondsSinceReferenceDate = 0;

    // Seconds from the Unix epoch to the reference date.
    static constexpr double referenceDateUnixSeconds = 978307200.0;

    static Date now();
    static Date fromUnixSeconds(double seconds) { return Date{seconds - referenceDateUnixSeconds}; }
    double unixSeconds() const { return secondsSinceReferenceDate + referenceDateUnixSeconds; }

    auto operator<=>(const Date&) const = default;
};

// "yyyy-MM-ddTHH:mm:ssZ" in UTC; the fraction of the second is dropped (rounded down).
std::string formatIso8601(Date date);

// Reads "yyyy-MM-ddTHH:mm:ss" followed by "Z" or a numeric offset ("+hh:mm", "+hhmm", "+hh").
// Anything else (a fraction, missing parts, out-of-range fields) gives nothing.
std::optional<Date> parseIso8601(std::string_view text);

} // namespace tavren
