// Every test executable runs inside a Qt application object, so that tests can use the
// event loop and timers. CTest sets TAVREN_TEST_APP per label: "core" gives unit tests the
// light QCoreApplication; "offscreen" (widget tests) and "xcb" (integration and whole-road
// tests on the Xvfb display) give a QApplication on that Qt platform.
// The configuration folder is a fresh temporary one, so that no test reads or writes the
// preferences of the user who runs it.
#include "support/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Under LeakSanitizer, leaks that belong to system libraries and that no test can free:
// libx265 3.5 keeps per-encoder filter buffers it never frees, and Qt's X11 platform keeps
// its D-Bus connection for accessibility for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    const tavren::test::TempDir configHome;
    ::setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const char* kind = std::getenv("TAVREN_TEST_APP");
    std::unique_ptr<QCoreApplication> app;
    if (GTEST_FLAG_GET(list_tests)) {
        // Test discovery runs without the test environment; it needs no application.
    } else if (kind && (std::strcmp(kind, "offscreen") == 0 || std::strcmp(kind, "xcb") == 0)) {
        ::setenv("QT_QPA_PLATFORM", kind, 1);
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
