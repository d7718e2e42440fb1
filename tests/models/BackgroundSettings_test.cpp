/*
 * Checks how BackgroundSettings passes through JSON and how the built-in wallpapers are looked up.
 * Reading is lenient about missing members, which take their defaults, and strict about present
 * ones, where one wrong value refuses the record. The round trips go through printed text, so they
 * cover the writer and the parser as well as the conversion. The wallpaper test ties the
 * identifiers, file names and lookup to a single numbering.
 */
#include "models/BackgroundSettings.h"
#include "models/BuiltInWallpaper.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

// Parses and converts in one step, so an exception seen by a caller can come from either stage.
BackgroundSettings readText(const char* document)
{
    return BackgroundSettings::fromJson(json::parse(document));
}

TEST(BackgroundSettings, EmptyObjectReadsAsTheDefaultBackground)
{
    const BackgroundSettings background = readText("{}");
    EXPECT_EQ(background.backgroundType, BackgroundType::wallpaper);
    EXPECT_EQ(background.selectedWallpaper, "macos-1");
    EXPECT_EQ(background.gradientPreset, GradientPreset::sunset);
    EXPECT_EQ(background.customGradientColors, (std::vector<std::string>{"#FF6B6B", "#4ECDC4"}));
    EXPECT_EQ(background.solidColor, "#1a1a2e");
    EXPECT_EQ(background.customImagePath, std::nullopt);
    EXPECT_EQ(background.blur, 0.0);
    EXPECT_EQ(background.padding, 0.0);
    EXPECT_EQ(background.cornerRadius, 0.0);
    EXPECT_EQ(background.shadow.intensity, 50.0);
    EXPECT_EQ(background.shadow.blur, 50.0);
    EXPECT_TRUE(background.shadow.isDirectional);
    EXPECT_EQ(background.shadow.distance, 25.0);
    EXPECT_EQ(background.shadow.angle, 135.0);
    // Ties the values listed above to a default-constructed object, so the defaults used in
    // reading and those of the type cannot drift apart.
    EXPECT_EQ(background, BackgroundSettings{});
}

TEST(BackgroundSettings, APartialShadowKeepsItsOtherDefaults)
{
    const BackgroundSettings background = readText(R"({"shadow": {"intensity": 0}})");
    ShadowSettings expected;
    // Zero differs from the default intensity of 50, so the check notices if the nested member is
    // ignored.
    expected.intensity = 0.0;
    EXPECT_EQ(background.shadow, expected);
}

TEST(BackgroundSettings, GradientColorListsOfAnyLength)
{
    for (const char* document : {R"({"customGradientColors": []})",
                                 R"({"customGradientColors": ["#FF0000", "not a colour", "#00f"]})"}) {
        const BackgroundSettings background = readText(document);
        EXPECT_EQ(BackgroundSettings::fromJson(json::parse(json::dumpPretty(background.toJson()))), background);
        // The entries are kept as written, even "not a colour": reading checks that they are
        // strings, not that they name a colour.
        EXPECT_EQ(background.toJson().at("customGradientColors"), json::parse(document).at("customGradientColors"));
    }
}

TEST(BackgroundSettings, AWrongValueFailsTheWholeRecord)
{
    // Each document breaks one rule: an enum name in the wrong case or with a trailing space, a
    // wrong JSON type, or a wrong element inside a list or the shadow.
    const char* const documents[] = {
        R"({"backgroundType": "color"})",
        R"({"backgroundType": "Color "})",
        R"({"gradientPreset": "ocean"})",
        R"({"customGradientColors": "#FF0000"})",
        R"({"customGradientColors": ["#FF0000", 255]})",
        R"({"customGradientColors": ["#FF0000", null]})",
        R"({"solidColor": 0})",
        R"({"customImagePath": false})",
        R"({"padding": "10"})",
        R"({"shadow": true})",
        R"({"shadow": {"isDirectional": "yes"}})",
        R"({"shadow": {"angle": "135"}})",
    };
    for (const char* document : documents) {
        EXPECT_THROW(readText(document), FormatError) << document;
    }
    // The exact spelling is accepted, which shows that the first two rows fail by case and space
    // and not by the member itself.
    EXPECT_EQ(readText(R"({"backgroundType": "Color"})").backgroundType, BackgroundType::color);
}

TEST(BackgroundSettings, EveryFieldRoundTrips)
{
    // Each value here differs from its default, so a field lost in writing or reading shows up as
    // a difference.
    const BackgroundSettings background{
        BackgroundType::image, "macos-12", GradientPreset::ocean, {"#0077B6", "#90E0EF", "#ffffff"}, "#ABCDEF",
        "/home/someone/Pictures/back.png", 40.0, 12.5, 18.0, ShadowSettings{80.0, 20.0, false, 60.0, 270.0}};
    const Json written = background.toJson();
    EXPECT_EQ(written.size(), 10U);
    EXPECT_EQ(written.at("shadow").size(), 5U);
    EXPECT_EQ(written.at("backgroundType"), "Image");
    EXPECT_EQ(written.at("gradientPreset"), "Ocean");
    EXPECT_EQ(BackgroundSettings::fromJson(json::parse(json::dumpPretty(written))), background);

    // An absent path is left out of the document instead of being written as null.
    EXPECT_FALSE(BackgroundSettings{}.toJson().contains("customImagePath"));
}

TEST(BackgroundSettings, EqualityComparesListsInOrderAndTheShadow)
{
    // The same two default colours in reverse order make a different background, since the order
    // matters in a gradient.
    BackgroundSettings swapped;
    swapped.customGradientColors = {"#4ECDC4", "#FF6B6B"};
    EXPECT_NE(swapped, BackgroundSettings{});
    BackgroundSettings noShadow;
    noShadow.shadow.intensity = 0.0;
    EXPECT_NE(noShadow, BackgroundSettings{});
    BackgroundSettings emptyPath;
    emptyPath.customImagePath = "";
    EXPECT_NE(emptyPath, BackgroundSettings{});
}

TEST(BuiltInWallpaper, SeventeenWallpapersFoundByExactId)
{
    const auto& all = BuiltInWallpaper::all();
    ASSERT_EQ(all.size(), 17U);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Identifiers count from 1 while the list counts from 0, so the last index, 16, belongs to
        // "macos-17".
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(all[i].id, "macos-" + n);
        EXPECT_EQ(all[i].fileName, "wallpaper-macos-" + n);
        EXPECT_EQ(all[i].thumbnailFileName, "wallpaper-macos-" + n + "-thumb");
        // Compares addresses: find() has to return the entry of the shared list, not a copy, so
        // all() must keep giving the same list.
        EXPECT_EQ(BuiltInWallpaper::find(all[i].id), &all[i]);
    }
    // The number just past the end, a capital letter and a leading zero each miss, because the
    // whole text must match.
    EXPECT_EQ(BuiltInWallpaper::find("macos-18"), nullptr);
    EXPECT_EQ(BuiltInWallpaper::find("Macos-1"), nullptr);
    EXPECT_EQ(BuiltInWallpaper::find("macos-01"), nullptr);
    EXPECT_EQ(BuiltInWallpaper::find(""), nullptr);
}

} // namespace
