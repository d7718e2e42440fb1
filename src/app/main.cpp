// Tavren: one process per user session that lives on with no window open. A later launch
// hands its arguments to the running one and ends.
#include "app/RealServices.h"

#include "export/ExportService.h"
#include "export/ExportWorkFolder.h"
#include "models/AppState.h"
#include "platform/LoginItem.h"
#include "platform/StandardFolders.h"
#include "platform/TerminationSignals.h"
#include "recording/RecordingManager.h"
#include "ui/kit/Dialogs.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/kit/X11WindowHints.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/RecordingFlow.h"
#include "ui/shell/SingleInstance.h"

#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// The taskbar stands where the other platform has a dock icon: the application's ordinary
// windows on screen leave it while recording and come back after. The floating panels are
// never in it.
void setWindowsShownInTaskbar(bool shown)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog)) {
            tavren::x11hints::setShownInTaskbar(*window, shown);
        }
    }
}

// Declared first in main() so that it goes last: an export whose window has closed may still
// be tearing down its encoder on its own thread, and the process must not unload the
// libraries under it.
struct ExportRoadsEndFirst {
    ExportRoadsEndFirst() = default;
    ExportRoadsEndFirst(const ExportRoadsEndFirst&) = delete;
    ExportRoadsEndFirst& operator=(const ExportRoadsEndFirst&) = delete;
    ~ExportRoadsEndFirst() { tavren::ExportService::waitForEveryRoad(std::chrono::seconds(10)); }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace tavren;
    const ExportRoadsEndFirst exportRoads;
    // The window class of every window follows this name; the screen capture leaves
    // windows of this class out of recordings.
    QApplication::setApplicationName("Tavren");
    QApplication::setDesktopFileName("tavren");
    QApplication application(argc, argv);

    QStringList arguments = application.arguments().mid(1);
    // An autostart launch says so, so that it starts quietly.
    const bool launchedAtLogin = arguments.removeAll(QString::fromUtf8(loginLaunchArgument.data(), qsizetype(loginLaunchArgument.size()))) > 0;
    if (SingleInstance::handOver(arguments)) {
        return 0;
    }
    SingleInstance instance;
    if (!instance.listen()) {
        // Another launch took the socket meanwhile.
        if (SingleInstance::handOver(arguments)) {
            return 0;
        }
        std::fprintf(stderr, "Tavren: cannot take the session's instance socket %s\n",
                     qPrintable(SingleInstance::socketPath()));
        return 1;
    }

    // What exports of an earlier run that died left unfinished; exports running in another
    // session's instance keep theirs.
    ExportWorkFolder::removeAbandoned(temporaryFolder());

    application.setQuitOnLastWindowClosed(false);
    theme::applyToApplication(application);
    application.setWindowIcon(icons::applicationIcon());

    RealServices services;
    AppState& appState = services.appState();
    Dialogs dialogs;
    RecordingManager& manager = services.recordingManager();
    // The editor, the recording windows and the shell reach each other through these
    // hooks; each is made below before any hook can run (all run from the event loop).
    RecordingFlow* recording = nullptr;
    AppDelegate* shell = nullptr;
    EditorWindowController editor(EditorWindowServices{
        &appState, &services.preferences(), &dialogs, &dialogs, &services.analytics(),
        [&services] { return services.editorServices(); }, [&manager] { return manager.projectsFolder(); },
        [&recording] { return recording->isRecordingBusy(); },
        [&recording] { recording->hideRecordingInterfaceForEditor(); }, [] { QApplication::beep(); },
        [&shell] { shell->showControlBar(); },
        [&shell](EditorWindow& window) { window.layout()->setMenuBar(shell->makeMenuBar(&window)); },
        /* savePanel: the kit's save dialog */ nullptr, /* ask: the kit's message box */ {}});
    RecordingFlow flow({appState, manager, services.preferences(), dialogs, &services.input(),
                        [&editor] { editor.showEditorWindow(); }, setWindowsShownInTaskbar,
                        [&editor] { editor.stepAside(); }, [&editor] { editor.comeBack(); }});
    recording = &flow;
    QObject::connect(&manager, &RecordingManager::captureInterrupted, &flow,
                     [&flow](std::exception_ptr error) { flow.stopRecording(error); });
    QObject::connect(&manager, &RecordingManager::recordingWarningChanged, &flow,
                     [&flow] { flow.handleRecordingWarningChanged(); });
    AutostartLoginItem loginItem(AutostartLoginItem::defaultEntryFile(), QCoreApplication::applicationFilePath().toStdString());
    AppDelegate delegate({appState, services.preferences(), manager, services.permissions(), services.shortcuts(),
                          services.analytics(), services.workspace(), dialogs, flow, editor, loginItem,
                          &services.input()});
    shell = &delegate;
    // Quitting saves the open project's edits.
    QObject::connect(&delegate, &AppDelegate::aboutToQuit, &editor, &EditorWindowController::closeEditorWindow);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &delegate,
                     &AppDelegate::requestTermination);
    // The session manager ends the session.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &delegate, &AppDelegate::requestQuit);
    QObject::connect(&instance, &SingleInstance::handedOver, &delegate, &AppDelegate::handleHandOver);

    QTimer::singleShot(0, &delegate, [&] {
        delegate.applicationDidFinishLaunching(launchedAtLogin);
        if (!arguments.isEmpty()) {
            delegate.handleHandOver(arguments);
        }
    });
    return application.exec();
}
