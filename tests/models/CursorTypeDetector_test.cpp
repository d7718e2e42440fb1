/*
 * Tests how a cursor read from the platform is recognised as one of the standard shapes. A fake
 * theme hands the detector its system cursors and counts how often it is asked, and a fake cursor
 * counts how often its image is encoded, so cost is checked as well as the answer. Hot spot and
 * size are compared exactly and first; image bytes settle the cases where several shapes share
 * both. The table of system cursors is filled on the first recognition and then serves later ones,
 * also from several threads.
 */
#include "models/CursorTypeDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <map>
#include <thread>

using namespace tavren;

namespace {

constexpr std::string_view noImage{};

struct FakeCursor : PlatformCursor {
    // A null `image` stands for a cursor without a bitmap.
    FakeCursor(QPointF hot, QSizeF size, std::string_view image) : hot(hot), size(size)
    {
        // Tests the pointer, not the length: "" has a non-null pointer and becomes an empty image,
        // while noImage leaves the optional unset.
        if (image.data()) {
            this->image = std::string(image);
        }
    }

    QPointF hotSpot() const override { return hot; }
    QSizeF imageSize() const override { return size; }
    std::optional<std::string> imageData() const override
    {
        ++encodings;
        return image;
    }

    QPointF hot;
    QSizeF size;
    std::optional<std::string> image;
    mutable int encodings = 0;
};

// A cursor theme in which every standard cursor has its own hot spot unless a test says otherwise.
struct FakeTheme : SystemCursors {
    std::unique_ptr<PlatformCursor> cursorNamed(std::string_view name) const override
    {
        // Counted before the search, so a name the theme lacks counts too. Atomic because one test
        // recognises from four threads at once.
        ++lookups;
        const auto it = cursors.find(std::string(name));
        if (it == cursors.end()) {
            return nullptr;
        }
        // Hands out a copy, so encodings counted on it do not show in the entry kept in the map.
        return std::make_unique<FakeCursor>(it->second);
    }

    void put(CursorType type, QPointF hot, QSizeF size, std::string_view image)
    {
        cursors.insert_or_assign(std::string(systemCursor(type)), FakeCursor(hot, size, image));
    }

    std::map<std::string, FakeCursor> cursors;
    mutable std::atomic<int> lookups = 0;
};

std::shared_ptr<FakeTheme> distinctTheme()
{
    auto theme = std::make_shared<FakeTheme>();
    int i = 0;
    for (CursorType type : allCases<CursorType>()) {
        // unknown shares its system cursor name with arrow, so an entry for it would overwrite
        // arrow's. The position still advances past it.
        if (type != CursorType::unknown) {
            theme->put(type, {double(i), 1}, {32, 32}, "image " + std::string(enumToText(type)));
        }
        ++i;
    }
    return theme;
}

TEST(CursorTypeDetector, HotSpotAndSizeDecideWithoutEncodingTheImage)
{
    CursorTypeDetector detector(distinctTheme());
    for (CursorType type : allCases<CursorType>()) {
        if (type == CursorType::unknown) {
            continue;
        }
        // Rebuilds the theme's hot spot from the enum value, which must therefore equal the
        // position in allCases: crosshair is 2 and has its hot spot at (2, 1).
        FakeCursor current({double(static_cast<int>(type)), 1}, {32, 32}, "something else");
        EXPECT_EQ(detector.detect(current), type) << enumToText(type);
        EXPECT_EQ(current.encodings, 0);
    }
}

TEST(CursorTypeDetector, ComparisonsAreExact)
{
    CursorTypeDetector detector(distinctTheme());
    EXPECT_EQ(detector.detect(FakeCursor({2.000001, 1}, {32, 32}, noImage)), CursorType::unknown);
    EXPECT_EQ(detector.detect(FakeCursor({2, 1}, {32, 32.0001}, noImage)), CursorType::unknown);
    EXPECT_EQ(detector.detect(FakeCursor({2, 1}, {32, 32}, noImage)), CursorType::crosshair);
}

TEST(CursorTypeDetector, SharedGeometryIsToldApartByImageBytes)
{
    auto theme = distinctTheme();
    // The length is given because a view made from the bare literal would end at the zero byte.
    // Both images share their first five bytes, so only a comparison of all six tells left from
    // right.
    theme->put(CursorType::resizeLeft, {8, 8}, {24, 24}, std::string_view("left\0a", 6));
    theme->put(CursorType::resizeRight, {8, 8}, {24, 24}, std::string_view("left\0b", 6));
    theme->put(CursorType::dragLink, {4, 4}, {24, 24}, "same");
    theme->put(CursorType::dragCopy, {4, 4}, {24, 24}, "same");
    theme->put(CursorType::iBeam, {5, 5}, {16, 16}, noImage); // no bitmap: never matched by bytes
    theme->put(CursorType::iBeamVertical, {5, 5}, {16, 16}, "vertical");
    CursorTypeDetector detector(theme);
    struct Case {
        QPointF hot;
        QSizeF size;
        std::string_view image;
        CursorType expected;
    };
    const Case cases[] = {
        {{8, 8}, {24, 24}, std::string_view("left\0b", 6), CursorType::resizeRight},
        {{8, 8}, {24, 24}, std::string_view("left\0a", 6), CursorType::resizeLeft},
        {{8, 8}, {24, 24}, std::string_view("left\0", 5), CursorType::unknown},
        {{8, 8}, {24, 24}, noImage, CursorType::unknown}, // no image to compare
        {{4, 4}, {24, 24}, "same", CursorType::dragLink},      // byte-equal: the earlier case wins
        {{5, 5}, {16, 16}, "vertical", CursorType::iBeamVertical},
        {{5, 5}, {16, 16}, "", CursorType::unknown},
        {{90, 90}, {24, 24}, "same", CursorType::unknown}, // no candidate at all
    };
    for (const auto& c : cases) {
        FakeCursor current(c.hot, c.size, c.image);
        EXPECT_EQ(detector.detect(current), c.expected) << (c.image.data() ? c.image : "(none)");
    }
}

TEST(CursorTypeDetector, TableIsBuiltOnceInCaseOrderWithoutUnknown)
{
    auto theme = distinctTheme();
    theme->cursors.erase("pirate"); // a theme without the disappearing-item cursor
    CursorTypeDetector detector(theme);
    EXPECT_EQ(theme->lookups, 0); // nothing is read before the first recognition

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] { detector.detect(FakeCursor({0, 1}, {32, 32}, noImage)); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(detector.detect(FakeCursor({0, 1}, {32, 32}, noImage)), CursorType::arrow);
    // Five recognitions, four of them concurrent, cost one lookup per shape: 19 cases less
    // unknown, with the missing cursor's failed lookup included.
    EXPECT_EQ(theme->lookups, 18);

    const auto& table = detector.systemCursorTable();
    ASSERT_EQ(table.size(), 18u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].type, allCases<CursorType>()[i]);
    }
    // A cursor the theme lacks keeps its row with a null pointer, so the later rows stay at their
    // case positions.
    EXPECT_EQ(table[12].type, CursorType::disappearingItem);
    EXPECT_EQ(table[12].cursor, nullptr);
    EXPECT_EQ(detector.detect(FakeCursor({12, 1}, {32, 32}, "image disappearingItem")), CursorType::unknown);
    EXPECT_EQ(table[0].imageData, "image arrow");
}

TEST(CursorType, TextsAndSystemCursors)
{
    const auto cases = allCases<CursorType>();
    ASSERT_EQ(cases.size(), 19u);
    EXPECT_EQ(enumToText(cases[13]), "iBeamVertical");
    EXPECT_EQ(enumToText(cases[17]), "contextMenu");
    // Texts are matched with their case: "iBeam" exists, "IBeam" does not.
    EXPECT_EQ(enumFromText<CursorType>("IBeam"), std::nullopt);
    EXPECT_EQ(systemCursor(CursorType::unknown), systemCursor(CursorType::arrow));
    // Apart from unknown, every shape stands for a cursor of its own.
    std::set<std::string_view> names;
    for (CursorType type : cases) {
        names.insert(systemCursor(type));
    }
    // 19 cases give 18 names because unknown and arrow share one.
    EXPECT_EQ(names.size(), 18u);
}

} // namespace
