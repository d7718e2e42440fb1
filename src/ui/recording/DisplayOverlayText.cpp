/*
 * Builds the overlay's lines of text from display data, with a fallback for a missing name, mode
 * or refresh rate.
 */
#include "ui/recording/DisplayOverlayText.h"

#include <cmath>
#include <limits>

namespace tavren {

std::string overlayScreenName(const std::vector<NamedDisplay>& screens, std::uint32_t displayID)
{
    // The first match wins if a number is listed twice.
    for (const NamedDisplay& screen : screens) {
        if (screen.displayID == displayID) {
            return screen.name;
        }
    }
    return "Display " + std::to_string(displayID);
}

int overlayRefreshRate(double hertz)
{
    if (!std::isfinite(hertz) || hertz <= 0) {
        return 60;
    }
    // Converting a double too large for int is undefined, so it is capped first. 59.94 becomes 59.
    return hertz >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(hertz);
}

std::string overlayResolutionText(const std::optional<ShareableDisplay>& mode)
{
    if (!mode) {
        return {};
    }
    return std::to_string(mode->frame.width) + "x" + std::to_string(mode->frame.height) + " \u2022 "
           + std::to_string(overlayRefreshRate(mode->refreshRate)) + "FPS";
}

} // namespace tavren
