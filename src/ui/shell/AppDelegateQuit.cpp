// Quitting: every road out of the application comes to requestQuit, which asks before
// stopping an export, cancels a countdown and lets a recording that is starting, running
// or stopping end as a complete project before the process ends.
#include "ui/shell/AppDelegate.h"

#include "capture/GlobalShortcutManager.h"
#include "export/ExportService.h"
#include "platform/DebugLog.h"
#include "ui/shell/RecordingFlow.h"
#include "ui/kit/Dialogs.h"

#include <QApplication>

#include <filesystem>

namespace tavren {

void AppDelegate::requestQuit()
{
    quit(true);
}

void AppDelegate::requestTermination()
{
    quit(false);
}

void AppDelegate::quit(bool askAboutExports)
{
    if (isQuitting_) {
        return;
    }
    const std::set<std::filesystem::path> exports = ExportService::runningOutputs();
    if (!exports.empty()) {
        const int answer = !askAboutExports ? 1
                                            : services_.dialogs.ask("Quit while exporting?",
                                                                    "The export will stop and its file won't be saved.",
                                                                    {"Keep Exporting", "Quit"},
                                                                    QApplication::activeWindow());
        if (answer != 1) {
            return;
        }
        for (const auto& file : exports) {
            std::error_code ignored;   // a file already gone or not removable stays behind silently
            std::filesystem::remove(file, ignored);
        }
    }
    isQuitting_ = true;
    // Only the countdown goes: cancelling it as Escape does would bring back the control
    // bar and start the camera just before the end.
    if (services_.flow.activity().isCountingDown) {
        services_.flow.hideCountdown();
    }
    if (!isRecordingBusy()) {
        applicationWillTerminate();
        return;
    }
    // A start or stop under way ends first; a running recording is finished and saved.
    debugLog("[AppDelegate] Quitting waits for the recording to end");
    services_.flow.stopForQuit([this] { applicationWillTerminate(); });
}

void AppDelegate::applicationWillTerminate()
{
    services_.shortcuts.stopListening();
    // Listeners save what must not be lost (the open project's edits) now.
    emit aboutToQuit();
    QCoreApplication::exit(0);
}

} // namespace tavren
