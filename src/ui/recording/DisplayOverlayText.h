#pragma once
// The texts of the overlay that covers one screen while the user picks a display.

#include "platform/screen/ShareableContent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct NamedDisplay {
    std::uint32_t displayID = 0;
    std::string name;
};

// The screen's name, or "Display " and its number when no screen has that number.
std::string overlayScreenName(const std::vector<NamedDisplay>& screens, std::uint32_t displayID);

// Whole hertz, truncated; 60 when the rate is unknown, zero, negative or not a number.
int overlayRefreshRate(double hertz);

// "2560x1600 • 60FPS" for the display's current mode; empty when it has none.
std::string overlayResolutionText(const std::optional<ShareableDisplay>& mode);

} // namespace tavren
