#pragma once
// The application's long-lived objects on the running system: the X11 input and cursor
// connections, the PulseAudio and V4L2 recorders, the FFmpeg players, and the state and
// managers built on them. main() makes one and hands its parts down; nothing below the
// application picks a real implementation for itself. Tests build the same objects on
// fakes through each one's own constructor.
//
// Made and destroyed on the main thread, after the QApplication and before it ends.

#include "editor/EditorViewModel.h"

#include <memory>

namespace tavren {

class AnalyticsClient;
class AppState;
class CaptureDeviceWatcher;
class CurrentCursorShape;
class GlobalShortcutManager;
class InputEventSource;
class KeyboardTracker;
class MouseTracker;
class PermissionsManager;
class PreferencesStore;
class RecordingManager;

class RealServices {
public:
    RealServices();
    ~RealServices();
    RealServices(const RealServices&) = delete;
    RealServices& operator=(const RealServices&) = delete;

    PreferencesStore& preferences() const;
    AppState& appState() const;
    AnalyticsClient& analytics() const;
    InputEventSource& input() const;
    CurrentCursorShape& cursorShape() const;
    MouseTracker& mouseTracker() const;
    KeyboardTracker& keyboardTracker() const;
    PermissionsManager& permissions() const;
    GlobalShortcutManager& shortcuts() const;
    RecordingManager& recordingManager() const;

    // What each editor window's view model is built on (FFmpeg players with PulseAudio sound).
    EditorServices editorServices() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace tavren
