#pragma once
// The three coordinators of the application's windows, made in an order that lets each
// take those before it by reference: the recording flow, the editor window controller, then
// the shell. What an earlier one asks of a later one travels by signal, connected here, so
// no coordinator holds a way to another that does not exist yet.
//
// Made after the real services and the dialogs and destroyed before them; main thread only.

#include "ui/editor/EditorWindowController.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/RecordingFlow.h"

namespace tavren {

class Dialogs;
class LoginItemService;
class RealServices;

class WindowCoordinators {
public:
    WindowCoordinators(RealServices& services, Dialogs& dialogs, LoginItemService& loginItem);
    WindowCoordinators(const WindowCoordinators&) = delete;
    WindowCoordinators& operator=(const WindowCoordinators&) = delete;

    RecordingFlow& flow() { return flow_; }
    EditorWindowController& editor() { return editor_; }
    AppDelegate& shell() { return shell_; }

private:
    RecordingFlow flow_;
    EditorWindowController editor_;
    AppDelegate shell_;
};

} // namespace tavren
