/*
 * Builds the long-lived services as the members of one Parts object and hands out references to
 * them. The default initialisers do the wiring: each passes earlier members to a later one's
 * constructor, so moving a declaration changes what is ready when. The references stay good only
 * as long as the RealServices object, apart from the shared preferences and analytics, which Parts
 * merely refers to.
 */
#include "app/RealServices.h"

#include "app/HookedPrivacyAccess.h"
#include "app/SystemCapture.h"

#include "capture/CurrentCursorShape.h"
#include "capture/GlobalShortcutManager.h"
#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"
#include "capture/PermissionsManager.h"
#include "editor/FFmpegEditorMedia.h"
#include "models/AppState.h"
#include "models/CursorTypeDetector.h"
#include "platform/AnalyticsClient.h"
#include "platform/CaptureDeviceWatcher.h"
#include "platform/PreferencesStore.h"
#include "platform/Workspace.h"
#include "platform/privacy/PrivacyAccess.h"
#include "platform/x11/ThemeCursors.h"
#include "platform/x11/X11CursorShapeSource.h"
#include "platform/x11/X11InputSource.h"
#include "recording/RecordingManager.h"

namespace tavren {

// In the order they are built: each part uses only those above it, and they are torn
// down in reverse, so that no tracker outlives the input connection it holds taps on.
struct RealServices::Parts {
    PreferencesStore& preferences = PreferencesStore::standard();
    AnalyticsClient& analytics = AnalyticsClient::shared();
    AppState appState{preferences};
    X11InputSource input;
    X11CursorShapeSource cursorSource;
    CurrentCursorShape cursorShape{
        cursorSource, std::make_shared<const CursorTypeDetector>(
                          std::make_shared<const ThemeSystemCursors>(ThemeSystemCursors::fromEnvironment()))};
    // The callback holds the address of this Parts. That works because Parts sits on the heap
    // behind a unique_ptr and never moves.
    MouseTracker mouseTracker{input, [this] { return cursorShape.detect(); }};
    KeyboardTracker keyboardTracker{input, preferences};
    // Test hooks may stand in for the probes (a consent prompt cannot run under test).
    std::shared_ptr<PrivacyAccess> privacy = makePrivacyAccess();
    std::shared_ptr<DesktopWorkspace> workspace = std::make_shared<DesktopWorkspace>();
    PermissionsManager permissions{privacy, workspace, appState};
    GlobalShortcutManager shortcuts{input, preferences, appState};
    CaptureDeviceWatcher deviceWatcher;
    SystemCapture capture;
    // The braces fill RecordingManagerParts by position, so this order must follow that struct's.
    // Its last field, screen, is left out and stays null, which selects the capture object's own
    // X11 screen. The manager comes after capture because its recorders use the backends inside it
    // and must be destroyed first.
    std::unique_ptr<RecordingManager> recordingManager = capture.makeRecordingManager(
        {input, mouseTracker, keyboardTracker, permissions, *privacy, appState, preferences, analytics, &deviceWatcher});
    std::shared_ptr<FFmpegEditorMedia> editorMedia = std::make_shared<FFmpegEditorMedia>();
};

RealServices::RealServices() : parts_(std::make_unique<Parts>()) {}

// Defaulted here rather than in the header, since the unique_ptr can delete Parts only where its
// full definition is known.
RealServices::~RealServices() = default;

PreferencesStore& RealServices::preferences() const { return parts_->preferences; }
AppState& RealServices::appState() const { return parts_->appState; }
AnalyticsClient& RealServices::analytics() const { return parts_->analytics; }
InputEventSource& RealServices::input() const { return parts_->input; }
CurrentCursorShape& RealServices::cursorShape() const { return parts_->cursorShape; }
MouseTracker& RealServices::mouseTracker() const { return parts_->mouseTracker; }
KeyboardTracker& RealServices::keyboardTracker() const { return parts_->keyboardTracker; }
PermissionsManager& RealServices::permissions() const { return parts_->permissions; }
Workspace& RealServices::workspace() const { return *parts_->workspace; }
GlobalShortcutManager& RealServices::shortcuts() const { return parts_->shortcuts; }
RecordingManager& RealServices::recordingManager() const { return *parts_->recordingManager; }

// Each call fills a new EditorServices, yet they all share one media object. The shared pointer
// keeps that object alive for its holders, while analytics is passed as a bare pointer and is not
// owned.
EditorServices RealServices::editorServices() const
{
    EditorServices services;
    services.analytics = &parts_->analytics;
    services.media = parts_->editorMedia;
    return services;
}

} // namespace tavren
