#pragma once
// A tray host on the test display, as a desktop panel would be (trayer along the top
// edge, at the right): QSystemTrayIcon finds a tray while it lives.

#include <QProcess>

namespace tavren::test {

class TrayHost {
public:
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

private:
    QProcess process_;
};

} // namespace tavren::test
