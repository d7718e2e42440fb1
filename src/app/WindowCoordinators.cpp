/*
 * Builds the recording flow, the editor controller and the shell from the application's services,
 * then joins them with Qt signals. The helper functions each translate RealServices into the set
 * of references, pointers and callbacks that one of the three takes. The flow is handed to the
 * editor, and both are handed to the shell; requests the other way travel as signals connected in
 * the constructor.
 */
#include "app/WindowCoordinators.h"

#include "app/RealServices.h"
#include "recording/RecordingManager.h"
#include "ui/editor/EditorWindow.h"
#include "ui/kit/Dialogs.h"
#include "ui/kit/X11WindowHints.h"

#include <QApplication>
#include <QLayout>
#include <QMenuBar>

namespace tavren {

namespace {

// The taskbar stands where the other platform has a dock icon: the application's ordinary
// windows on screen leave it while recording and come back after. The floating panels are
// never in it.
void setWindowsShownInTaskbar(bool shown)
{
    // windowType() leaves out the hint flags, so a plain comparison works whatever hints a window
    // carries. Tool windows and popups match neither type and are passed over, as are windows
    // hidden at the moment of the call.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog)) {
            x11hints::setShownInTaskbar(*window, shown);
        }
    }
}

RecordingFlow::Services recordingFlowServices(RealServices& services, Dialogs& dialogs)
{
    return {.state = services.appState(),
            .manager = services.recordingManager(),
            .preferences = services.preferences(),
            .alerts = dialogs,
            .input = &services.input(),
            .setDockIconVisible = setWindowsShownInTaskbar};
}

EditorWindowServices editorWindowServices(RealServices& services, Dialogs& dialogs, const RecordingFlow& flow)
{
    // The callbacks copy pointers to the services, the manager and the flow, not to this
    // function's parameters, so they remain usable after it returns, as long as those objects
    // live. They ask anew at each call, so the editor gets the current projects folder and busy
    // state.
    return {.appState = &services.appState(),
            .preferences = &services.preferences(),
            .openPanel = &dialogs,
            .alerts = &dialogs,
            .analytics = &services.analytics(),
            .editorServices = [services = &services] { return services->editorServices(); },
            .projectsFolder = [manager = &services.recordingManager()] { return manager->projectsFolder(); },
            .isRecordingBusy = [flow = &flow] { return flow->isRecordingBusy(); },
            .beep = [] { QApplication::beep(); },
            .savePanel = nullptr, // the kit's save dialog
            .ask = {},            // the kit's message box
            .exportOptions = {}};
}

AppDelegate::Services shellServices(RealServices& services, Dialogs& dialogs, LoginItemService& loginItem,
                                    RecordingFlow& flow, EditorWindowController& editor)
{
    return {.appState = services.appState(),
            .preferences = services.preferences(),
            .recordingManager = services.recordingManager(),
            .permissions = services.permissions(),
            .shortcuts = services.shortcuts(),
            .analytics = services.analytics(),
            .workspace = services.workspace(),
            .dialogs = dialogs,
            .flow = flow,
            .editor = editor,
            .loginItem = loginItem,
            .input = &services.input()};
}

} // namespace

// Members are initialised in the order the class declares them, not the order of this list. flow_
// must therefore be declared before editor_, and both before shell_, since each later one is given
// the earlier ones.
WindowCoordinators::WindowCoordinators(RealServices& services, Dialogs& dialogs, LoginItemService& loginItem)
    : flow_(recordingFlowServices(services, dialogs)),
      editor_(editorWindowServices(services, dialogs, flow_)),
      shell_(shellServices(services, dialogs, loginItem, flow_, editor_))
{
    RecordingManager& manager = services.recordingManager();
    // Passes the error on, so the flow stops the recording knowing why it broke off. Naming flow_
    // as the receiver ends the connection when flow_ is destroyed, so the lambda can't run on a
    // dead object.
    QObject::connect(&manager, &RecordingManager::captureInterrupted, &flow_,
                     [this](std::exception_ptr error) { flow_.stopRecording(error); });
    QObject::connect(&manager, &RecordingManager::recordingWarningChanged, &flow_,
                     &RecordingFlow::handleRecordingWarningChanged);

    // The editor and the recording interface never show together.
    QObject::connect(&flow_, &RecordingFlow::editorWindowRequested, &editor_, &EditorWindowController::showEditorWindow);
    QObject::connect(&flow_, &RecordingFlow::recordingInterfaceShowing, &editor_, &EditorWindowController::stepAside);
    QObject::connect(&flow_, &RecordingFlow::recordingInterfaceGone, &editor_, &EditorWindowController::comeBack);
    // The opposite direction to the connections above: there the editor follows the flow, here the
    // flow gives way once an editor window shows.
    QObject::connect(&editor_, &EditorWindowController::windowShowing, &flow_,
                     &RecordingFlow::hideRecordingInterfaceForEditor);

    QObject::connect(&editor_, &EditorWindowController::controlBarRequested, &shell_, &AppDelegate::showControlBar);
    // A menu bar widget can sit in only one window, so each new editor window gets its own. The
    // window must already have a layout when windowCreated is emitted, as the pointer is used
    // unchecked.
    QObject::connect(&editor_, &EditorWindowController::windowCreated, &shell_,
                     [this](EditorWindow* window) { window->layout()->setMenuBar(shell_.makeMenuBar(window)); });
    // Quitting saves the open project's edits.
    QObject::connect(&shell_, &AppDelegate::aboutToQuit, &editor_, &EditorWindowController::closeEditorWindow);
}

} // namespace tavren
