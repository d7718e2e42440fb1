/*
 * Checks where the floating windows go, using plain rectangles in place of real screens. Y grows
 * downwards, and a screen above or left of the primary has negative coordinates. Each function
 * works from a visible frame, so space taken by a desktop panel is left out before any margin is
 * counted. Without a screen the control bar gets no origin, while the countdown falls back to the
 * point 0, 0.
 */
#include "ui/recording/FloatingPlacement.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

// Top-left visible frames: a primary screen with a 30-point panel at its top, a second
// screen to its right, and a small one above the primary.
const Rect primary{0, 30, 1920, 1050};
const Rect right{1920, 0, 1920, 1080};
const Rect above{0, -800, 1280, 800};
const std::vector<Rect> frames{primary, right, above};

} // namespace

// A dragged position counts only if the whole 580 by 66 bar fits inside a single frame; otherwise
// the bar goes home on the main screen. At x 1700 it would end at 2280, past the primary's edge at
// 1920, so straddling sends it home.
TEST(FloatingPlacement, ControlBarComesBackWhereDraggedWhileItFitsOnAScreen)
{
    // Home is centred and 40 above the bottom edge: x is 960 - 290 = 670 and y is 1080 - 40 - 66 =
    // 974.
    const Point home{1920.0 / 2 - 290, 1080 - 40 - 66};
    struct Case {
        const char* name;
        std::vector<Rect> frames;
        std::optional<Rect> main;
        std::optional<Point> dragged;
        std::optional<Point> expected;
    };
    const Case cases[] = {
        {"never dragged", frames, primary, std::nullopt, home},
        {"dragged on the primary", frames, primary, Point{100, 200}, Point{100, 200}},
        {"dragged onto the second screen", frames, primary, Point{2500, 900}, Point{2500, 900}},
        {"dragged onto the screen above", frames, primary, Point{10, -700}, Point{10, -700}},
        {"second screen disconnected", {primary, above}, primary, Point{2500, 900}, home},
        {"straddling two screens", frames, primary, Point{1700, 500}, home},
        {"poking under the top panel", frames, primary, Point{100, 10}, home},
        {"one point past the bottom", frames, primary, Point{100, 1080 - 65}, home},
        {"touching the bottom exactly", frames, primary, Point{100, 1080 - 66}, Point{100, 1080 - 66}},
        {"no main screen", frames, std::nullopt, Point{100, 200}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controlBarOrigin(controlBarSize, c.frames, c.main, c.dragged), c.expected) << c.name;
    }
}

// The bottom edge is the fixed one. The panel on the right screen ends at 996 + 44 = 1040, so at a
// height of 130 it starts at 910, and shrinking it again gives back the first rectangle exactly.
TEST(FloatingPlacement, PanelSitsBottomCentredAndGrowsUpwardsForAWarning)
{
    const Size panel{recordingControlsWidth, recordingControlsHeightFor(false)};
    EXPECT_EQ(bottomCentredOrigin(right, panel), (Point{1920 + 960 - 155, 1080 - 40 - 44}));
    EXPECT_EQ(bottomCentredOrigin(above, panel), (Point{640 - 155, -40 - 44}));

    const Rect shown{1920 + 960 - 155, 1080 - 40 - 44, 310, 44};
    const Rect grown = keepingBottomEdge(shown, recordingControlsHeightFor(true));
    EXPECT_EQ(grown, (Rect{shown.x, 1080 - 40 - 130, 310, 130}));
    EXPECT_EQ(grown.maxY(), shown.maxY());
    EXPECT_EQ(keepingBottomEdge(grown, recordingControlsHeightFor(false)), shown);
}

TEST(FloatingPlacement, CountdownCentresOnItsScreen)
{
    EXPECT_EQ(countdownFrame(Rect{0, 0, 1920, 1080}), (Rect{850, 430, 220, 220}));
    // Half of the free space is added to the screen's own origin: (1280 - 220) / 2 = 530 and (1024
    // - 220) / 2 = 402, which gives 2450, 202.
    EXPECT_EQ(countdownFrame(Rect{1920, -200, 1280, 1024}), (Rect{1920 + 530, -200 + 402, 220, 220}));
    EXPECT_EQ(countdownFrame(std::nullopt), (Rect{0, 0, 220, 220}));
}

TEST(FloatingPlacement, CameraBubbleSitsInTheBottomRightCornerOfTheVisibleFrame)
{
    // The bubble keeps 20 from the right and bottom edges: 1440 + 1920 - 200 - 20 = 3140 and 1055
    // - 200 - 20 = 835.
    const Size bubble{200, 200};
    // A second screen right of the primary, with a 25-point panel along its bottom.
    EXPECT_EQ(cameraBubbleOrigin(Rect{1440, 0, 1920, 1055}, bubble), (Point{3140, 835}));
    EXPECT_EQ(cameraBubbleOrigin(primary, bubble), (Point{1700, 860}));
    // A panel on the right: the margin counts from its edge.
    EXPECT_EQ(cameraBubbleOrigin(Rect{0, 0, 1870, 1080}, bubble), (Point{1650, 860}));
}
