#pragma once
// Window-manager hints Qt has no words for, set through the X connection of the Qt
// platform. On other platforms (offscreen tests) they do nothing.

class QWidget;

namespace tavren::x11hints {

// On every desktop (sticky) and out of task bars and pagers. Call before each time the
// window is mapped: the window manager drops the state of a window it withdraws.
void showOnAllDesktops(QWidget& window);

// Whether a compositing manager blends translucent windows over the desktop. Without one,
// a window's transparent pixels show black. True off X11, where Qt blends.
bool hasCompositingManager();

// The window's X id when the Qt platform is X11, else 0.
unsigned long x11WindowId(const QWidget& window);

} // namespace tavren::x11hints
