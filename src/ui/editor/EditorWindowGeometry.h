#pragma once
// The editor window's sizes, where a new one goes on its screen, and its title.

#include <QRect>
#include <QSize>
#include <QString>

#include <filesystem>
#include <optional>

namespace tavren {

inline constexpr QSize editorWindowMinimumSize{1000, 600};
inline constexpr QSize editorWindowInitialSize{1500, 1000};
// What the content itself needs: below this the preview area has no room beside the sidebar.
inline constexpr QSize editorContentMinimumSize{1000, 548};
inline constexpr int editorSidebarWidth = 380;
// The strip of toolbar items along the top of the window.
inline constexpr int editorToolbarHeight = 44;

// A window frame shrunk, side by side, to the screen's free area (without panels and docks)
// and centred on it; the frame centred on nothing but itself when there is no screen.
QRect fitWindowToScreen(const QRect& frame, const std::optional<QRect>& availableArea);

// "recording-1734443700000 — Tavren" for the project in that folder, as desktop windows
// name their document before the application; "Tavren" on the welcome face.
QString editorWindowTitle(const std::optional<std::filesystem::path>& projectFolder);

} // namespace tavren
