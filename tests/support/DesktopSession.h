#pragma once
// A desktop on the test display for the tests of windows: a window manager that speaks
// EWMH (openbox: stacking, desktops, window lists, focus) and a compositor (xcompmgr:
// translucency). Started for the life of the object when the display has no window
// manager, and stopped again, so that tests of the bare display still find it bare.

#include <QProcess>

#include <memory>

namespace tavren::test {

class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // A window manager answers on the display.
    bool isReady() const;
    // From here on the desktop blends nothing: translucent windows show black where they
    // are transparent. Only a compositor this session started is stopped.
    void stopCompositor();

private:
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> compositor_;
};

} // namespace tavren::test
