#include "ui/editor/sidebar/ColourPickerModel.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

std::string hex(const Color& colour)
{
    return colour.hexString().value_or("none");
}

TEST(ColourPickerModel, HsbConversions)
{
    struct Case {
        std::string text;
        Hsb hsb;
    };
    const Case cases[] = {
        {"#FF0000", {0, 1, 1}},          {"#00FF00", {1.0 / 3, 1, 1}}, {"#0000FF", {2.0 / 3, 1, 1}},
        {"#FFFFFF", {0, 0, 1}},          {"#000000", {0, 0, 0}},       {"#808080", {0, 0, 128 / 255.0}},
        {"#FF00FF", {5.0 / 6, 1, 1}},    {"#FFFF00", {1.0 / 6, 1, 1}},
    };
    for (const Case& c : cases) {
        const Hsb read = hsbOf(*parseHexColor(c.text));
        EXPECT_NEAR(read.hue, c.hsb.hue, 1e-9) << c.text;
        EXPECT_NEAR(read.saturation, c.hsb.saturation, 1e-9) << c.text;
        EXPECT_NEAR(read.brightness, c.hsb.brightness, 1e-9) << c.text;
        EXPECT_EQ(hex(colourOf(read)), c.text);
    }
    // Hue 1 is red again.
    EXPECT_EQ(hex(colourOf({1, 1, 1})), "#FF0000");
}

TEST(ColourPickerModel, SquareAndHueBarKeepInside)
{
    ColourPickerModel model;
    // Top-right corner: full saturation and brightness.
    EXPECT_EQ(hex(model.dragSquare(220, 0)), "#FF0000");
    EXPECT_EQ(model.hsb(), (Hsb{0, 1, 1}));
    // Beyond the bottom edge and left of the square.
    model.dragSquare(-30, 400);
    EXPECT_EQ(model.hsb().saturation, 0);
    EXPECT_EQ(model.hsb().brightness, 0);
    model.dragHue(-5);
    EXPECT_EQ(model.hsb().hue, 0);
    model.dragHue(500);
    EXPECT_EQ(model.hsb().hue, 1);
    model.dragHue(60);
    EXPECT_EQ(model.hsb().hue, 0.5);
}

TEST(ColourPickerModel, HueSurvivesGreyAndBlack)
{
    ColourPickerModel model;
    model.follow(*parseHexColor("#3366CC"));
    const double hue = model.hsb().hue;
    // Dragging to the left edge makes a grey, which is stored as text and read back.
    const Color grey = model.dragSquare(0, 50);
    model.follow(*parseHexColor(hex(grey)));
    EXPECT_EQ(model.hsb().hue, hue);
    const Color black = model.dragSquare(150, 220);
    model.follow(*parseHexColor(hex(black)));
    EXPECT_EQ(model.hsb().hue, hue);
    EXPECT_NEAR(model.hsb().saturation, 150 / 220.0, 1e-9);
    // Back into colour: the hue the user had.
    const Color again = model.dragSquare(220, 0);
    EXPECT_NEAR(hsbOf(again).hue, hue, 1e-9);

    // A grey set from outside keeps the hue too; the bar moves without changing the grey.
    model.follow(*parseHexColor("#808080"));
    EXPECT_EQ(model.hsb().hue, hue);
    EXPECT_EQ(hex(model.dragHue(30)), "#808080");
    EXPECT_EQ(model.hsb().hue, 0.25);

    // A colour with a hue of its own replaces it.
    model.follow(*parseHexColor("#00FF00"));
    EXPECT_NEAR(model.hsb().hue, 1.0 / 3, 1e-9);
}

TEST(ColourPickerModel, ComponentEntries)
{
    struct Case {
        std::string text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},      {"255", 255},         {"+07", 7},           {"-0", 0},           {"256", std::nullopt},
        {"-5", std::nullopt}, {"12a", std::nullopt}, {"", std::nullopt}, {" 5", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"+", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseComponent(c.text), c.value) << '"' << c.text << '"';
    }
    const Color colour = *parseHexColor("#102030");
    EXPECT_EQ(colourComponents(colour), (std::array<int, 3>{16, 32, 48}));
    EXPECT_EQ(hex(withComponent(colour, 1, 255)), "#10FF30");
    // Components are cut, not rounded: 0.999 × 255 is 254.7.
    EXPECT_EQ(colourComponents(Color{0.999, 0.5, 1.0}), (std::array<int, 3>{254, 127, 255}));
}

} // namespace
} // namespace tavren
