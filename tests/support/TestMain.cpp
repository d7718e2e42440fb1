// Every test executable runs inside a QApplication, so that tests can use the event loop,
// timers, painting and widgets. CTest chooses the Qt platform per label (offscreen for
// unit and widget tests, the Xvfb display for integration tests).
#include <QApplication>
#include <gtest/gtest.h>

// Under LeakSanitizer: libx265 3.5 keeps per-encoder filter buffers it never frees; that
// is the library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
