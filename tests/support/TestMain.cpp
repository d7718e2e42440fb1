// Every test executable runs inside a QApplication, so that tests can use the event loop,
// timers, painting and widgets. CTest chooses the Qt platform per label (offscreen for
// unit and widget tests, the Xvfb display for integration tests).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
