#pragma once
// What the screen can offer to a recording: its displays and its on-screen windows.
// Coordinates are pixels of the whole X screen, origin top left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct PixelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const PixelRect&) const = default;
};

struct ShareableDisplay {
    std::uint32_t displayID = 0;   // the RandR output
    std::string name;              // the output's name, such as "HDMI-1"
    PixelRect frame;               // the CRTC's place and its mode's pixel size
    double refreshRate = 0;        // Hz; 0 when the mode gives none

    bool operator==(const ShareableDisplay&) const = default;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    std::string title;
    // The application the window belongs to (the class part of WM_CLASS); absent when the
    // window names none.
    std::optional<std::string> application;
    std::optional<std::int32_t> processID;
    PixelRect frame;
    bool isOnScreen = false;
    // The frame with the window manager's decorations around it (title bar, borders);
    // empty when the lister knows none.
    PixelRect decoratedFrame{};

    bool operator==(const ShareableWindow&) const = default;
};

struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableWindow> windows;  // front to back
};

} // namespace tavren
