#pragma once
// How a row of text tiles shares the width of the panel. The tiles are as wide as their text
// with room on both sides; where the panel's fonts are wider than the row was drawn for,
// the room beside the texts and between the tiles gives way first, so that every text is
// read in full without scrolling. A row that cannot fit even then (the thirteen speeds, or
// the camera's corners beside a scroll bar) wraps into lines instead (wrapTiles).

#include <vector>

namespace tavren {

struct TileRoom {
    int padding = 0; // on each side of a tile's text
    int spacing = 0; // between two tiles
};

struct TileFit {
    std::vector<int> widths; // one per tile
    int spacing = 0;
    // Whether the tiles fill no more than the width given (else the row wraps).
    bool fits = true;
};

// `natural` is the room the row is drawn with, `least` the smallest it may shrink to.
TileFit fitTiles(const std::vector<int>& textWidths, int available, TileRoom natural, TileRoom least);

// A row of many text tiles (the speeds) that wraps instead: lines of equal cells, each
// wide enough for the widest text with its padding, as many to a line as the width takes,
// the lines as even as they can be (13 tiles that take 9 to a line go 7 and 6), and the
// cells widened to share the whole width.
struct TileGrid {
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int spacing = 0;

    // The left edge of tile `index`'s cell, and its line.
    int x(int index) const { return columns > 0 ? (index % columns) * (cellWidth + spacing) : 0; }
    int row(int index) const { return columns > 0 ? index / columns : 0; }
};

TileGrid wrapTiles(const std::vector<int>& textWidths, int available, TileRoom room);

// The side of `count` square tiles in one line (the cursor styles): `natural` where the line
// fits, else shrunk so that it does, but never below `least`.
int squareTileSide(int count, int available, int spacing, int natural, int least);

} // namespace tavren
