// Every test executable runs inside a QApplication, so that tests can use the event loop,
// timers, painting and widgets. CTest chooses the Qt platform per label (offscreen for
// unit and widget tests, the Xvfb display for integration tests).
// The configuration folder is a fresh temporary one, so that no test reads or writes the
// preferences of the user who runs it.
#include "support/TempDir.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    const tavren::test::TempDir configHome;
    ::setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
