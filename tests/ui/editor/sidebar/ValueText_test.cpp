/*
 * Checks how slider values turn into the short texts beside them, and the guarded conversion from
 * double to a whole number. Whole numbers are cut towards zero, not rounded, and a value that has
 * none, such as NaN or 1e300, shows a dash before its unit. The texts are built while each table
 * is filled; the loops only compare.
 */
#include "models/WholeNumber.h"
#include "ui/editor/sidebar/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavren {
namespace {

// shareText places a value within its range: 55 in 10 to 100 is 45 / 90, so 50%. It forgives a
// tiny rounding error, so 3.5 of 35 gives 10%, whereas percentText(0.29) stays at 28%. An empty
// range gives the dash.
TEST(SidebarValueText, Texts)
{
    struct Case {
        std::string shown;
        std::string expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {wholeText(12.7, "%"), "12%"},
        {wholeText(24, "px"), "24px"},
        {wholeText(135, "°"), "135°"},
        {wholeText(25, ""), "25"},
        {wholeText(-0.5, "%"), "0%"},
        {wholeText(nan, "%"), "–%"},
        {wholeText(infinity, "px"), "–px"},
        {wholeText(1e300, "%"), "–%"},
        {percentText(0.25), "25%"},
        {percentText(0.999), "99%"},
        {percentText(0.29), "28%"}, // 0.29 × 100 lies just below 29
        {percentText(1.0), "100%"},
        {shareText(10, 0, 35), "28%"},
        {shareText(35, 0, 35), "100%"},
        {shareText(0, 0, 35), "0%"},
        {shareText(55, 10, 100), "50%"},
        {shareText(3.5, 0, 35), "10%"}, // 3.5 / 35 × 100 lies a hair under 10
        {shareText(nan, 0, 35), "–%"},
        {shareText(5, 7, 7), "–%"},
        {oneDecimalText(1.0, "x"), "1.0x"},
        {oneDecimalText(2.0, "s"), "2.0s"},
        {oneDecimalText(0, "s"), "0.0s"},
        {oneDecimalText(nan, "x"), "–x"},
        {roundnessText(49.9), "49px"},
        {roundnessText(50), "Circle"},
        {roundnessText(70), "Circle"},
        {wholeText(cameraSizeToSlider(218.75), "%"), "10%"},
        {wholeText(cameraSizeToSlider(359.375), "%"), "55%"},
        {wholeText(cameraSizeToSlider(500), "%"), "100%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, c.expected);
    }
    // One percent is 3.125 in size: 10% lies at 218.75, so 40% is 218.75 + 30 × 3.125 = 312.5.
    EXPECT_DOUBLE_EQ(sliderToCameraSize(40), 312.5);
}

TEST(SidebarValueText, SliceVolume)
{
    struct Case {
        float volume;
        bool muted;
        std::string expected;
    };
    // Muted wins over the number, even at 0.8.
    const Case cases[] = {
        {0.8F, false, "80%"}, {1.0F, false, "100%"}, {0.0F, false, "0%"}, {0.8F, true, "Muted"},
        {std::numeric_limits<float>::quiet_NaN(), false, "–%"},
    };
    for (const Case& c : cases) {
        VideoSegment segment;
        segment.microphoneVolume = c.volume;
        segment.microphoneMuted = c.muted;
        EXPECT_EQ(sliceVolumeText(segment), c.expected) << c.volume;
    }
}

TEST(WholeNumber, GuardsEveryConversion)
{
    EXPECT_EQ(wholeNumber(2.999), 2);
    EXPECT_EQ(wholeNumber(-2.999), -2);
    // The lowest 64-bit value is exactly a double and converts; its positive counterpart is one
    // past the highest and must give nothing.
    EXPECT_EQ(wholeNumber(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(wholeNumber(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(wholeNumber(std::nan("")), std::nullopt);
    EXPECT_EQ(wholeNumber(-std::numeric_limits<double>::infinity()), std::nullopt);
}

} // namespace
} // namespace tavren
