/*
 * Converts between Unix seconds and ISO 8601 text in both directions, using tables of cases and
 * one round trip. Formatting gives UTC with whole seconds, and parsing yields an empty optional
 * for text it refuses.
 */
#include "platform/Date.h"

#include <gtest/gtest.h>

using namespace tavren;

TEST(Date, FormatsWholeSecondsInUtc)
{
    struct Case {
        double unix;
        const char* text;
    };
    // Fractions go down to the earlier second: 1709647629.999 stays at :09, and -1.5 becomes -2,
    // which is 23:59:58 rather than :59.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {978307200, "2001-01-01T00:00:00Z"},
        {1709647629.999, "2024-03-05T14:07:09Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {-1.5, "1969-12-31T23:59:58Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatIso8601(Date::fromUnixSeconds(c.unix)), c.text) << c.unix;
    }
}

TEST(Date, ParsesStrictInternetDateTimes)
{
    struct Case {
        const char* text;
        std::optional<double> unix;
    };
    // An offset is subtracted to reach UTC, so 15:07:09+01:00 is 14:07:09Z; the offset's colon may
    // be missing. February 29 passes in 2000 but not in 2023.
    const Case cases[] = {
        {"2024-03-05T14:07:09Z", 1709647629},
        {"2024-03-05T15:07:09+01:00", 1709647629},
        {"2024-03-05T13:07:09-0100", 1709647629},
        {"2000-02-29T00:00:00Z", 951782400},
        {"2024-03-05T14:07:09.5Z", std::nullopt},
        {"2024-03-05T14:07:09", std::nullopt},
        {"2024-03-05 14:07:09Z", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05T14:07:09Zjunk", std::nullopt},
        {"2024-3-5T14:07:09Z", std::nullopt},
        {"1709647629", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parseIso8601(c.text);
        ASSERT_EQ(parsed.has_value(), c.unix.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->unixSeconds(), *c.unix) << c.text;
        }
    }
}

TEST(Date, FormatThenParseRoundTripsWholeSeconds)
{
    const Date date = Date::fromUnixSeconds(1'800'000'123);
    EXPECT_EQ(parseIso8601(formatIso8601(date)), date);
}
