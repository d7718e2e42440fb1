// Creation, the observation rule of the fields, the shell's callbacks and the warnings.
#include "recording/RecordingManager.h"

#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"
#include "capture/PermissionsManager.h"
#include "models/AppState.h"
#include "platform/AnalyticsClient.h"
#include "platform/CaptureDeviceWatcher.h"
#include "platform/MainThread.h"
#include "platform/privacy/PrivacyAccess.h"


namespace tavren {

MainTask<> SystemRecordingClock::sleep(std::chrono::milliseconds delay)
{
    co_await sleepOnMain(delay);
}

// Every pointer except deviceWatcher is dereferenced here and must not be null. These objects are
// held by reference, not owned, so they have to outlive the manager; the recorders, displays and
// clock are moved in and owned.
RecordingManager::RecordingManager(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , screen_(std::move(dependencies.recorders.screen))
    , microphone_(std::move(dependencies.recorders.microphone))
    , camera_(std::move(dependencies.recorders.camera))
    , mouseTracker_(*dependencies.mouseTracker)
    , keyboardTracker_(*dependencies.keyboardTracker)
    , canCreateEventTap_(std::move(dependencies.canCreateEventTap))
    , permissions_(*dependencies.permissions)
    , privacy_(*dependencies.privacy)
    , appState_(*dependencies.appState)
    , preferences_(*dependencies.preferences)
    , analytics_(*dependencies.analytics)
    , displays_(std::move(dependencies.displays))
    , clock_(std::move(dependencies.clock))
    , defaultProjectsFolder_(std::move(dependencies.defaultProjectsFolder))
{
    // The recorders are owned here and call back on the main thread only while they live.
    screen_->setOnInterrupted([this](std::exception_ptr error) { handleCaptureInterrupted(error); });
    // The description is read when the failure arrives, not when the callback is set, so the
    // warning names the device described at that moment.
    microphone_->setOnDeviceFailed([this] {
        setWarning(microphoneWarning, recordingMicrophoneDescription_ +
                                          " stopped working. The rest of this recording may have no microphone audio.");
    });
    camera_->setOnDeviceFailed([this] {
        setWarning(cameraWarning,
                   recordingCameraDescription_ + " stopped working. The rest of this recording may have no camera video.");
    });
    if (dependencies.deviceWatcher) {
        // A later turn of the main thread, never inside the notice itself.
        connect(dependencies.deviceWatcher, &CaptureDeviceWatcher::devicesChanged, this,
                [this] { postToSelf([this] { handleCaptureDevicesChanged(); }); });
    }
}

RecordingManager::~RecordingManager() = default;

// Compares the pointers only and does not stop the timer it replaces. Callers run invalidateTimer
// first, otherwise the old timer, a child of the manager, would go on firing beside the new one.
void RecordingManager::setTimer(QTimer*& field, QTimer* timer, Field which)
{
    if (field != timer) {
        field = timer;
        emit changed(which);
    }
}

// Does nothing on an empty field, so it can be called repeatedly. Deletion waits for the event
// loop, which lets this be called from the timer's own timeout handler.
void RecordingManager::invalidateTimer(QTimer*& field, Field which)
{
    if (field) {
        field->stop();
        field->deleteLater();
        setTimer(field, nullptr, which);
    }
}

// The returned timer is already running, and it first fires after one whole interval, not at once.
QTimer* RecordingManager::makeRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> onFire)
{
    // A child of the manager: it fires only while the manager lives.
    auto* timer = new QTimer(this);
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this, std::move(onFire));
    timer->start();
    return timer;
}

void RecordingManager::postToSelf(std::function<void()> task)
{
    // Dropped when the manager is gone before its turn comes.
    postTo<RecordingManager>(this, [task = std::move(task)](RecordingManager&) { task(); });
}

// Each key holds one text, so a later warning for the same key replaces the earlier one. The
// change is made on a copy because setWarnings compares it with the current map to decide whether
// anything is announced.
void RecordingManager::setWarning(std::string_view key, std::string text)
{
    auto warnings = warnings_;
    warnings.insert_or_assign(std::string(key), std::move(text));
    setWarnings(std::move(warnings));
}

void RecordingManager::removeWarning(std::string_view key)
{
    auto warnings = warnings_;
    // The map's transparent comparison finds a string_view without building a string. An absent
    // key leaves the copy equal to the current map, and setWarnings then stays silent.
    if (const auto found = warnings.find(key); found != warnings.end()) {
        warnings.erase(found);
    }
    setWarnings(std::move(warnings));
}

void RecordingManager::clearWarnings()
{
    setWarnings({});
}

void RecordingManager::setWarnings(std::map<std::string, std::string, std::less<>> warnings)
{
    if (warnings == warnings_) {
        return;
    }
    // Stored before the first signal, so a listener that calls warnings() already sees the new
    // set.
    warnings_ = std::move(warnings);
    emit changed(Field::warnings);
    // The lines follow the map's key order: texts A under "camera" and B under "microphone" give
    // "A\nB", whichever was set first. An empty map hands on nullopt rather than an empty string.
    // The application state is updated before recordingWarningChanged, so its listeners find the
    // joined text in place.
    std::optional<std::string> joined;
    for (const auto& [key, text] : warnings_) {
        joined = joined ? *joined + "\n" + text : text;
    }
    appState_.setRecordingWarning(std::move(joined));
    emit recordingWarningChanged();
}

} // namespace tavren
