// The number fields beside a drawn area: which typed texts count, how values show and
// what the arrow keys step to.
#include "ui/recording/NumberFieldRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;

// The whole text has to be used up by one number, so a space on either side or a trailing unit
// refuses it. Hexadecimal counts: -0x1p4 is -1 times 2 to the 4th, or -16. A number too large for
// a double, such as 1e999, is refused like a typed infinity.
TEST(NumberFieldRules, TypedTextIsOneFiniteNumberAndNothingElse)
{
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"200", 200},        {"2e2", 200},        {"-20", -20},        {"+5", 5},
        {"300.6", 300.6},    {".5", 0.5},         {"0x10", 16},        {"-0x1p4", -16},
        {"", std::nullopt},  {"abc", std::nullopt}, {" 200", std::nullopt}, {"200 ", std::nullopt},
        {"\t7", std::nullopt}, {"2,5", std::nullopt}, {"12px", std::nullopt}, {"--1", std::nullopt},
        {"+-1", std::nullopt}, {"-", std::nullopt},  {"inf", std::nullopt}, {"-infinity", std::nullopt},
        {"nan", std::nullopt}, {"1e999", std::nullopt}, {"0x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNumberText(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Values beyond the 64-bit integer range are held at its ends: 1e30 shows 2^63 - 1024, the largest
// double below 2^63. NaN shows 0, and -0.5 shows 0 without a minus sign.
TEST(NumberFieldRules, ValuesShowWholeTruncatedTowardsZero)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {300.6, "300"}, {120.7, "120"}, {-80.4, "-80"}, {-0.5, "0"}, {0, "0"},
        {1e30, "9223372036854774784"}, {-infinity, "-9223372036854775808"}, {std::nan(""), "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberDisplayText(c.value), c.text) << c.value;
    }
}

// Shift makes the step ten. From 5 that would give -5, so the result is held at 0; NaN stepped
// down gives 0 as well.
TEST(NumberFieldRules, ArrowsStepByOneOrTenAndDownStopsAtZero)
{
    struct Case {
        double current;
        bool up;
        bool shift;
        double expected;
    };
    const Case cases[] = {
        {300, true, false, 301}, {300, true, true, 310}, {5, false, true, 0}, {5, false, false, 4},
        {0.5, false, false, 0},  {std::nan(""), false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(steppedNumber(c.current, c.up, c.shift), c.expected)
            << c.current << (c.up ? " up" : " down") << (c.shift ? " with shift" : "");
    }
}
