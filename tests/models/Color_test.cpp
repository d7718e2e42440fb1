/*
 * Checks the conversion between hexadecimal text and Color in both directions. Parsing ignores
 * surrounding space and hash signs, reads the leading digits as one number and takes its low 24
 * bits as red, green and blue. Writing clamps each channel and cuts it to a whole number, and NaN
 * gives no text.
 */
#include "models/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;

namespace {

TEST(Color, ParseHexColorAcceptedForms)
{
    struct Case {
        const char* text;
        int red, green, blue;
    };
    // Short text is not expanded digit by digit: "#123" is the number 0x000123, so red is 0. With
    // eight digits, the top two fall away: "#FFFF0000" leaves FF0000.
    const Case cases[] = {
        {"#1a1a2e", 0x1A, 0x1A, 0x2E},
        {"#1A1A2E", 0x1A, 0x1A, 0x2E},
        {"1a2b3c", 0x1A, 0x2B, 0x3C},
        {"  ##1A2B3C", 0x1A, 0x2B, 0x3C},
        {"\n\t#1A2B3C \r\n", 0x1A, 0x2B, 0x3C},
        {"1A#2B#3C", 0x1A, 0x2B, 0x3C},
        {"# 1A2B3C", 0x1A, 0x2B, 0x3C},
        {"#0x1A2B3C", 0x1A, 0x2B, 0x3C},
        {"0X1a2b3c", 0x1A, 0x2B, 0x3C},
        {"#FFFF0000", 255, 0, 0},
        {"#FF", 0, 0, 255},
        {"#F", 0, 0, 15},
        {"#123", 0, 0x01, 0x23},
        {"#1A2B3Cgarbage", 0x1A, 0x2B, 0x3C},
        {"#1A2B3C 00", 0x1A, 0x2B, 0x3C},
        // "0x" without a digit after it is no prefix: the 0 is the number.
        {"#0xZZ", 0, 0, 0},
        {"0x", 0, 0, 0},
        {"#0", 0, 0, 0},
        // More digits than 64 bits hold: the number saturates, never wraps.
        {"#123456789ABCDEF0123", 255, 255, 255},
        {"#FFFFFFFFFFFFFFFF", 255, 255, 255},
        {"#0000000000000000000000001A2B3C", 0x1A, 0x2B, 0x3C},
    };
    for (const auto& c : cases) {
        const auto color = parseHexColor(c.text);
        ASSERT_TRUE(color.has_value()) << c.text;
        EXPECT_EQ(*color, (Color{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0})) << c.text;
    }
}

TEST(Color, ParseHexColorRefusedForms)
{
    // These texts have no hexadecimal digit where the number should start, and a sign is not
    // accepted.
    for (const char* text : {"", "#", "   ", "##", "#G12345", "#-1A2B3C", "#+1A2B3C", "#x12", "red"}) {
        EXPECT_EQ(parseHexColor(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(Color, HexStringCutsTowardsZeroInUpperCase)
{
    struct Case {
        Color color;
        std::optional<std::string> text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Cutting, not rounding: 0.999 * 255 is 254.745 and gives FE, and 0.5 * 255 is 127.5 and gives
    // 7F. Alpha does not appear in the text.
    const Case cases[] = {
        {{1, 0, 0}, "#FF0000"},
        {{0.999, 0.5, 0}, "#FE7F00"},
        {{0x1A / 255.0, 0x2B / 255.0, 0x3C / 255.0}, "#1A2B3C"},
        {{1, 1, 1, 0.2}, "#FFFFFF"},
        {{1.5, -0.2, INFINITY}, "#FF00FF"},
        {{nan, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.hexString(), c.text);
    }
}

TEST(Color, WrittenTextsReadBackAsTheSameColour)
{
    // Because writing cuts, a channel that came back slightly below its whole number would lose
    // one step; these texts guard against that.
    for (const char* text : {"#000000", "#FFFFFF", "#1A1A2E", "#0077B6", "#7F7F7F"}) {
        const auto color = parseHexColor(text);
        ASSERT_TRUE(color);
        EXPECT_EQ(color->hexString(), text);
    }
}

} // namespace
