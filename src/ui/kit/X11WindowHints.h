#pragma once
// Window-manager hints Qt has no words for, set through the X connection of the Qt
// platform. On other platforms (offscreen tests) they do nothing.

class QWidget;

namespace tavren::x11hints {

// On every desktop (sticky) and out of task bars and pagers. Call before each time the
// window is mapped: the window manager drops the state of a window it withdraws.
void showOnAllDesktops(QWidget& window);

// Puts a shown window into the taskbar (and pager) or takes it out, through the window
// manager. A window that is not on screen is left alone: the manager forgets such states
// when a window goes, and Qt sets its own when it comes.
void setShownInTaskbar(QWidget& window, bool shown);

// Whether a compositing manager blends translucent windows over the desktop. Without one,
// a window's transparent pixels show black. True off X11, where Qt blends.
bool hasCompositingManager();

// Sends what Qt has queued for the X server now. Qt sends its requests when it next handles
// an X event, and a change made from a timer (a window's opacity, for one) otherwise waits
// for the next event, such as the pointer moving.
void flush();

// The window's X id when the Qt platform is X11, else 0.
unsigned long x11WindowId(const QWidget& window);

} // namespace tavren::x11hints
