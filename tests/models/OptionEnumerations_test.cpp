/*
 * Pins the texts, order and derived values of the option enumerations. expectTexts walks the cases
 * of one enumeration and checks both directions of the conversion, plain and through JSON, along
 * with near misses that must be refused. The remaining tests compare lookup results such as
 * symbols, proportions, retentions and colours with literal tables. A renamed text or a reordered
 * case therefore fails here.
 */
#include "models/AnimationStyles.h"
#include "models/BackgroundOptions.h"
#include "models/CameraOptions.h"
#include "models/CursorOptions.h"
#include "models/OutputAspectRatio.h"
#include "models/SidebarPanel.h"
#include "platform/StrictJson.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace tavren;

namespace {

// Gives a text that differs only in letter case, such as "mAGIC mOUSE" for "Magic Mouse". Digits,
// spaces and hyphens stay as they are, so a text needs at least one letter to come out different.
std::string withCaseFlipped(std::string_view text)
{
    std::string flipped(text);
    for (char& c : flipped) {
        // The casts to unsigned char are required: the <cctype> functions are undefined for
        // negative values other than EOF, which a plain char may hold.
        c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(static_cast<unsigned char>(c))
                                                                          : std::tolower(static_cast<unsigned char>(c)));
    }
    return flipped;
}

// The cases must come in this order with exactly these texts; each text reads back
// as its case, in JSON too, and only in its exact spelling.
template <typename E>
void expectTexts(const std::vector<std::string_view>& texts)
{
    const std::vector<E> cases = allCases<E>();
    // Must be an ASSERT, since the loop uses one index for both lists. It leaves only this
    // function, so the calls for other enumerations still run.
    ASSERT_EQ(cases.size(), texts.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string text(texts[i]);
        EXPECT_EQ(enumToText(cases[i]), text);
        EXPECT_EQ(enumFromText<E>(text), cases[i]) << text;
        EXPECT_EQ(json::toEnum<E>(Json(text), "option"), cases[i]) << text;
        EXPECT_EQ(enumFromText<E>(withCaseFlipped(text)), std::nullopt) << text;
        EXPECT_EQ(enumFromText<E>(text + " "), std::nullopt) << text;
        // The two readers refuse differently: enumFromText returns nullopt, while json::toEnum
        // throws FormatError.
        EXPECT_THROW(json::toEnum<E>(Json(withCaseFlipped(text)), "option"), FormatError) << text;
    }
}

TEST(OptionEnumerations, TextsInDeclarationOrderRoundTripExactly)
{
    // The texts are not numbered by position: there is no "cursor-6", so the sixth case reads
    // "cursor-7".
    expectTexts<CursorStyle>({"cursor-1", "cursor-2", "cursor-3", "cursor-4", "cursor-5", "cursor-7", "cursor-8"});
    // "None" and "Smooth" occur in more than one enumeration. The template argument alone decides
    // which case such a text stands for.
    expectTexts<ClickEffectStyle>({"Circle", "Ripple", "None"});
    expectTexts<ClickSound>({"None", "Magic Mouse", "MX Master"});
    expectTexts<ScreenAnimationStyle>({"Focused", "Smooth"});
    expectTexts<CursorAnimationStyle>({"Smooth", "Medium", "Rapid", "None"});
    expectTexts<CameraPosition>({"Top Left", "Top Right", "Bottom Left", "Bottom Right", "Custom"});
    expectTexts<CameraShape>({"Square", "Horizontal", "Vertical", "Original"});
    expectTexts<OutputAspectRatio>(
        {"Auto", "Wide 16:9", "Square 1:1", "Classic 4:3", "Vertical 9:16", "Tall 3:4", "Portrait 4:5"});
    expectTexts<SidebarPanel>(
        {"cursor", "camera", "background", "animation", "microphone", "keyboard", "zoom", "segment"});
    expectTexts<BackgroundType>({"Wallpaper", "Gradient", "Color", "Image"});
    expectTexts<GradientPreset>({"Sunset", "Ocean", "Forest", "Lavender", "Fire", "Midnight", "Peach", "Arctic"});
}

TEST(OptionEnumerations, TextsOfNoCaseGiveNone)
{
    EXPECT_EQ(enumFromText<CursorStyle>("cursor-6"), std::nullopt);
    EXPECT_EQ(enumFromText<ClickEffectStyle>("circle"), std::nullopt);
    EXPECT_EQ(enumFromText<ClickEffectStyle>(""), std::nullopt);
    EXPECT_EQ(enumFromText<OutputAspectRatio>("auto"), std::nullopt);
    EXPECT_THROW(json::toEnum<CursorStyle>(Json("cursor-6"), "cursorStyle"), FormatError);
    // A number must be refused with the same exception as an unknown text, and must not be taken
    // as the index of a case.
    EXPECT_THROW(json::toEnum<CursorStyle>(Json(1), "cursorStyle"), FormatError);
}

TEST(OptionEnumerations, SmoothingRetentions)
{
    // The values are compared exactly. Both enumerations have a smooth case with a different
    // value, 0.7 for the screen and 0.85 for the cursor, so mixing them up fails.
    EXPECT_EQ(zoomRetention(ScreenAnimationStyle::focused), 0.3);
    EXPECT_EQ(zoomRetention(ScreenAnimationStyle::smooth), 0.7);
    EXPECT_EQ(pointerRetention(CursorAnimationStyle::smooth), 0.85);
    EXPECT_EQ(pointerRetention(CursorAnimationStyle::medium), 0.5);
    EXPECT_EQ(pointerRetention(CursorAnimationStyle::rapid), 0.2);
    EXPECT_EQ(pointerRetention(CursorAnimationStyle::none), 0.0);
}

TEST(OptionEnumerations, SymbolsAndDescriptions)
{
    EXPECT_EQ(animationSymbol(ScreenAnimationStyle::focused), "scope");
    EXPECT_EQ(animationSymbol(ScreenAnimationStyle::smooth), "point.topleft.down.to.point.bottomright.curvepath");
    EXPECT_EQ(animationDescription(ScreenAnimationStyle::focused),
              "Animation follows cursor precisely. Great for tutorials and technical content.");
    EXPECT_EQ(animationDescription(ScreenAnimationStyle::smooth),
              "Animation is more fluid. Great for more creative content not focused on reading.");
    const std::pair<CursorAnimationStyle, std::string_view> pointerSymbols[] = {
        {CursorAnimationStyle::smooth, "cursorarrow.motionlines"},
        {CursorAnimationStyle::medium, "cursorarrow.motionlines.click"},
        {CursorAnimationStyle::rapid, "cursorarrow.click.2"},
        {CursorAnimationStyle::none, "cursorarrow"},
    };
    // animationSymbol accepts both kinds of style, and the type of the argument picks the table.
    for (const auto& [style, symbol] : pointerSymbols) {
        EXPECT_EQ(animationSymbol(style), symbol);
    }
}

TEST(OptionEnumerations, ClickSoundResources)
{
    // No sound means no resource name at all, not an empty one. The names come without the
    // extension, which is a separate constant.
    EXPECT_EQ(clickSoundResourceName(ClickSound::none), std::nullopt);
    EXPECT_EQ(clickSoundResourceName(ClickSound::magicMouse), "magic-mouse");
    EXPECT_EQ(clickSoundResourceName(ClickSound::mxMaster), "mx-master");
    EXPECT_EQ(clickSoundExtension, "mp3");
}

TEST(OptionEnumerations, CameraShapeProportions)
{
    // The sizes are proportions, not pixels. The original shape has the same 16 : 9 as the
    // horizontal one.
    const std::pair<CameraShape, QSizeF> cases[] = {
        {CameraShape::square, {1, 1}},
        {CameraShape::horizontal, {16, 9}},
        {CameraShape::vertical, {9, 16}},
        {CameraShape::original, {16, 9}},
    };
    for (const auto& [shape, size] : cases) {
        EXPECT_EQ(cameraShapeProportions(shape), size) << enumToText(shape);
    }
}

TEST(OptionEnumerations, OutputAspectRatioProportionsAndSymbols)
{
    struct Case {
        OutputAspectRatio ratio;
        QSizeF size;
        std::string_view symbol;
    };
    // A 16 : 10 size that matches none of the fixed ratios, so the automatic case can pass only by
    // returning the video's own size. It comes back as 2880 by 1800, not reduced, while the other
    // cases ignore it.
    const QSizeF video(2880, 1800);
    const Case cases[] = {
        {OutputAspectRatio::automatic, video, "aspectratio"},
        {OutputAspectRatio::wide16x9, {16, 9}, "rectangle.ratio.16.to.9"},
        {OutputAspectRatio::square1x1, {1, 1}, "square"},
        {OutputAspectRatio::classic4x3, {4, 3}, "rectangle.ratio.4.to.3"},
        {OutputAspectRatio::vertical9x16, {9, 16}, "rectangle.portrait.ratio.9.to.16"},
        {OutputAspectRatio::tall3x4, {3, 4}, "rectangle.portrait.ratio.3.to.4"},
        {OutputAspectRatio::portrait4x5, {4, 5}, "rectangle.portrait"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aspectRatioProportions(c.ratio, video), c.size) << enumToText(c.ratio);
        EXPECT_EQ(aspectRatioSymbol(c.ratio), c.symbol);
    }
    // Until the video's size is known the automatic ratio is 16 : 9.
    EXPECT_EQ(aspectRatioProportions(OutputAspectRatio::automatic, QSizeF(0, 1800)), QSizeF(16, 9));
    // QSizeF(-1, -1) is what a default-built QSizeF holds. The check before it has a usable
    // height, so a width of zero is enough for the fallback.
    EXPECT_EQ(aspectRatioProportions(OutputAspectRatio::automatic, QSizeF(-1, -1)), QSizeF(16, 9));
}

TEST(OptionEnumerations, GradientPresetColors)
{
    // The order of the colours counts, because the lists are compared element by element.
    // "#FF6B6B", for instance, comes first in sunset but second in peach.
    const std::pair<GradientPreset, std::vector<std::string>> cases[] = {
        {GradientPreset::sunset, {"#FF6B6B", "#FFD93D"}},   {GradientPreset::ocean, {"#0077B6", "#90E0EF"}},
        {GradientPreset::forest, {"#2D5016", "#7CB518"}},   {GradientPreset::lavender, {"#E6E6FA", "#BA55D3"}},
        {GradientPreset::fire, {"#FF4500", "#FFD700"}},     {GradientPreset::midnight, {"#191970", "#4169E1"}},
        {GradientPreset::peach, {"#FFCBA4", "#FF6B6B"}},    {GradientPreset::arctic, {"#E0FFFF", "#87CEEB"}},
    };
    for (const auto& [preset, colors] : cases) {
        EXPECT_EQ(gradientPresetColors(preset), colors) << enumToText(preset);
    }
}

} // namespace
