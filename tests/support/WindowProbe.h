#pragma once
// What the X server and the window manager say about windows, read with the everyday
// tools (xdotool, xprop, xwininfo), for tests that check windows as a user's desktop
// sees them. Each call runs the event loop while the tool runs.

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace tavren::test {

// Runs `program arguments...` to its end; its standard output, or none when it fails.
std::optional<QString> runTool(const QString& program, const QStringList& arguments);

// `xdotool search arguments...`: the ids of the matching windows (none found: empty).
std::vector<unsigned long> searchWindows(const QStringList& arguments);

// The value part of `xprop -id window property`, empty when unset.
QString windowProperty(unsigned long window, const QString& property);

// The atom names of _NET_WM_STATE.
QStringList windowStates(unsigned long window);

// The two parts of WM_CLASS (instance, class), empty when unset.
QStringList windowClass(unsigned long window);

// Where the window lies on the screen, frame excluded; none when it is gone.
std::optional<QRect> windowGeometry(unsigned long window);

// Whether the window is mapped and viewable.
bool isViewable(unsigned long window);

// The window that has the focus, as the window manager says; none when it says none.
std::optional<unsigned long> activeWindow();

// What a failing wait on the desktop should tell: the window manager and desktop the root
// names, the work area, the processes that draw the desktop, and `window`'s own state.
std::string describeDesktop(unsigned long window = 0);

} // namespace tavren::test
