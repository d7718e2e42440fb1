#pragma once
// Brings project folders into the editor window: the open panel, the last project, folders
// handed over by the desktop, the test that makes a folder a project, and the window's life
// (shown once, brought forward later, saving the edits when it closes). The application
// shell owns one and calls it from its menus; the window's own buttons call it too.
// Main thread only.

#include "editor/EditorViewModel.h"
#include "export/ExportService.h"
#include "ui/kit/Dialogs.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

class Alerts;
class AnalyticsClient;
class AppState;
class EditorWindow;
class EditorToolbar;
struct EditorToolbarServices;
class OpenPanel;
class PreferencesStore;
class SavePanel;

struct EditorWindowServices {
    AppState* appState = nullptr;
    PreferencesStore* preferences = nullptr;
    OpenPanel* openPanel = nullptr;
    // Shows "Invalid Project" and the view models' warnings.
    Alerts* alerts = nullptr;
    AnalyticsClient* analytics = nullptr;
    // What each opened project's view model gets.
    std::function<EditorServices()> editorServices;
    // Where the open panel starts (the projects folder; it need not exist).
    std::function<std::filesystem::path()> projectsFolder;
    // While a countdown, a start, a recording or a stop is under way, nothing opens.
    std::function<bool()> isRecordingBusy;
    std::function<void()> beep;
    // Where exports go (the export sheet); null: the kit's save dialog.
    SavePanel* savePanel = nullptr;
    // The toolbar's and the window's questions (deleting a project, opening another one
    // while exporting); null: the kit's message box.
    std::function<int(const QString& title, const QString& message, const QStringList& buttons, QWidget* window)> ask;
    // What the export sheet's exports are built with; tests replace parts of it.
    ExportServiceOptions exportOptions;
};

class EditorWindowController final : public QObject {
    Q_OBJECT

public:
    explicit EditorWindowController(EditorWindowServices services, QObject* parent = nullptr);
    ~EditorWindowController() override;

    // Runs the open panel in the projects folder and opens the choice with `source`
    // ("menu" sends the usage signal); cancelling does nothing.
    void showOpenProjectPanel(std::optional<std::string> source = std::nullopt);
    // The last project when its folder still exists, else the open panel ("menu").
    void openLastProject();
    // Opens a folder that holds "screen.mov"; shows "Invalid Project" for one that does
    // not, beeps while recording. While the project on screen exports, another folder opens
    // only once the user has said whether the export goes on. True when the folder opened.
    bool openProject(const std::filesystem::path& folder, std::optional<std::string> source = std::nullopt);
    // Folders the desktop hands over: only the first, and only with the ".tavren" extension.
    void openHandedOver(const std::vector<std::filesystem::path>& items);
    void showEditorWindow();
    void closeEditorWindow();
    // While the recording interface is up the window leaves the screen (its playback
    // paused), so that it hides nothing that is picked or recorded; it comes back as it
    // was when the interface goes without a recording. Showing it ends the absence too.
    void stepAside();
    void comeBack();
    bool isAside() const { return aside_; }
    // The Export command of the menus: opens the export sheet over the project on screen,
    // as the toolbar's Export does; nothing on the welcome face or without a window.
    void requestExport();

    EditorWindow* editorWindow() const;
    // The window's toolbar; none without a window.
    EditorToolbar* toolbar() const;
    // The view model of the project on screen; null on the welcome face and without a
    // window. The toolbar, the export sheet and the shell reach the open project here.
    EditorViewModel* editorViewModel() const;

signals:
    void editorViewModelChanged();
    // The window is about to show: the control bar, the recording panel, the camera bubble
    // and the dimming go and the level meter stops, as the editor and the recording
    // interface never show together.
    void windowShowing();
    // The welcome face's or the toolbar's "Start Recording".
    void controlBarRequested();
    // A window was made and not yet shown: the shell may give it its menu bar.
    void windowCreated(tavren::EditorWindow* window);

private:
    void windowClosing();
    int ask(const QString& title, const QString& message, const QStringList& buttons);
    // False when the user would rather stay with the project whose export runs.
    bool settleRunningExport();
    EditorToolbarServices toolbarServices();

    EditorWindowServices services_;
    Dialogs dialogs_; // stands in for the services' save panel and questions when none is given
    QPointer<EditorWindow> window_;
    QPointer<EditorToolbar> toolbar_;
    bool aside_ = false;
};

} // namespace tavren
