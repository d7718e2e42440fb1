#pragma once
// How a row of text tiles shares the width of the panel. The tiles are as wide as their text
// with room on both sides; where the panel's fonts are wider than the row was drawn for,
// the room beside the texts and between the tiles gives way first, so that every text is
// read in full without scrolling. Only a row that cannot fit even then scrolls sideways.

#include <vector>

namespace tavren {

struct TileRoom {
    int padding = 0; // on each side of a tile's text
    int spacing = 0; // between two tiles
};

struct TileFit {
    std::vector<int> widths; // one per tile
    int spacing = 0;
    // Whether the tiles fill no more than the width given (else the row scrolls).
    bool fits = true;
};

// `natural` is the room the row is drawn with, `least` the smallest it may shrink to.
TileFit fitTiles(const std::vector<int>& textWidths, int available, TileRoom natural, TileRoom least);

} // namespace tavren
