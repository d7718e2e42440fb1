/*
 * Takes a chosen folder through the checks that guard opening, stores it in AppState as the
 * current project and shows the window built on that state. The window is made on first need and
 * deletes itself on close; it and its toolbar are held in QPointers, which turn null once those
 * are gone. A change of project editor travels from the root through editorViewModelChanged to the
 * toolbar. Closing pauses playback and saves the editor state while the view model can still be
 * reached.
 */
#include "ui/editor/EditorWindowController.h"

#include "editor/ProjectFolderFile.h"
#include "models/AppState.h"
#include "platform/Alerts.h"
#include "platform/AnalyticsClient.h"
#include "platform/OpenPanel.h"
#include "ui/editor/EditorRoot.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowGeometry.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/editor/toolbar/EditorToolbar.h"

#include <QGuiApplication>
#include <QScreen>

#include <system_error>

namespace tavren {
namespace {

// "name.tavren/" as a shell completes it names the same folder.
std::filesystem::path withoutTrailingSeparator(const std::filesystem::path& folder)
{
    // A path ending in a separator has an empty filename: "a/b.tavren/" becomes "a/b.tavren".
    // Otherwise its extension would read as empty, and it would compare unequal to the same folder
    // stored without the separator.
    return folder.has_filename() ? folder : folder.parent_path();
}

} // namespace

EditorWindowController::EditorWindowController(EditorWindowServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

EditorWindowController::~EditorWindowController()
{
    // The window has no parent to delete it. After a close the pointer is null and this does
    // nothing.
    delete window_;
}

void EditorWindowController::showOpenProjectPanel(std::optional<std::string> source)
{
    if (!services_.openPanel) {
        return;
    }
    OpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = true;
    options.message = "Select a Tavren project (.tavren)";
    options.prompt = "Open";
    options.packageExtension = ".tavren";
    if (services_.projectsFolder) {
        options.directory = services_.projectsFolder();
    }
    if (const std::optional<std::filesystem::path> chosen = services_.openPanel->run(options)) {
        openProject(*chosen, std::move(source));
    }
}

void EditorWindowController::openLastProject()
{
    if (const std::optional<std::filesystem::path> last = services_.appState->lastProjectURL()) {
        openProject(*last);
    } else {
        // Only this path carries a source, so reopening the last project directly sends no usage
        // signal.
        showOpenProjectPanel("menu");
    }
}

bool EditorWindowController::openProject(const std::filesystem::path& chosen, std::optional<std::string> source)
{
    const std::filesystem::path folder = withoutTrailingSeparator(chosen);
    // Tested first, so that a busy recording gets a beep at most and no dialog.
    if (services_.isRecordingBusy && services_.isRecordingBusy()) {
        if (services_.beep) {
            services_.beep();
        }
        return false;
    }
    // Only a project folder: the editor writes its edits into it and may later delete it.
    if (!isProjectFolder(folder)) {
        if (services_.alerts) {
            services_.alerts->showWarning("Invalid Project", "\"" + folder.filename().string() +
                                                                 "\" is not a Tavren project, or its screen "
                                                                 "recording is missing.");
        }
        return false;
    }
    // Asked only when the folder really changes; choosing the current one again just brings the
    // window forward. It comes before the state is set, so a cancelled question leaves the current
    // project as it was.
    if (services_.appState->currentProjectURL() != folder && !settleRunningExport()) {
        return false;
    }
    // Set before the window is shown, because a new EditorRoot is built from this state.
    services_.appState->setCurrentProjectURL(folder);
    showEditorWindow();
    if (source && services_.analytics) {
        services_.analytics->signal("project_opened", {{"source", *source}});
    }
    return true;
}

void EditorWindowController::openHandedOver(const std::vector<std::filesystem::path>& items)
{
    // Anything else is dropped without a message. The comparison is case-sensitive: "demo.tavren/"
    // passes, "demo.TAVREN" does not.
    if (items.empty() || withoutTrailingSeparator(items.front()).extension() != ".tavren") {
        return;
    }
    // A copy, since the queued call runs after this method has returned and items may be gone by
    // then.
    const std::filesystem::path folder = withoutTrailingSeparator(items.front());
    // Opened from the event loop, as the desktop's hand-over is not the place for a dialog.
    QMetaObject::invokeMethod(
        this, [this, folder] { openProject(folder, "file"); }, Qt::QueuedConnection);
}

void EditorWindowController::stepAside()
{
    // Returning here leaves aside_ as it is, so a second call while the window is already hidden
    // does not lose the promise to bring it back.
    if (!window_ || !window_->isVisible()) {
        return;
    }
    if (EditorViewModel* project = editorViewModel()) {
        project->pause();
    }
    window_->hide();
    aside_ = true;
}

void EditorWindowController::comeBack()
{
    // Only a window that stepAside hid is brought back, not one hidden in some other way.
    if (!aside_) {
        return;
    }
    aside_ = false;
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
}

void EditorWindowController::showEditorWindow()
{
    // Showing the window ends the absence, so a later comeBack has nothing left to do.
    aside_ = false;
    emit windowShowing();
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    // Made without a parent; the EditorWindow constructor takes it over as its child.
    auto* root = new EditorRoot(*services_.appState, *services_.preferences, services_.editorServices, services_.alerts);
    connect(root, &EditorRoot::openProjectRequested, this, [this] { showOpenProjectPanel(); });
    connect(root, &EditorRoot::projectEditorChanged, this, &EditorWindowController::editorViewModelChanged);
    connect(root, &EditorRoot::startRecordingRequested, this, &EditorWindowController::controlBarRequested);
    window_ = new EditorWindow(root);
    // Closing deletes the window, so the next showEditorWindow builds a new root, window and
    // toolbar.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    connect(window_, &EditorWindow::closing, this, &EditorWindowController::windowClosing);
    toolbar_ = new EditorToolbar(*window_, toolbarServices());
    connect(this, &EditorWindowController::editorViewModelChanged, toolbar_,
            [this] { toolbar_->setViewModel(editorViewModel()); });
    // The connection reports later changes only; a project editor that the root already has must
    // be passed on by hand.
    toolbar_->setViewModel(editorViewModel());
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    // The window has no frame yet, so this fits only its inside; EditorWindow fits the whole frame
    // once it is known.
    window_->setGeometry(fitWindowToScreen(QRect(window_->pos(), window_->size()),
                                           screen ? std::optional(screen->availableGeometry()) : std::nullopt));
    emit windowCreated(window_);
    services_.appState->setIsEditorVisible(true);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void EditorWindowController::closeEditorWindow()
{
    if (window_) {
        // close() leads through the closing signal to windowClosing, which saves and clears
        // window_. The lines below give the same end state when there was no window.
        window_->close();
    }
    window_ = nullptr;
    aside_ = false;
    services_.appState->setIsEditorVisible(false);
}

EditorWindow* EditorWindowController::editorWindow() const { return window_; }

EditorToolbar* EditorWindowController::toolbar() const { return toolbar_; }

// The result is the index of the chosen button in buttons, as settleRunningExport reads it.
int EditorWindowController::ask(const QString& title, const QString& message, const QStringList& buttons)
{
    return services_.ask ? services_.ask(title, message, buttons, window_)
                         : dialogs_.ask(title, message, buttons, window_);
}

bool EditorWindowController::settleRunningExport()
{
    ExportSheetView* sheet = toolbar_ ? toolbar_->exportSheet() : nullptr;
    if (!sheet || !sheet->isExporting()) {
        return true;
    }
    // The export has its own copy of the project and needs nothing of the editor, so it
    // may outlive the project on screen; only the user may stop it.
    const int answer = ask(QStringLiteral("Open another project while exporting?"),
                           QStringLiteral("The export goes on and its file is saved. If you stop it, its file "
                                          "won't be saved."),
                           {QStringLiteral("Keep Exporting"), QStringLiteral("Stop Exporting"), QStringLiteral("Cancel")});
    // The sheet may have gone or its export ended while the question was open, so the old pointer
    // is compared with the current sheet before it is followed.
    if (answer == 1 && sheet == (toolbar_ ? toolbar_->exportSheet() : nullptr) && sheet->isExporting()) {
        sheet->cancelExport();
    }
    // Keep (0) and stop (1) both let the other project open; Cancel (2) or any other value stays
    // with this one.
    return answer == 0 || answer == 1;
}

void EditorWindowController::requestExport()
{
    if (toolbar_) {
        toolbar_->openExportSheet();
    }
}

EditorToolbarServices EditorWindowController::toolbarServices()
{
    EditorToolbarServices toolbar;
    toolbar.appState = services_.appState;
    toolbar.preferences = services_.preferences;
    toolbar.analytics = services_.analytics;
    toolbar.isRecordingBusy = services_.isRecordingBusy;
    // This pointer and the lambdas below lead back into the controller, so they hold only while it
    // lives.
    toolbar.savePanel = services_.savePanel ? services_.savePanel : &dialogs_;
    toolbar.ask = services_.ask ? services_.ask
                                : [this](const QString& title, const QString& message, const QStringList& buttons,
                                         QWidget* window) { return dialogs_.ask(title, message, buttons, window); };
    toolbar.showOpenProjectPanel = [this] { showOpenProjectPanel(); };
    toolbar.closeEditorWindow = [this] { closeEditorWindow(); };
    toolbar.showControlBar = [this] { emit controlBarRequested(); };
    toolbar.exportOptions = services_.exportOptions;
    return toolbar;
}

EditorViewModel* EditorWindowController::editorViewModel() const
{
    // Looked up on each call instead of stored, as the root replaces its project editor with each
    // folder.
    ProjectEditor* editor = window_ ? window_->root()->projectEditor() : nullptr;
    return editor ? editor->viewModel().get() : nullptr;
}

void EditorWindowController::windowClosing()
{
    // Runs inside the window's close event. editorViewModel reaches the project through window_,
    // so that pointer is cleared last.
    if (EditorViewModel* viewModel = editorViewModel()) {
        viewModel->pause();
        viewModel->saveEditorState();
    }
    services_.appState->setIsEditorVisible(false);
    window_ = nullptr;
}

} // namespace tavren
