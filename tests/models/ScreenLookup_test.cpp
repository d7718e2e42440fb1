/*
 * Checks which screen a rectangle belongs to and how screens and display numbers map to each
 * other. Frames count y upwards from the bottom-left, rectangles count it downwards from the
 * top-left, so a lookup has to flip y: bottom = primaryHeight - y - height. The largest overlap
 * wins, a tie goes to the earlier screen, and merely touching an edge is enough to find a screen.
 */
#include "models/ScreenLookup.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

// Bottom-left frames: the primary screen, one to its right and one above it.
const std::vector<Rect> frames{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {0, 1080, 1280, 800}};
constexpr double primaryHeight = 1080;

} // namespace

TEST(ScreenLookup, IndexOfLargestOverlap)
{
    struct Case {
        const char* name;
        Rect rect; // top-left
        std::optional<std::size_t> expected;
    };
    // For {100, -150, 200, 200} the flipped bottom is 1080 + 150 - 200 = 1030, so 50 units lie on
    // the primary and 150 on the upper screen, index 2. At x = 1720 a width of 400 puts 200 on
    // either side of 1920, and the tie gives index 0.
    const Case cases[] = {
        {"inside the primary", {100, 100, 400, 300}, 0},
        {"more on the right screen", {1800, 100, 400, 300}, 1},
        {"equal halves keep the earlier screen", {1720, 100, 400, 300}, 0},
        {"touching the right screen's outer edge", {3840, 100, 50, 50}, 1},
        {"touching the primary's left edge", {-50, 100, 50, 50}, 0},
        {"a line on the shared edge", {1920, 100, 0, 300}, 0},
        {"above the primary, negative y", {100, -500, 200, 200}, 2},
        {"mostly on the upper screen", {100, -150, 200, 200}, 2},
        {"outside every screen", {5000, 5000, 10, 10}, std::nullopt},
        {"below every screen", {0, 1081, 10, 10}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(indexOfLargestOverlap(frames, c.rect, primaryHeight), c.expected) << c.name;
    }
    EXPECT_EQ(indexOfLargestOverlap({}, Rect{0, 0, 10, 10}, primaryHeight), std::nullopt);
}

TEST(ScreenLookup, ScreensByAreaAndByDisplayNumber)
{
    const ScreenLayout layout{{{"DP-1", frames[0], 66}, {"HDMI-1", frames[1], 70}, {"VIRTUAL", frames[2], std::nullopt}},
                              66};
    EXPECT_EQ(screenForRect(layout, Rect{2000, 10, 10, 10})->name, "HDMI-1");
    // The flipped bottom is 1080 + 10 - 5 = 1085, just above the primary.
    EXPECT_EQ(screenForRect(layout, Rect{10, -10, 10, 5})->name, "VIRTUAL");
    EXPECT_FALSE(screenForRect(layout, Rect{-900, 10, 10, 10}));
    EXPECT_FALSE(screenForRect(ScreenLayout{}, Rect{0, 0, 10, 10}));

    EXPECT_EQ(displayIDForScreen(layout.screens[1], layout.mainDisplayID), 70u);
    EXPECT_EQ(displayIDForScreen(layout.screens[2], layout.mainDisplayID), 66u); // no number: the main display's
    EXPECT_EQ(screenForDisplayID(layout, 70)->name, "HDMI-1");
    EXPECT_EQ(screenForDisplayID(layout, 66)->name, "DP-1"); // the first screen that answers 66
    EXPECT_FALSE(screenForDisplayID(layout, 5));
}
