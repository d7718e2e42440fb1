/*
 * Probes four access rights off the main thread and publishes the results on it.
 * checkAllPermissions gathers them into a local PermissionFlags; apply then updates flags_, emits
 * a signal for each one that changed and copies all four to AppState. The request methods only
 * bring up a prompt or a settings page and leave flags_ alone, so a new check is needed to see the
 * outcome. Queued work holds a weak pointer to alive_ and gives up once the manager is gone.
 */
#include "capture/PermissionsManager.h"

#include "capture/CaptureError.h"
#include "platform/ChangeValue.h"
#include "platform/DebugLog.h"
#include "platform/MainThread.h"

namespace tavren {

PermissionsManager::PermissionsManager(std::shared_ptr<PrivacyAccess> access, std::shared_ptr<Workspace> workspace,
                                       AppState& appState, QObject* parent)
    : QObject(parent), access_(std::move(access)), workspace_(std::move(workspace)), appState_(appState)
{
    // One probe at a time, so answers arrive in the order the checks were asked for.
    probes_.setMaxThreadCount(1);
    // The manager may be destroyed before the main thread gets to this first check, hence the weak
    // pointer.
    postToMain([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) {
            checkAllPermissions();
        }
    });
}

PermissionsManager::~PermissionsManager()
{
    // Probes still running finish; their results then find the manager gone.
    alive_.reset();
}

bool PermissionsManager::checkScreenRecordingPermission()
{
    // Listing the screen's content is itself the test: success counts even with no windows found,
    // and any exception counts as denied, whatever its cause.
    try {
        const ShareableContent content = access_->probeScreen();
        debugLog("✅ Screen recording permission granted. Found " + std::to_string(content.displays.size())
                 + " displays, " + std::to_string(content.windows.size()) + " windows");
        return true;
    } catch (...) {
        debugLog("❌ Screen recording permission denied. Error: " + describeError(std::current_exception()));
        return false;
    }
}

// The callback may be empty. It runs on the main thread after apply, so it sees the new flags, and
// it is not called if the manager has gone by then.
void PermissionsManager::checkAllPermissions(std::function<void()> done)
{
    // Every probe may wait on a server, so all of them run off the main thread.
    probes_.start([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)] {
        if (alive.expired()) {
            return;
        }
        // Filled locally so that the worker never touches flags_, which apply changes on the main
        // thread.
        PermissionFlags probed;
        probed.hasScreenRecordingPermission = checkScreenRecordingPermission();
        // Only an explicit grant counts; a right not yet decided reads as false, just like a
        // refused one.
        probed.hasMicrophonePermission =
            access_->authorizationStatus(CaptureMediaType::audio) == AuthorizationStatus::authorized;
        probed.hasCameraPermission =
            access_->authorizationStatus(CaptureMediaType::video) == AuthorizationStatus::authorized;
        probed.hasAccessibilityPermission = access_->isTrustedForAccessibility();
        postToMain([this, alive, probed, done] {
            // Checked again because the manager can go away while the probes run.
            if (alive.expired()) {
                return;
            }
            apply(probed);
            if (done) {
                done();
            }
        });
    });
}

void PermissionsManager::apply(const PermissionFlags& probed)
{
    // Signals go out one by one, before AppState is updated, so a directly connected slot still
    // finds the old values there and flags further down not yet applied.
    if (changeValue(flags_.hasScreenRecordingPermission, probed.hasScreenRecordingPermission)) {
        emit hasScreenRecordingPermissionChanged(flags_.hasScreenRecordingPermission);
    }
    if (changeValue(flags_.hasMicrophonePermission, probed.hasMicrophonePermission)) {
        emit hasMicrophonePermissionChanged(flags_.hasMicrophonePermission);
    }
    if (changeValue(flags_.hasCameraPermission, probed.hasCameraPermission)) {
        emit hasCameraPermissionChanged(flags_.hasCameraPermission);
    }
    if (changeValue(flags_.hasAccessibilityPermission, probed.hasAccessibilityPermission)) {
        emit hasAccessibilityPermissionChanged(flags_.hasAccessibilityPermission);
    }
    // All four are handed over each time, changed or not, so AppState matches flags_ after every
    // check.
    appState_.setHasScreenRecordingPermission(flags_.hasScreenRecordingPermission);
    appState_.setHasMicrophonePermission(flags_.hasMicrophonePermission);
    appState_.setHasCameraPermission(flags_.hasCameraPermission);
    appState_.setHasAccessibilityPermission(flags_.hasAccessibilityPermission);
}

bool PermissionsManager::request(CaptureMediaType type, const char* settingsLink)
{
    // A prompt is requested only while the user has not decided; after that the way to change the
    // answer is the settings page. True means the request was made or the page opened, not that
    // access was granted.
    if (access_->authorizationStatus(type) == AuthorizationStatus::notDetermined) {
        access_->requestAccess(type);
        return true;
    }
    return workspace_->openURL(settingsLink);
}

bool PermissionsManager::requestMicrophonePermission()
{
    return request(CaptureMediaType::audio, microphoneSettingsLink);
}

bool PermissionsManager::requestCameraPermission()
{
    return request(CaptureMediaType::video, cameraSettingsLink);
}

// Goes through the same single-threaded queue as the checks, so it waits behind a probe still
// running. The callback must not be empty, since it is called without a test.
void PermissionsManager::requestPermission(CaptureMediaType type, std::function<void(bool shown)> shown)
{
    probes_.start([this, alive = std::weak_ptr<int>(alive_), receiver = QPointer<PermissionsManager>(this), type,
                   shown = std::move(shown)] {
        if (alive.expired()) {
            return;
        }
        const bool answer = type == CaptureMediaType::audio ? requestMicrophonePermission() : requestCameraPermission();
        postTo(receiver, [answer, shown](PermissionsManager&) { shown(answer); });
    });
}

bool PermissionsManager::openScreenRecordingSettings()
{
    // Skips the status query that request makes and goes straight to the settings page.
    return workspace_->openURL(screenRecordingSettingsLink);
}

} // namespace tavren
