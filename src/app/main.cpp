// A stand-in application for trying the recording road before the shell's delegate owns
// the flow: the control bar at launch, an editor placeholder titled "Tavren" after a stop.
#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "platform/input/InputEventSource.h"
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
    RecordingManager& manager = RecordingManager::shared();
    RecordingFlow flow({AppState::shared(), manager, PreferencesStore::standard(), dialogs, &systemInputSource(),
                        [&] {
                            editor.setText(QString::fromStdString(AppState::shared().currentProjectURL()->string()));
                            editor.show();
                        },
                        [](bool) {}});
    manager.setOnCaptureInterrupted([&](std::exception_ptr e) { flow.stopRecording(e); });
    manager.setOnRecordingWarningChanged([&] { flow.handleRecordingWarningChanged(); });
    AppState::shared().setHasScreenRecordingPermission(true);
    flow.showControlBar();
    return app.exec();
}
