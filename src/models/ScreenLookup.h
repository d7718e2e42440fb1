#pragma once
// Finding screens by display number and by area, over a given layout so that callers
// (and tests) decide which screens exist. The live layout comes from
// platform/ScreenLayout.h.

#include "platform/Geometry.h"
#include "platform/ScreenLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavren {

// The screen's display number, or the main display's when the screen has none.
std::uint32_t displayIDForScreen(const Screen& screen, std::uint32_t mainDisplayID);

// The first screen of the layout whose display number (as displayIDForScreen gives it)
// is `displayID`.
std::optional<Screen> screenForDisplayID(const ScreenLayout& layout, std::uint32_t displayID);

// The screen holding the largest part of `rect` (top-left global points); the primary
// screen is the layout's first. None when the rectangle meets no screen.
std::optional<Screen> screenForRect(const ScreenLayout& layout, const Rect& rect);

// Index of the frame (bottom-left global points) holding the largest part of `rect`
// (top-left global points, mirrored about `primaryScreenHeight`). A frame that only
// touches the rectangle counts with area 0; of equal areas the earliest frame wins.
// None when no frame meets the rectangle.
std::optional<std::size_t> indexOfLargestOverlap(const std::vector<Rect>& screenFrames, const Rect& rect,
                                                 double primaryScreenHeight);

} // namespace tavren
