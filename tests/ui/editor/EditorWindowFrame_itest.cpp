// A new editor window on a desktop whose panel leaves less height than the window wants:
// the whole window, its title bar included, stays inside the free area.

#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "support/DesktopSession.h"
#include "support/SpinUntil.h"
#include "support/TestWindow.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/OpenedProject.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace tavren::test {
namespace {

TEST(EditorWindowFrame, ANewWindowKeepsItsTitleBarAndItsBottomOnAShortScreen)
{
    DesktopSession desktop;
    ASSERT_TRUE(desktop.isReady());
    QScreen* screen = QGuiApplication::primaryScreen();
    const int panel = screen->geometry().height() - 1000 + 120;   // 880 pixels stay free
    TestWindow top({.x = 0, .y = 0, .width = screen->geometry().width(), .height = panel, .title = "Panel",
                    .topPanel = panel});
    ASSERT_TRUE(spinUntil([&] { return screen->availableGeometry().top() == panel; }, std::chrono::seconds(30)));
    const QRect available = screen->availableGeometry();

    TempDir home;
    const std::filesystem::path project = home / "Short.tavren";
    std::filesystem::create_directories(project);
    writeScreenMovie(project / "screen.mov", 320, 180, 10, 10);

    InMemoryPreferencesStore preferences;
    AppState appState(preferences);
    EditorWindowController controller(plainEditorWindowServices(appState, preferences));
    ASSERT_TRUE(controller.openProject(project));
    EditorWindow* window = controller.editorWindow();
    ASSERT_TRUE(window);
    // Framed: the title bar is part of the window's frame.
    ASSERT_TRUE(spinUntil([&] { return window->frameGeometry().top() < window->geometry().top(); },
                          std::chrono::seconds(30)));
    EXPECT_TRUE(spinUntil([&] { return available.contains(window->frameGeometry()); }, std::chrono::seconds(10)))
        << "frame " << window->frameGeometry().top() << ".." << window->frameGeometry().bottom() << " in "
        << available.top() << ".." << available.bottom();
    controller.closeEditorWindow();
    // The closed window goes before the state it was given: a load still under way must not
    // report into it once this test's locals are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace tavren::test
