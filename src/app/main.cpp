// A stand-in application for trying the recording road before the shell's delegate owns
// the flow: the control bar at launch, an editor placeholder titled "Tavren" after a stop.
#include "app/RealServices.h"
#include "models/AppState.h"
#include "recording/RecordingManager.h"
#include "ui/kit/Dialogs.h"
#include "ui/kit/Theme.h"
#include "ui/shell/RecordingFlow.h"

#include <QApplication>
#include <QLabel>

using namespace tavren;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavren");
    theme::applyToApplication(app);
    Dialogs dialogs;
    QLabel editor;
    editor.setWindowTitle("Tavren");
    editor.resize(800, 500);
    RealServices services;
    RecordingManager& manager = services.recordingManager();
    AppState& appState = services.appState();
    RecordingFlow flow({appState, manager, services.preferences(), dialogs, &services.input(),
                        [&] {
                            editor.setText(QString::fromStdString(appState.currentProjectURL()->string()));
                            editor.show();
                        },
                        [](bool) {}});
    QObject::connect(&manager, &RecordingManager::captureInterrupted, &flow,
                     [&flow](std::exception_ptr e) { flow.stopRecording(e); });
    QObject::connect(&manager, &RecordingManager::recordingWarningChanged, &flow,
                     [&flow] { flow.handleRecordingWarningChanged(); });
    appState.setHasScreenRecordingPermission(true);
    flow.showControlBar();
    return app.exec();
}
