/*
 * Converts between instants and ISO 8601 text by way of a count of days since 1970 plus the
 * seconds within the day. Both directions go through Unix seconds, which Date shifts to and from
 * its own 2001 epoch. The parser walks the text with one shared position that the small readers
 * advance, checks the ranges of the fields, and only then does the calendar arithmetic.
 */
#include "platform/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace tavren {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years here start in March, so January and February belong to the year before and a leap day
    // comes last. 2001-01-01 becomes year 2000, day 306, which gives 5 * 146097 + 306 - 719468 =
    // 11323 days.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first: -1 gives era -1 and yoe
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: doe 146096 gives 145999 / 365 = 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` decimal digits at `pos`.
bool digits(std::string_view text, std::size_t& pos, int count, int& out)
{
    if (pos + static_cast<std::size_t>(count) > text.size()) {
        return false;
    }
    out = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') {
            return false;
        }
        out = out * 10 + (c - '0');
    }
    // Moves on only after a full match; on failure pos stays where it was.
    pos += static_cast<std::size_t>(count);
    return true;
}

bool literal(std::string_view text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

Date Date::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromUnixSeconds(std::chrono::duration<double>(since).count());
}

std::string formatIso8601(Date date)
{
    const auto total = static_cast<std::int64_t>(std::floor(date.unixSeconds()));
    std::int64_t days = total / 86400;
    std::int64_t seconds = total % 86400;
    // The remainder of a negative total is negative or zero, so a day is borrowed: -1 becomes day
    // -1, second 86399, or 1969-12-31T23:59:59Z.
    if (seconds < 0) {
        seconds += 86400;
        days -= 1;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return buffer;
}

std::optional<Date> parseIso8601(std::string_view text)
{
    std::size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!digits(text, pos, 4, year) || !literal(text, pos, '-') || !digits(text, pos, 2, month)
        || !literal(text, pos, '-') || !digits(text, pos, 2, day) || !literal(text, pos, 'T')
        || !digits(text, pos, 2, hour) || !literal(text, pos, ':') || !digits(text, pos, 2, minute)
        || !literal(text, pos, ':') || !digits(text, pos, 2, second)) {
        return std::nullopt;
    }
    // The month is checked before daysInMonth uses it as an array index. A leap second, written as
    // 60, is refused.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month))
        || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    if (literal(text, pos, 'Z')) {
        // UTC
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int offsetHours = 0, offsetMinutes = 0;
        if (!digits(text, pos, 2, offsetHours)) {
            return std::nullopt;
        }
        if (pos < text.size()) {
            // The colon is optional, so the result is ignored, but once something follows the
            // hours two minute digits must come: "+02:" fails.
            literal(text, pos, ':');
            if (!digits(text, pos, 2, offsetMinutes)) {
                return std::nullopt;
            }
        }
        if (offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Local time minus its offset is UTC: 12:00:00+02:00 gives 10:00:00Z.
    const std::int64_t unix = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date::fromUnixSeconds(static_cast<double>(unix));
}

} // namespace tavren
