/*
 * Picks a screen from a given layout, by display number or by the area it shares with a rectangle.
 * The rectangle search works on frames copied in layout order, so the index it returns also fits
 * the screen list.
 */
#include "models/ScreenLookup.h"

namespace tavren {

std::uint32_t displayIDForScreen(const Screen& screen, std::uint32_t mainDisplayID)
{
    return screen.displayNumber.value_or(mainDisplayID);
}

std::optional<Screen> screenForDisplayID(const ScreenLayout& layout, std::uint32_t displayID)
{
    for (const Screen& screen : layout.screens) {
        if (displayIDForScreen(screen, layout.mainDisplayID) == displayID) {
            return screen;
        }
    }
    return std::nullopt;
}

std::optional<Screen> screenForRect(const ScreenLayout& layout, const Rect& rect)
{
    // Must come before front() below, which is undefined on an empty list.
    if (layout.screens.empty()) {
        return std::nullopt;
    }
    std::vector<Rect> frames;
    for (const Screen& screen : layout.screens) {
        frames.push_back(screen.frame);
    }
    const auto index = indexOfLargestOverlap(frames, rect, layout.screens.front().frame.height);
    return index ? std::optional<Screen>(layout.screens[*index]) : std::nullopt;
}

std::optional<std::size_t> indexOfLargestOverlap(const std::vector<Rect>& screenFrames, const Rect& rect,
                                                 double primaryScreenHeight)
{
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t i = 0; i < screenFrames.size(); ++i) {
        const auto common = intersection(bottomLeftToTopLeft(screenFrames[i], primaryScreenHeight), rect);
        if (!common) {
            continue;
        }
        const double area = common->width * common->height;
        // Testing best first lets a frame that only touches win with area 0; the strict comparison
        // keeps the earlier of equals, so areas 0, 50, 50 give index 1.
        if (!best || area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

} // namespace tavren
