#pragma once
// The editor window's sizes and where a new one goes on its screen.

#include <QRect>
#include <QSize>

#include <optional>

namespace tavren {

inline constexpr QSize editorWindowMinimumSize{1000, 600};
inline constexpr QSize editorWindowInitialSize{1500, 1000};
// What the content itself needs: below this the preview area has no room beside the sidebar.
inline constexpr QSize editorContentMinimumSize{1000, 548};
inline constexpr int editorSidebarWidth = 380;

// A window frame shrunk, side by side, to the screen's free area (without panels and docks)
// and centred on it; the frame centred on nothing but itself when there is no screen.
QRect fitWindowToScreen(const QRect& frame, const std::optional<QRect>& availableArea);

} // namespace tavren
