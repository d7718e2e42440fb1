// Every test executable runs inside a QApplication, so that tests can use the event loop,
// timers, painting and widgets. CTest chooses the Qt platform per label (offscreen for
// unit and widget tests, the Xvfb display for integration tests).
#include <QApplication>
#include <gtest/gtest.h>

// Leaks of system libraries that live as long as the process and that no test can free:
// the D-Bus connection that Qt's X11 platform opens for accessibility.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
