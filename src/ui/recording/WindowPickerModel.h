#pragma once
// What the window picker knows of the windows it offers, and where they lie on its screen.
// The picker space has its origin at the top-left corner of the picker's screen, y down;
// window frames arrive in top-left global points.

#include "platform/Geometry.h"
#include "platform/screen/ShareableContent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct WindowInfo {
    std::uint32_t id = 0;         // equal to windowID
    std::uint32_t windowID = 0;
    std::string title;            // the title, else the application's name, else "Unknown"
    std::string appName;          // the application's name, else "Unknown"
    std::optional<std::string> appBundleID;
    Rect frame;                   // picker space; set on the hovered copy only
    Rect cgFrame;                 // top-left global points
    // cgFrame with the window manager's decorations (empty: none known): the pointer over
    // a title bar points at that window, whatever lies under it.
    Rect decoratedFrame;
    // False for a window of ours that only hides what lies under it.
    bool pickable = true;

    bool operator==(const WindowInfo&) const = default;
};

// The windows that can be picked, topmost first (the order the hit test walks). `windows`
// comes front to back, our own already left out; windows off screen are left out here.
std::vector<WindowInfo> pickableWindows(const std::vector<ShareableWindow>& windows);

// Our own windows on screen (top-left global points), which float above all others: over
// them the picker offers nothing, as the user sees them and not what lies beneath.
void addCovers(std::vector<WindowInfo>& windows, const std::vector<Rect>& covers);

// A global rectangle in the space of the picker whose screen's top-left corner is `origin`.
Rect pickerRect(const Rect& global, Point origin);

// Left and top edges belong to the rectangle, right and bottom edges do not.
bool rectContains(const Rect& rect, Point point);

// The window the user sees under `point` (picker space), with its picker-space frame set:
// the topmost one whose decorated frame holds the point, unless that one is a cover.
std::optional<WindowInfo> windowAt(const std::vector<WindowInfo>& windows, Point origin, Point point);

// The texts and sizes of the card over the hovered window.
struct WindowCard {
    std::string appName;
    std::optional<std::string> title;   // only when it says more than the application's name
    double titlePointSize = 0;           // frame width / 20, at most 18
    std::string sizeText;                // "1280 × 720", whole points
};

WindowCard windowCard(const WindowInfo& window);

} // namespace tavren
