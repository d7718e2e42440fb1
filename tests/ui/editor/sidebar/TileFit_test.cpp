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

} // namespace
} // namespace tavren
