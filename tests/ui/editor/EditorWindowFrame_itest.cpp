// The editor window as the window manager frames it: a new window on a desktop whose panel
// leaves less height than the window wants keeps its whole frame, title bar included,
// inside the free area; its title names the project; its export sheet hangs from it.

#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "support/DesktopSession.h"
#include "support/SpinUntil.h"
#include "support/TestWindow.h"
#include "support/WindowProbe.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowGeometry.h"
#include "ui/editor/OpenedProject.h"
#include "ui/editor/export/ExportSheetView.h"
#include "ui/editor/toolbar/EditorToolbar.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// A project of `name` opened in an editor window on the desktop, once the window manager
// has framed the window (its title bar is then part of the window's frame).
struct FramedEditor {
    TempDir home;
    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    EditorWindowController controller{plainEditorWindowServices(appState, preferences)};
    EditorWindow* window = nullptr;

    explicit FramedEditor(const std::string& name)
    {
        const std::filesystem::path project = home / name;
        std::filesystem::create_directories(project);
        writeScreenMovie(project / "screen.mov", 320, 180, 10, 10);
        EXPECT_TRUE(controller.openProject(project));
        window = controller.editorWindow();
        EXPECT_TRUE(window && spinUntil([&] { return window->frameGeometry().top() < window->geometry().top(); },
                                        std::chrono::seconds(30)));
    }
    ~FramedEditor()
    {
        controller.closeEditorWindow();
        // The closed window goes before the state it was given: a load still under way must
        // not report into it once the test's locals are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST(EditorWindowFrame, ANewWindowKeepsItsTitleBarAndItsBottomOnAShortScreen)
{
    DesktopSession desktop;
    ASSERT_TRUE(desktop.isReady());
    QScreen* screen = QGuiApplication::primaryScreen();
    const int panel = screen->geometry().height() - 1000 + 120;   // 880 pixels stay free
    TestWindow top({.x = 0, .y = 0, .width = screen->geometry().width(), .height = panel, .title = "Panel",
                    .topPanel = panel});
    ASSERT_TRUE(spinUntil([&] { return screen->availableGeometry().top() == panel; }, std::chrono::seconds(30)))
        << "available from " << screen->availableGeometry().top() << "\n" << describeDesktop(top.id());
    const QRect available = screen->availableGeometry();

    FramedEditor editor("Short.tavren");
    EditorWindow* window = editor.window;
    ASSERT_TRUE(window);
    EXPECT_TRUE(spinUntil([&] { return available.contains(window->frameGeometry()); }, std::chrono::seconds(10)))
        << "frame " << window->frameGeometry().top() << ".." << window->frameGeometry().bottom() << " in "
        << available.top() << ".." << available.bottom();
}

// The sheet is a dialog of the editor window, not a window of its own: the window manager
// frames it with nothing (so no buttons to minimise or maximise it), it is transient for
// the editor, and it hangs centred under the editor's toolbar, following the window.
TEST(EditorWindowFrame, TheTitleNamesTheProjectAndTheExportSheetHangsFramelessFromTheWindow)
{
    DesktopSession desktop;
    ASSERT_TRUE(desktop.isReady());
    FramedEditor editor("recording-1734443700000.tavren");
    EditorWindow* window = editor.window;
    ASSERT_TRUE(window);
    // The name as the desktop shows it (xprop may spell the dash as escaped bytes).
    const QString name = windowProperty(window->winId(), "_NET_WM_NAME");
    EXPECT_TRUE(name.startsWith("\"recording-1734443700000 ") && name.endsWith(" Tavren\"")) << name.toStdString();

    EditorWindowController& controller = editor.controller;
    ASSERT_TRUE(spinUntil([&] { return controller.editorViewModel() && controller.editorViewModel()->project().isLoaded; },
                          std::chrono::seconds(30)));
    controller.requestExport();
    ExportSheetView* sheet = controller.toolbar()->exportSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(spinUntil([&] { return isViewable(sheet->winId()); }, std::chrono::seconds(30)));
    EXPECT_TRUE(spinUntil([&] { return windowProperty(sheet->winId(), "_NET_FRAME_EXTENTS") == "0, 0, 0, 0"; },
                          std::chrono::seconds(10)))
        << "framed: " << windowProperty(sheet->winId(), "_NET_FRAME_EXTENTS").toStdString();
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x…"
    const QString transient = runTool("xprop", {"-id", QString::number(sheet->winId()), "WM_TRANSIENT_FOR"}).value_or("");
    EXPECT_TRUE(transient.trimmed().endsWith("0x" + QString::number(window->winId(), 16))) << transient.toStdString();
    const auto hangs = [&] {
        const std::optional<QRect> shown = windowGeometry(sheet->winId());
        const QRect frame = window->geometry();
        return shown && shown->top() == frame.top() + editorToolbarHeight &&
               std::abs(shown->center().x() - frame.center().x()) <= 1;
    };
    EXPECT_TRUE(spinUntil(hangs, std::chrono::seconds(10)));
    // The sheet goes where its window goes.
    window->move(window->pos() + QPoint(40, 30));
    EXPECT_TRUE(spinUntil(hangs, std::chrono::seconds(10)));
    sheet->dismiss();
}

} // namespace
} // namespace tavren::test
