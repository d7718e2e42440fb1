#pragma once
// Displays from XRandR and windows from the window manager's stacking list (or, without a
// window manager, from the root's children).

#include "platform/screen/ShareableContent.h"
#include "platform/x11/XConnection.h"

namespace tavren {

std::vector<ShareableDisplay> listDisplays(XConnection& x);

// Windows in stacking order, front to back. `onScreenOnly` keeps viewable windows only.
std::vector<ShareableWindow> listWindows(XConnection& x, bool onScreenOnly);

// The application of one window: the class part of WM_CLASS on the window or, for a
// window manager's frame, on the client inside it.
std::optional<std::string> windowApplication(XConnection& x, xcb_window_t window);

// The top-level windows (children of the root), bottom to top.
std::vector<xcb_window_t> topLevelWindows(XConnection& x);

} // namespace tavren
