#pragma once
// The screens of the desktop as the screen lookups see them: each screen's frame in
// bottom-left global points (platform/Geometry.h) and its display number.
//
// A display number is the XRandR output that shows the screen (a 32-bit X identifier);
// a screen whose output cannot be found (no X server, a platform without XRandR) has
// none. The main display is the XRandR primary output, else the first screen's output.

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct Screen {
    std::string name;   // the output's name, such as "HDMI-1"
    Rect frame;         // bottom-left global points
    std::optional<std::uint32_t> displayNumber;

    bool operator==(const Screen&) const = default;
};

struct ScreenLayout {
    std::vector<Screen> screens;     // the primary screen first, then the others in Qt's order
    std::uint32_t mainDisplayID = 0; // 0 when there is no display at all
};

// The current screens of the running QGuiApplication. Main thread only.
ScreenLayout currentScreenLayout();

} // namespace tavren
