#include "ui/editor/sidebar/TileFit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace tavren {
namespace {

// The background kinds at the panel's width: with wide fonts the room beside the texts and
// between the tiles gives way before any text is cut or the row has to scroll.
TEST(TileFit, RowsShareThePanelWidth)
{
    struct Case {
        std::string name;
        std::vector<int> texts;
        int available;
        std::vector<int> widths;
        int spacing;
        bool fits;
    };
    const TileRoom natural{12, 8};
    const TileRoom least{6, 4};
    const std::vector<Case> cases{
        {"room to spare", {50, 40}, 200, {74, 64}, 8, true},
        {"exactly the width", {50, 40}, 50 + 40 + 48 + 8, {74, 64}, 8, true},
        {"gaps give way first", {60, 60, 60, 60}, 350, {84, 84, 84, 84}, 4, true},
        {"then the padding", {60, 60, 60, 60}, 340, {82, 82, 82, 82}, 4, true},
        {"wide fonts at the sidebar's width", {66, 58, 38, 41}, 280, {82, 74, 54, 57}, 4, true},
        {"too narrow even at the least", {100, 100}, 150, {112, 112}, 4, false},
        {"one tile", {100}, 110, {112}, 4, false},
        {"no tiles", {}, 100, {}, 8, true},
    };
    for (const Case& c : cases) {
        const TileFit fit = fitTiles(c.texts, c.available, natural, least);
        EXPECT_EQ(fit.widths, c.widths) << c.name;
        EXPECT_EQ(fit.spacing, c.spacing) << c.name;
        EXPECT_EQ(fit.fits, c.fits) << c.name;
        const int used = std::accumulate(fit.widths.begin(), fit.widths.end(), 0) +
                         fit.spacing * std::max(static_cast<int>(fit.widths.size()) - 1, 0);
        EXPECT_EQ(used <= c.available, c.fits) << c.name;
    }
}

// The thirteen speeds wrap into lines of equal cells that fill the width, every tile
// inside it; a width narrower than one tile still shows one to a line.
TEST(TileFit, LongRowsWrapIntoEvenLines)
{
    struct Case {
        std::string name;
        std::vector<int> texts;
        int available;
        int columns;
        int rows;
        int cellWidth;
    };
    const TileRoom room{10, 6};
    const std::vector<int> speeds{22, 28, 12, 20, 20, 20, 20, 12, 12, 12, 12, 18, 18};
    const std::vector<Case> cases{
        {"the speeds at the sidebar's width", speeds, 273, 5, 3, 49},
        {"the speeds behind a scroll bar", speeds, 259, 4, 4, 60},
        {"the speeds in a narrow column", speeds, 150, 2, 7, 72},
        {"all on one line", {20, 20, 20}, 200, 3, 1, 62},
        {"narrower than one tile", {40, 40}, 30, 1, 2, 60},
        {"no tiles", {}, 273, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TileGrid grid = wrapTiles(c.texts, c.available, room);
        EXPECT_EQ(grid.columns, c.columns) << c.name;
        EXPECT_EQ(grid.rows, c.rows) << c.name;
        EXPECT_EQ(grid.cellWidth, c.cellWidth) << c.name;
        for (int i = 0; i < static_cast<int>(c.texts.size()); ++i) {
            EXPECT_GE(grid.cellWidth, c.texts[i] + 2 * room.padding) << c.name << ": the text fits its cell";
            EXPECT_LT(grid.row(i), grid.rows) << c.name;
            if (grid.columns > 1 || c.available >= grid.cellWidth) {
                EXPECT_LE(grid.x(i) + grid.cellWidth, c.available) << c.name << ": tile " << i << " inside";
            }
        }
    }
}

// The cursor styles: 48-point squares where they fit, smaller beside a scroll bar.
TEST(TileFit, SquaresShrinkToTheLine)
{
    struct Case {
        const char* name;
        int count;
        int available;
        int side;
    };
    const Case cases[] = {
        {"room to spare", 5, 300, 48},
        {"exactly the line", 5, 5 * 48 + 4 * 8, 48},
        {"beside a scroll bar", 5, 259, 45},
        {"the six styles beside a scroll bar", 6, 259, 36},
        {"never below the least", 5, 100, 36},
        {"no tiles", 0, 259, 48},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(squareTileSide(c.count, c.available, 8, 48, 36), c.side) << c.name;
    }
}

} // namespace
} // namespace tavren
