#pragma once
// The capture backends of this system: the X11 screen, PulseAudio's inputs and the V4L2
// cameras, made once by the wiring. The application and the tests that record for real
// build their recording manager here, around parts of their own; every recorder must go
// before the object that made it.

#include "capture/MouseTracker.h"
#include "platform/PreferencesStore.h"
#include "platform/StandardFolders.h"
#include "platform/audio/PulseAudioInput.h"
#include "platform/camera/LinuxCameraBackend.h"
#include "platform/x11/X11ScreenCapture.h"
#include "recording/CaptureRecorders.h"
#include "recording/RecordingDisplays.h"
#include "recording/RecordingManager.h"

#include <memory>

namespace tavren {

class InputEventSource;

// What a recording manager listens through, asks and reports to; the caller keeps each
// of them for longer than the manager.
struct RecordingManagerParts {
    InputEventSource& input;
    MouseTracker& mouseTracker;
    KeyboardTracker& keyboardTracker;
    PermissionsManager& permissions;
    PrivacyAccess& privacy;
    AppState& appState;
    PreferencesStore& preferences;
    AnalyticsClient& analytics;
    // Follows microphones and cameras that come and go; none: the lists stay as read.
    CaptureDeviceWatcher* deviceWatcher = nullptr;
    // Reads the screen instead of the system's X11 capture, and outlives the manager; a
    // test slows or filters the capture this way.
    ScreenCaptureBackend* screen = nullptr;
};

class SystemCapture {
public:
    CaptureRecorders makeRecorders(PreferencesStore& preferences)
    {
        return makeServiceRecorders({screen_, audio_, camera_}, preferences);
    }

    // A recording manager on these backends, the desktop's displays and the system clock;
    // new projects go to "Tavren Projects" in Documents unless the preferences say otherwise.
    std::unique_ptr<RecordingManager> makeRecordingManager(const RecordingManagerParts& parts)
    {
        RecordingManager::Dependencies dependencies;
        dependencies.recorders =
            makeServiceRecorders({parts.screen ? *parts.screen : screen_, audio_, camera_}, parts.preferences);
        dependencies.mouseTracker = &parts.mouseTracker;
        dependencies.keyboardTracker = &parts.keyboardTracker;
        dependencies.canCreateEventTap = [&input = parts.input] { return MouseTracker::canCreateEventTap(input); };
        dependencies.permissions = &parts.permissions;
        dependencies.privacy = &parts.privacy;
        dependencies.appState = &parts.appState;
        dependencies.preferences = &parts.preferences;
        dependencies.analytics = &parts.analytics;
        dependencies.displays = makeDesktopDisplays();
        dependencies.clock = std::make_unique<SystemRecordingClock>();
        dependencies.deviceWatcher = parts.deviceWatcher;
        dependencies.defaultProjectsFolder = documentsFolder() / "Tavren Projects";
        return std::make_unique<RecordingManager>(std::move(dependencies));
    }

private:
    X11ScreenCapture screen_;
    PulseAudioInput audio_;
    LinuxCameraBackend camera_;
};

} // namespace tavren
