// The toolbar in a real editor window: its neutral face without a project, the aspect ratio
// as one undo step and a save per real change, undo and redo with their enabling, the
// export sheet from the button and Ctrl+E, and deleting a project to the trash.

#include "models/AnalyticsService.h"
#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "support/ScopedEnvironment.h"
#include "ui/editor/EditorRoot.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"
#include "ui/editor/OpenedProject.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/editor/toolbar/EditorToolbar.h"
#include "ui/kit/HoverButton.h"

#include <QKeyEvent>
#include <QShortcut>

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// Runs the toolbar inside a real window controller whose outside effects are caught. Shell builds
// the services: analytics signals land in a list, questions are answered from a queue, and the
// trash sits in a temporary folder. Tests open a generated project through Shell::open, which
// waits for loading, then press the toolbar's buttons or call its actions. They check the result
// in the document, on disk and in the controller's state.
struct NotedSignals final : AnalyticsClient {
    std::vector<std::pair<std::string, SignalParameters>> sent;
    void configure(std::string) override {}
    void signal(std::string_view event, SignalParameters parameters) override
    {
        sent.emplace_back(std::string(event), std::move(parameters));
    }
};

// Member order matters. The environment variable is built from home, and the controller's
// initialiser uses appState, preferences and the members its callbacks capture, so these come
// first. Destruction runs the other way, so the controller goes while what it points to is still
// there.
struct Shell {
    TempDir home;
    // The trash of this test's own desktop.
    ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / "share").c_str()};
    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    NotedSignals usage;
    std::vector<QString> answers; // the buttons chosen, in turn
    std::vector<QString> asked;
    int controlBarShown = 0;
    bool recordingBusy = false;
    EditorWindowController controller{[this] {
        EditorWindowServices services = plainEditorWindowServices(appState, preferences);
        services.analytics = &usage;
        services.isRecordingBusy = [this] { return recordingBusy; };
        // Stands in for the question dialog and returns the index of the chosen button. Answers
        // are used up from the front; with none left it picks the last button. An answer that is
        // not among the buttons gives -1.
        services.ask = [this](const QString& title, const QString&, const QStringList& buttons, QWidget*) {
            asked.push_back(title);
            const QString answer = answers.empty() ? buttons.back() : answers.front();
            if (!answers.empty()) {
                answers.erase(answers.begin());
            }
            return int(buttons.indexOf(answer));
        };
        return services;
    }()};
    // A member just so that the connection is made while Shell is being built; the handle is not
    // used again.
    const QMetaObject::Connection noting =
        QObject::connect(&controller, &EditorWindowController::controlBarRequested, [this] { ++controlBarShown; });

    EditorToolbar& toolbar() { return *controller.toolbar(); }
    // Opens a project and blocks until it has loaded, for up to 60 seconds. The model is fetched
    // anew on each poll because it may not exist at first. Failures are recorded without stopping,
    // as a fatal assertion cannot be used in a function that returns a value; callers therefore
    // check the result for null.
    EditorViewModel* open(const std::filesystem::path& folder)
    {
        EXPECT_TRUE(controller.openProject(folder));
        EXPECT_TRUE(spinUntil([&] {
            EditorViewModel* model = controller.editorViewModel();
            return model && model->project().isLoaded;
        }, std::chrono::seconds(60)));
        return controller.editorViewModel();
    }
};

TEST(EditorToolbar, WelcomeFaceIsNeutralAndItsActionsDoNothing)
{
    Shell shell;
    shell.controller.showEditorWindow();
    EditorToolbar& toolbar = shell.toolbar();
    EXPECT_EQ(toolbar.aspectRatioButton()->text(), "Auto");
    EXPECT_EQ(toolbar.aspectRatioButton()->symbol(), "rectangle.ratio.16.to.9");
    EXPECT_FALSE(toolbar.undoButton()->isEnabled());
    EXPECT_FALSE(toolbar.redoButton()->isEnabled());
    toolbar.openExportSheet();
    EXPECT_FALSE(toolbar.exportSheet());
    // Even a confirmed deletion has nothing to act on without a project, so the control bar is not
    // asked for.
    shell.answers = {"Delete"};
    toolbar.confirmAndDeleteProject();
    EXPECT_EQ(shell.asked.size(), 1U) << "the question still comes";
    EXPECT_EQ(shell.controlBarShown, 0);
}

TEST(EditorToolbar, AspectRatioIsOneUndoStepAndASavePerChoice)
{
    OpenedProject project; // only for its generated folder
    Shell shell;
    EditorViewModel* model = shell.open(project.folder);
    ASSERT_TRUE(model);
    EditorToolbar& toolbar = shell.toolbar();
    EXPECT_EQ(toolbar.viewModel(), model);
    EXPECT_FALSE(toolbar.undoButton()->isEnabled()) << "nothing to undo yet";
    // Later counts are compared with this one, so the test does not depend on how many steps a
    // freshly opened project has.
    const std::size_t steps = model->document().undoStepCount();
    const std::filesystem::path document = project.folder / EditorViewModel::editorStateFileName;

    toolbar.showAspectRatioList();
    ASSERT_TRUE(toolbar.aspectRatioList());
    ASSERT_TRUE(toolbar.aspectRatioList()->row(OutputAspectRatio::square1x1));
    toolbar.aspectRatioList()->row(OutputAspectRatio::square1x1)->click();
    // The list goes away through the event loop, not within the click, hence the wait.
    EXPECT_TRUE(spinUntil([&] { return !toolbar.aspectRatioList(); })) << "a choice closes the list";
    EXPECT_EQ(model->document().value().outputAspectRatio, OutputAspectRatio::square1x1);
    EXPECT_EQ(model->document().undoStepCount(), steps + 1);
    EXPECT_TRUE(std::filesystem::exists(document));
    EXPECT_EQ(toolbar.aspectRatioButton()->text(), "Square 1:1");
    EXPECT_TRUE(toolbar.undoButton()->isEnabled()) << "an edit enables undo at once";
    // Must be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(shell.usage.sent.empty());
    EXPECT_EQ(shell.usage.sent.back().first, AnalyticsEvent::aspectRatioChanged);
    EXPECT_EQ(shell.usage.sent.back().second, makeSignalParameters({{"ratio", "Square 1:1"}}));

    // The same ratio again: no step, but saved and signalled.
    std::filesystem::remove(document);
    const std::size_t sentBefore = shell.usage.sent.size();
    toolbar.selectAspectRatio(OutputAspectRatio::square1x1);
    EXPECT_EQ(model->document().undoStepCount(), steps + 1);
    EXPECT_TRUE(std::filesystem::exists(document));
    EXPECT_EQ(shell.usage.sent.size(), sentBefore + 1);

    // Undo changes the document without going through the toolbar's choice, so the label has to
    // follow the document and not the last pick.
    toolbar.undoButton()->click();
    EXPECT_EQ(model->document().value().outputAspectRatio, OutputAspectRatio::automatic);
    EXPECT_EQ(toolbar.aspectRatioButton()->text(), "Auto") << "the button follows undo";
    EXPECT_TRUE(toolbar.redoButton()->isEnabled());
    toolbar.redoButton()->click();
    EXPECT_EQ(toolbar.aspectRatioButton()->text(), "Square 1:1");
    EXPECT_FALSE(toolbar.redoButton()->isEnabled());
}

TEST(EditorToolbar, ExportButtonAndCtrlEOpenOneSheet)
{
    OpenedProject project;
    Shell shell;
    ASSERT_TRUE(shell.open(project.folder));
    EditorToolbar& toolbar = shell.toolbar();
    EditorWindow* window = shell.controller.editorWindow();
    window->activateWindow();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier);
    QCoreApplication::sendEvent(window, &key);
    if (!toolbar.exportSheet()) {
        toolbar.exportButton()->click(); // offscreen windows may not take the shortcut
    }
    ASSERT_TRUE(toolbar.exportSheet());
    EXPECT_TRUE(spinUntil([&] { return toolbar.exportSheet()->isVisible(); }));
    // A QPointer turns null when its object is deleted, so a sheet that was closed and replaced
    // could not pass for the first one, even at the same address.
    QPointer<ExportSheetView> first = toolbar.exportSheet();
    toolbar.exportButton()->click();
    EXPECT_EQ(toolbar.exportSheet(), first) << "one sheet at a time";
    // The controller's own route to export has to end at the sheet that is already open.
    shell.controller.requestExport();
    EXPECT_EQ(toolbar.exportSheet(), first);
    first->dismiss();
}

TEST(EditorToolbar, CtrlEWaitsUntilNoRecordingIsUnderWay)
{
    OpenedProject project;
    Shell shell;
    ASSERT_TRUE(shell.open(project.folder));
    EditorToolbar& toolbar = shell.toolbar();
    // Offscreen windows take no shortcuts, so the key's shortcut is fired as a press would.
    QShortcut* key = nullptr;
    // The shortcut is found by its key sequence among the window's children, so changing the key
    // or its owner makes the assertion below fail.
    for (QShortcut* shortcut : shell.controller.editorWindow()->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+E"))) {
            key = shortcut;
        }
    }
    ASSERT_NE(key, nullptr);
    // Emitting the signal skips key delivery and focus but runs the same slots as a real press.
    const auto ctrlE = [&] { emit key->activated(); };
    // The controller asks through the isRecordingBusy callback, so flipping this flag takes effect
    // at the next press.
    shell.recordingBusy = true;
    ctrlE();
    EXPECT_FALSE(toolbar.exportSheet()) << "a countdown or a recording is under way";
    shell.recordingBusy = false;
    ctrlE();
    ASSERT_TRUE(toolbar.exportSheet());
    toolbar.exportSheet()->dismiss();
}

TEST(EditorToolbar, DeleteMovesOnlyAProjectFolderToTheTrash)
{
    OpenedProject project;
    Shell shell;
    ASSERT_TRUE(shell.open(project.folder));

    // Each question uses up one answer, so the queue is filled again before the second attempt.
    shell.answers = {"Cancel"};
    shell.toolbar().confirmAndDeleteProject();
    EXPECT_TRUE(std::filesystem::exists(project.folder / "screen.mov")) << "cancelled";
    EXPECT_TRUE(shell.controller.editorViewModel());

    shell.answers = {"Delete"};
    shell.toolbar().confirmAndDeleteProject();
    EXPECT_FALSE(std::filesystem::exists(project.folder));
    // The desktop trash keeps its content in Trash/files below XDG_DATA_HOME, which Shell points
    // at its temporary folder.
    EXPECT_TRUE(std::filesystem::exists(shell.home / "share" / "Trash" / "files" / "Recording.tavren" / "screen.mov"))
        << "the folder is in the trash, whole";
    // A successful deletion also ends the session: no current project, no editor window, and a
    // single request for the control bar.
    EXPECT_FALSE(shell.appState.currentProjectURL());
    EXPECT_FALSE(shell.controller.editorWindow());
    EXPECT_EQ(shell.controlBarShown, 1);
}

TEST(EditorToolbar, DeleteLeavesAFolderThatIsNoLongerAProjectAlone)
{
    OpenedProject project;
    Shell shell;
    ASSERT_TRUE(shell.open(project.folder));
    // The screen recording went while the project was open: what is left is not ours to delete.
    std::filesystem::rename(project.folder / "screen.mov", project.folder / "kept.mov");
    shell.answers = {"Delete"};
    shell.toolbar().confirmAndDeleteProject();
    EXPECT_TRUE(std::filesystem::exists(project.folder / "kept.mov"));
    EXPECT_TRUE(shell.controller.editorWindow());
    EXPECT_EQ(shell.controlBarShown, 0);
}

} // namespace
} // namespace tavren::test
