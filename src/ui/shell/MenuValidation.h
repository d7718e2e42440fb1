#pragma once
// Which menu commands can run now: one rule for the main menu, the tray menu and their
// shortcuts, decided from the recording's and the editor's state.

namespace tavren {

enum class MenuCommand {
    about, checkForUpdates, whatsNew, settings, quit,
    newRecording, openProject, openLastProject, exportProject, closeWindow,
    undo, redo, cut, copy, paste, selectAll,
    stopRecording,
};

struct MenuContext {
    bool isCountingDown = false;
    bool isCapturing = false;         // the screen recorder runs
    bool isStarting = false;          // the recording manager starts a recording
    bool isStoppingRecording = false;
    bool editorIsKeyWindow = false;
    bool projectIsLoaded = false;     // the editor's view model has loaded its project

    // A countdown, a capture, a start or a stop is under way.
    bool isRecordingBusy() const { return isCountingDown || isCapturing || isStarting || isStoppingRecording; }
};

bool isMenuCommandEnabled(MenuCommand command, const MenuContext& context);

} // namespace tavren
