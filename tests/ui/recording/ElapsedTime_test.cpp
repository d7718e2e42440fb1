/*
 * Checks that formatElapsedTime drops fractions instead of rounding and adds an hours part from
 * 3600 seconds on: 3723 is one hour, two minutes and three seconds, so 1:02:03. Negative, NaN and
 * infinite input reads 0:00.
 */
#include "ui/recording/ElapsedTime.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;

TEST(ElapsedTime, MinutesBelowAnHourHoursFromThenOn)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},           {0.99, "0:00"},          {7.5, "0:07"},         {59.99, "0:59"},
        {60, "1:00"},          {754, "12:34"},          {3599.9, "59:59"},     {3600, "1:00:00"},
        {3723, "1:02:03"},     {86399, "23:59:59"},     {360000, "100:00:00"}, {-5, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatElapsedTime(c.seconds), c.text) << c.seconds;
    }
}
