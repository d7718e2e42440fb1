/*
 * Works out integer pixel sizes for rows of tiles from text widths already measured, without
 * touching any widget. A row is first tried at its natural room and then squeezed; the fits flag
 * tells the caller when even that is too wide, and a wrapped grid can be computed instead. Square
 * tiles have a simpler rule of their own.
 */
#include "ui/editor/sidebar/TileFit.h"

#include <algorithm>
#include <numeric>

namespace tavren {
namespace {

int rowWidth(const std::vector<int>& textWidths, TileRoom room)
{
    const int count = static_cast<int>(textWidths.size());
    const int texts = std::accumulate(textWidths.begin(), textWidths.end(), 0);
    // Padding counts twice per tile, spacing only between tiles: texts of 30, 40 and 50 with
    // padding 10 and spacing 8 take 120 + 60 + 16 = 196.
    return texts + 2 * room.padding * count + room.spacing * std::max(count - 1, 0);
}

TileFit withRoom(const std::vector<int>& textWidths, TileRoom room, int available)
{
    TileFit fit;
    fit.spacing = room.spacing;
    for (const int text : textWidths) {
        fit.widths.push_back(text + 2 * room.padding);
    }
    fit.fits = rowWidth(textWidths, room) <= available;
    return fit;
}

} // namespace

TileFit fitTiles(const std::vector<int>& textWidths, int available, TileRoom natural, TileRoom least)
{
    if (textWidths.empty() || rowWidth(textWidths, natural) <= available) {
        return withRoom(textWidths, natural, available);
    }
    // The gaps between tiles shrink first, down to the least; the padding then takes
    // what is left, shared evenly, and never goes below its least.
    const int count = static_cast<int>(textWidths.size());
    const int texts = std::accumulate(textWidths.begin(), textWidths.end(), 0);
    TileRoom room{natural.padding, least.spacing};
    if (count > 1) {
        const int spare = available - texts - 2 * natural.padding * count;
        // The least values must not exceed the natural ones, as std::clamp requires. With three
        // texts totalling 120, natural 10 and 8, least 4 and 2, and 170 available, spare is -10,
        // so the spacing drops to 2; the padding becomes 46 / 6 = 7 and the row takes 166.
        room.spacing = std::clamp(spare / (count - 1), least.spacing, natural.spacing);
    }
    const int forPadding = available - texts - room.spacing * (count - 1);
    room.padding = std::clamp(forPadding / (2 * count), least.padding, natural.padding);
    return withRoom(textWidths, room, available);
}

TileGrid wrapTiles(const std::vector<int>& textWidths, int available, TileRoom room)
{
    TileGrid grid;
    grid.spacing = room.spacing;
    const int count = static_cast<int>(textWidths.size());
    if (count == 0) {
        return grid;
    }
    const int cell = *std::max_element(textWidths.begin(), textWidths.end()) + 2 * room.padding;
    // The last tile needs no gap after it, hence the spacing added to the available width. At
    // least one tile goes on a line, even if it is too wide.
    const int fitting = std::clamp((available + room.spacing) / std::max(cell + room.spacing, 1), 1, count);
    grid.rows = (count + fitting - 1) / fitting;
    grid.columns = (count + grid.rows - 1) / grid.rows;
    // If a single cell is wider than the panel, it keeps its full width so the text is not cut.
    grid.cellWidth = std::max(cell, (available - room.spacing * (grid.columns - 1)) / grid.columns);
    return grid;
}

int squareTileSide(int count, int available, int spacing, int natural, int least)
{
    if (count <= 0) {
        return natural;
    }
    return std::clamp((available - spacing * (count - 1)) / count, least, natural);
}

} // namespace tavren
