/*
 * Tests how the editor's settings records are read from JSON and written back. Small helpers read
 * any record through its own field list and send it through text and back, so the same checks
 * serve all five types. Absent and null fields keep their defaults, a value of the wrong type or
 * an unknown option text throws FormatError, and numbers and colour texts are taken as they are,
 * without range checks.
 */
#include "models/EditorSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tavren;

namespace {

// Works for any type with a static fields() list, which drives the reading. The second argument is
// just the name given to the reader for the value.
template <typename Record>
Record fromJson(const Json& value)
{
    return readRecord(value, "record", Record::fields());
}

template <typename Record>
Record readText(const char* document)
{
    return fromJson<Record>(json::parse(document));
}

// Written out as a document and read back.
template <typename Record>
Record roundTrip(const Record& record)
{
    // Goes through the printed text and not only the JSON value, so a number or string that
    // changes in printing or parsing is caught too.
    return fromJson<Record>(json::parse(json::dumpPretty(fields::toJson(record))));
}

TEST(EditorSettings, EmptyObjectsReadAsTheDefaults)
{
    const auto cursor = readText<CursorSettings>("{}");
    EXPECT_EQ(cursor.size, 1.0);
    EXPECT_EQ(cursor.rotation, 0.0);
    EXPECT_EQ(cursor.cursorStyle, CursorStyle::cursor1);
    EXPECT_TRUE(cursor.isVisible);
    EXPECT_EQ(cursor.clickEffect, ClickEffectStyle::circle);
    EXPECT_FALSE(cursor.hideWhenNotMoving);
    EXPECT_EQ(cursor.hideDelay, 2.0);
    EXPECT_EQ(cursor.stopBeforeEnd, 0.0);
    EXPECT_EQ(cursor.clickSound, ClickSound::none);
    EXPECT_EQ(cursor.clickSoundVolume, 0.25);
    EXPECT_EQ(cursor.clickEffectColor, "#FFFF00");
    EXPECT_EQ(cursor.clickEffectSize, 1.0);
    EXPECT_EQ(cursor.clickEffectOpacity, 1.0);
    EXPECT_EQ(cursor.clickEffectDuration, 0.4);
    EXPECT_FALSE(cursor.cursorSway);
    EXPECT_FALSE(cursor.clickBounce);
    // The literals above fix what the defaults are; this adds that reading {} gives the same
    // record as constructing one.
    EXPECT_EQ(cursor, CursorSettings{});

    const auto camera = readText<CameraSettings>("{}");
    EXPECT_EQ(camera.position, CameraPosition::bottomRight);
    EXPECT_EQ(camera.size, 300.0);
    EXPECT_EQ(camera.roundness, 35.0);
    EXPECT_EQ(camera.shape, CameraShape::original);
    EXPECT_FALSE(camera.mirrorHorizontally);
    EXPECT_FALSE(camera.isHidden);
    // The custom position has no default: absent is a state of its own, distinct from any
    // coordinate.
    EXPECT_EQ(camera.customPositionX, std::nullopt);
    EXPECT_EQ(camera.customPositionY, std::nullopt);
    EXPECT_EQ(camera.cropZoom, 1.0);
    EXPECT_EQ(camera.cropFocusX, 0.5);
    EXPECT_EQ(camera.cropFocusY, 0.5);
    EXPECT_FALSE(camera.followsFace);
    EXPECT_EQ(camera, CameraSettings{});

    const auto animation = readText<AnimationSettings>("{}");
    EXPECT_EQ(animation.screenAnimationStyle, ScreenAnimationStyle::focused);
    EXPECT_EQ(animation.cursorAnimationStyle, CursorAnimationStyle::smooth);

    const auto zoom = readText<ZoomSettings>("{}");
    EXPECT_EQ(zoom.zoomLevel, 2.0);
    EXPECT_EQ(zoom.animationDuration, 0.3);
    EXPECT_TRUE(zoom.isEnabled);

    // Covers null and absent in one record: the first field is null, the other two are left out.
    const auto keyboard = readText<KeyboardSettings>(R"({"showShortcuts": null})");
    EXPECT_FALSE(keyboard.showShortcuts);
    EXPECT_FALSE(keyboard.showSingleKeys);
    EXPECT_EQ(keyboard.labelScale, 1.0);
}

TEST(EditorSettings, NullKeepsTheDefaultAndWholeNumbersAreFloats)
{
    EXPECT_EQ(readText<CursorSettings>(R"({"size": null})").size, 1.0);
    EXPECT_EQ(readText<CursorSettings>(R"({"size": 2})").size, 2.0);
    EXPECT_EQ(readText<CameraSettings>(R"({"customPositionX": null})").customPositionX, std::nullopt);
}

TEST(EditorSettings, AWrongValueFailsTheWholeRecord)
{
    struct Case {
        const char* record;
        // Hides the record type, so readers of five different types fit in one table. Their
        // results are thrown away, since only the exception counts.
        std::function<void(const Json&)> read;
        const char* document;
    };
    const auto cursor = [](const Json& v) { fromJson<CursorSettings>(v); };
    const auto camera = [](const Json& v) { fromJson<CameraSettings>(v); };
    const auto animation = [](const Json& v) { fromJson<AnimationSettings>(v); };
    const auto zoom = [](const Json& v) { fromJson<ZoomSettings>(v); };
    const auto keyboard = [](const Json& v) { fromJson<KeyboardSettings>(v); };
    // Mostly near misses: 0 and 1 are no booleans, "2" is no number, and "circle" fails because
    // the text is "Circle". In the first case size is valid, yet the record fails as a whole. The
    // last document is a string that merely contains braces.
    const Case cases[] = {
        {"cursor", cursor, R"({"size": 2, "isVisible": 1})"},
        {"cursor", cursor, R"({"clickEffect": "circle"})"},
        {"cursor", cursor, R"({"cursorStyle": "cursor-6"})"},
        {"cursor", cursor, R"({"clickEffectColor": 16776960})"},
        {"cursor", cursor, R"({"hideDelay": "2"})"},
        {"cursor", cursor, R"([])"},
        {"camera", camera, R"({"customPositionY": "0.5"})"},
        {"camera", camera, R"({"position": "bottom right"})"},
        {"camera", camera, R"({"followsFace": "true"})"},
        {"animation", animation, R"({"screenAnimationStyle": "focused"})"},
        {"animation", animation, R"({"cursorAnimationStyle": 0})"},
        {"zoom", zoom, R"({"isEnabled": 0})"},
        {"zoom", zoom, R"({"zoomLevel": [2]})"},
        {"keyboard", keyboard, R"({"labelScale": true})"},
        {"keyboard", keyboard, R"("{}")"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.read(json::parse(c.document)), FormatError) << c.record << ' ' << c.document;
    }
}

TEST(EditorSettings, ValuesAreNeitherCheckedNorClamped)
{
    // A negative delay and a colour that is no hex code are both kept, and an unknown key is
    // passed over. Code that uses these values cannot rely on their range.
    const auto cursor = readText<CursorSettings>(R"({"hideDelay": -3, "clickEffectColor": "teal", "unknown": 1})");
    EXPECT_EQ(cursor.hideDelay, -3.0);
    EXPECT_EQ(cursor.clickEffectColor, "teal");
    const auto camera = readText<CameraSettings>(R"({"cropZoom": 0.5, "followsFace": true})");
    EXPECT_EQ(camera.cropZoom, 0.5);
    EXPECT_EQ(roundTrip(camera), camera);
}

TEST(EditorSettings, CustomCameraPositionIsWrittenOnlyWhenPresent)
{
    CameraSettings camera;
    // An unset optional leaves its key out altogether; it is not written as null.
    Json written = fields::toJson(camera);
    EXPECT_FALSE(written.contains("customPositionX"));
    EXPECT_FALSE(written.contains("customPositionY"));

    camera = readText<CameraSettings>(R"({"customPositionX": 0.25})");
    EXPECT_EQ(camera.customPositionX, 0.25);
    EXPECT_EQ(camera.customPositionY, std::nullopt);
    written = fields::toJson(camera);
    EXPECT_EQ(written.at("customPositionX"), 0.25);
    EXPECT_FALSE(written.contains("customPositionY"));

    // Zero is a real position. Whether the key is written depends on the optional being set, not
    // on its value.
    camera.customPositionY = 0.0;
    written = fields::toJson(camera);
    EXPECT_EQ(written.at("customPositionY"), 0.0);
}

TEST(EditorSettings, EqualityIsExactPerField)
{
    CursorSettings upper;
    CursorSettings lower;
    // The same colour in lower case: the texts are compared, not the colours they name.
    lower.clickEffectColor = "#ffff00";
    EXPECT_NE(upper, lower);

    CameraSettings a;
    CameraSettings b;
    b.customPositionX = 0.0;
    EXPECT_NE(a, b);
    a.customPositionX = 0.0;
    EXPECT_EQ(a, b);

    ZoomSettings notANumber;
    notANumber.zoomLevel = std::nan("");
    // NaN differs from itself, so a record holding one never equals even its own copy. Code that
    // detects changes by comparing would see a change each time.
    EXPECT_NE(notANumber, notANumber);
}

TEST(EditorSettings, NonFiniteValuesCannotBeWritten)
{
    KeyboardSettings keyboard;
    keyboard.labelScale = INFINITY;
    // nlohmann's own dump prints infinity as null, which would read back as the default scale of
    // 1.0. Throwing keeps the value from being lost silently.
    EXPECT_THROW(json::dumpPretty(fields::toJson(keyboard)), FormatError);
}

TEST(EditorSettings, EveryFieldRoundTrips)
{
    // Every field away from its default, so a field missing from reading or writing shows.
    const CursorSettings cursor{3.5, 12.0, CursorStyle::cursor7, false, ClickEffectStyle::ripple, true, 0.75, 1.5,
                                ClickSound::mxMaster, 0.6, "#00ff00", 1.75, 0.3, 0.9, true, true};
    const CameraSettings camera{CameraPosition::custom, 420.0, 12.5, CameraShape::vertical, true, true,
                                0.2, 0.8, 2.5, 0.1, 0.9, true};
    const AnimationSettings animation{ScreenAnimationStyle::smooth, CursorAnimationStyle::none};
    const ZoomSettings zoom{3.25, 0.8, false};
    const KeyboardSettings keyboard{true, true, 1.5};

    EXPECT_EQ(fields::toJson(cursor).size(), 16U);
    // Twelve only because both custom coordinates are set above; unset, they would leave their
    // keys out.
    EXPECT_EQ(fields::toJson(camera).size(), 12U);
    EXPECT_EQ(fields::toJson(animation).size(), 2U);
    EXPECT_EQ(fields::toJson(zoom).size(), 3U);
    EXPECT_EQ(fields::toJson(keyboard).size(), 3U);

    EXPECT_EQ(roundTrip(cursor), cursor);
    EXPECT_EQ(roundTrip(camera), camera);
    EXPECT_EQ(roundTrip(animation), animation);
    EXPECT_EQ(roundTrip(zoom), zoom);
    EXPECT_EQ(roundTrip(keyboard), keyboard);

    // The round trips would also pass with an equality that compares nothing. These lines show
    // that it does tell a changed record from a default one.
    EXPECT_NE(cursor, CursorSettings{});
    EXPECT_NE(camera, CameraSettings{});
}

TEST(EditorSettings, OptionsAreWrittenAsTheirTexts)
{
    const Json written = fields::toJson(CursorSettings{});
    // These texts are what stored documents contain, and they differ from the enumerator names in
    // hyphens, capitals and spaces. Changing one would make documents that hold the old text fail
    // to read.
    EXPECT_EQ(written.at("cursorStyle"), "cursor-1");
    EXPECT_EQ(written.at("clickEffect"), "Circle");
    EXPECT_EQ(written.at("clickSound"), "None");
    EXPECT_EQ(fields::toJson(CameraSettings{}).at("position"), "Bottom Right");
}

} // namespace
