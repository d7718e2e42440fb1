/*
 * Checks the two ways a cursor is recognised, without a display: by its name, and failing that by
 * comparing its picture with the theme's. The fakes supply both sides, one the cursor now shown
 * and the other the theme's named images.
 */
#include "capture/CurrentCursorShape.h"
#include "platform/x11/ThemeCursors.h"

#include <gtest/gtest.h>

#include <map>

using namespace tavren;

namespace {

// The test assigns `cursor` between calls; an empty value stands for no cursor.
class FixedCursorSource final : public CursorShapeSource {
public:
    std::optional<CursorImage> currentCursor() override { return cursor; }
    std::optional<CursorImage> cursor;
};

class FixedSystemCursors final : public SystemCursors {
public:
    std::unique_ptr<PlatformCursor> cursorNamed(std::string_view name) const override
    {
        // A name the theme lacks gives null, not an empty picture.
        const auto found = images.find(std::string(name));
        return found == images.end() ? nullptr : std::make_unique<ImageCursor>(found->second);
    }
    std::map<std::string, CursorImage> images;
};

// Only the name, the horizontal hot spot and the one colour filling all four pixels vary, so those
// are all a match can depend on.
CursorImage picture(std::string name, int hotX, std::uint32_t pixel)
{
    return CursorImage{std::move(name), 2, 2, hotX, 0, {pixel, pixel, pixel, pixel}};
}

} // namespace

TEST(CurrentCursorShape, NamesOfThemesAndOfTheCursorFontMapToShapes)
{
    struct Case {
        const char* name;
        std::optional<CursorType> type;
    };
    // Theme names and the older cursor font names lead to the same shapes. Matching is by case, so
    // "Text" is not known, and a real cursor such as "watch" that has no shape here gives none.
    const Case cases[] = {
        {"default", CursorType::arrow},     {"left_ptr", CursorType::arrow},
        {"text", CursorType::iBeam},        {"xterm", CursorType::iBeam},
        {"pointer", CursorType::pointingHand}, {"hand2", CursorType::pointingHand},
        {"grab", CursorType::openHand},     {"grabbing", CursorType::closedHand},
        {"ew-resize", CursorType::resizeLeftRight}, {"sb_v_double_arrow", CursorType::resizeUpDown},
        {"w-resize", CursorType::resizeLeft}, {"s-resize", CursorType::resizeDown},
        {"not-allowed", CursorType::operationNotAllowed}, {"alias", CursorType::dragLink},
        {"copy", CursorType::dragCopy},     {"context-menu", CursorType::contextMenu},
        {"vertical-text", CursorType::iBeamVertical}, {"crosshair", CursorType::crosshair},
        {"pirate", CursorType::disappearingItem},
        {"watch", std::nullopt},            {"", std::nullopt},  {"Text", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CurrentCursorShape::typeForCursorName(c.name), c.type) << c.name;
    }
    // Every shape's own standard name is known.
    for (CursorType type : allCases<CursorType>()) {
        if (type != CursorType::unknown) {
            EXPECT_EQ(CurrentCursorShape::typeForCursorName(systemCursor(type)), type) << systemCursor(type);
        }
    }
}

TEST(CurrentCursorShape, AnUnnamedCursorIsKnownByItsPictureAndNoCursorIsUnknown)
{
    auto theme = std::make_shared<FixedSystemCursors>();
    // "text" alone has its hot spot at 1; "pointer" and "default" share 0 and differ only in
    // pixels, 8 against 9.
    theme->images = {{"text", picture("", 1, 7)}, {"pointer", picture("", 0, 8)}, {"default", picture("", 0, 9)}};
    FixedCursorSource source;
    CurrentCursorShape shape(source, std::make_shared<const CursorTypeDetector>(theme));
    struct Case {
        std::optional<CursorImage> cursor;
        CursorType type;
    };
    // Pixel 1 at hot spot 1 still counts as iBeam, though the theme's image has 7, because no
    // other image has that hot spot. Pixel 3 at hot spot 0 equals neither 8 nor 9, so it stays
    // unknown. "watch" maps to no shape, and its hot spot of 5 matches no picture either.
    const Case cases[] = {
        {std::nullopt, CursorType::unknown},
        {picture("xterm", 0, 1), CursorType::iBeam}, // the name wins over the picture
        {picture("", 1, 1), CursorType::iBeam},      // the only one with that hot spot
        {picture("", 0, 8), CursorType::pointingHand}, // two share the hot spot: the pixels tell
        {picture("", 0, 9), CursorType::arrow},
        {picture("", 0, 3), CursorType::unknown},
        {picture("watch", 5, 3), CursorType::unknown},
    };
    for (const Case& c : cases) {
        // The same `shape` serves all rows, so detect() has to ask the source afresh on each call.
        source.cursor = c.cursor;
        EXPECT_EQ(shape.detect(), c.type) << (c.cursor ? c.cursor->name : "none");
    }
}
