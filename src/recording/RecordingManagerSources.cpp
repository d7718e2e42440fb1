// The lists of displays, windows, microphones and cameras, devices that come and go, and
// the device names the warnings use.
#include "recording/RecordingManager.h"

#include "models/AppState.h"
#include "platform/Logger.h"
#include "platform/PreferencesStore.h"
#include "platform/privacy/PrivacyAccess.h"

#include <algorithm>
#include <cctype>

namespace tavren {
namespace {

// Keeps the lists of displays, windows, microphones and cameras current and adjusts the selection
// to them. A full refresh queries the screen recorder through runOffMain, then updates permissions
// and devices, and fills selections that are still empty. A device change re-reads only
// microphones and cameras and compares them with the IDs listed before. Both paths go through
// updateDeviceNames, which also stores names in the preferences, where the warning texts look them
// up.
constexpr Logger logger("RecordingManager");

template <typename Device>
std::vector<std::string> uniqueIDs(const std::vector<Device>& devices)
{
    std::vector<std::string> ids;
    for (const Device& device : devices) {
        ids.push_back(device.uniqueID);
    }
    return ids;
}

template <typename Device>
bool listsID(const std::vector<Device>& devices, const std::string& id)
{
    return std::any_of(devices.begin(), devices.end(), [&](const Device& device) { return device.uniqueID == id; });
}

// The choice that replaces a chosen device that vanished: the first device left, or none.
// Returns whether the choice was replaced.
template <typename Device>
bool replaceVanishedChoice(const std::optional<std::string>& selected, const std::vector<std::string>& previous,
                           const std::vector<Device>& current, std::optional<std::string>& replacement)
{
    // The choice must have been listed before and be missing now. With "b" chosen, a change from
    // a, b to a gives "a"; if "b" wasn't in the previous list either, the choice stays.
    if (!selected || std::find(previous.begin(), previous.end(), *selected) == previous.end() ||
        listsID(current, *selected)) {
        return false;
    }
    // An empty list still counts as a replacement: the caller then clears the selection.
    replacement = current.empty() ? std::nullopt : std::optional<std::string>(current.front().uniqueID);
    return true;
}

// "microphone" gives "Microphone"; every word starts upper case, the rest is lower case.
std::string capitalized(std::string_view text)
{
    std::string result;
    bool wordStart = true;
    for (const char c : text) {
        // toupper, tolower and isspace are undefined for negative values, which a plain char can
        // hold for non-ASCII text.
        const auto byte = static_cast<unsigned char>(c);
        result += static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
        // Only white space starts a new word: "usb-mic two" gives "Usb-mic Two".
        wordStart = std::isspace(byte) != 0;
    }
    return result;
}

} // namespace

// A failed display or window query is logged and ends the refresh early, leaving permissions,
// devices and selections as they were. The caller gets no exception and has to look at the lists.
MainTask<> RecordingManager::refreshAvailableSources()
{
    logger.info("refreshAvailableSources called");
    ScreenRecorder* screen = screen_.get();
    try {
        std::vector<ShareableDisplay> displays = co_await runOffMain([screen] { return screen->availableDisplays(); });
        // Stored before the windows are queried, so a failure there leaves new displays beside the
        // old windows.
        assign(availableDisplays_, std::move(displays), Field::availableDisplays);
        co_await refreshAvailableWindows();
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to refresh sources: ") + error.what());
        co_return;
    }
    logger.info("Found " + std::to_string(availableDisplays_.size()) + " displays, " +
                std::to_string(availableWindows_.size()) + " windows");
    // Both permissions are updated before updateDeviceNames, which queries only permitted kinds of
    // device.
    appState_.setHasMicrophonePermission(privacy_.authorizationStatus(CaptureMediaType::audio) ==
                                         AuthorizationStatus::authorized);
    appState_.setHasCameraPermission(privacy_.authorizationStatus(CaptureMediaType::video) ==
                                     AuthorizationStatus::authorized);
    updateDeviceNames();
    logger.info("Found " + std::to_string(availableMicrophones_.size()) + " microphones, " +
                std::to_string(availableCameras_.size()) + " cameras");
    // Only an empty selection is filled. An existing one stays, even if it isn't in the new list.
    if (!appState_.selectedDisplayID() && !availableDisplays_.empty()) {
        appState_.setSelectedDisplayID(availableDisplays_.front().displayID);
    }
    if (!appState_.selectedMicrophoneID() && !availableMicrophones_.empty()) {
        appState_.setSelectedMicrophoneID(availableMicrophones_.front().uniqueID);
    }
    if (!appState_.selectedCameraID() && !availableCameras_.empty()) {
        appState_.setSelectedCameraID(availableCameras_.front().uniqueID);
    }
}

// Lets exceptions through: refreshAvailableSources catches them, while in makeCaptureConfiguration
// they end the start.
MainTask<> RecordingManager::refreshAvailableWindows()
{
    ScreenRecorder* screen = screen_.get();
    std::vector<ShareableWindow> windows = co_await runOffMain([screen] { return screen->availableWindows(); });
    assign(availableWindows_, std::move(windows), Field::availableWindows);
}

void RecordingManager::updateDeviceNames()
{
    // Without permission the list keeps its earlier content; it isn't cleared.
    if (appState_.hasMicrophonePermission()) {
        assign(availableMicrophones_, microphone_->availableMicrophones(), Field::availableMicrophones);
    }
    if (appState_.hasCameraPermission()) {
        assign(availableCameras_, camera_->availableCameras(), Field::availableCameras);
    }
    // New names are merged into the stored ones, so a device that is now disconnected can still be
    // named by deviceDescription.
    PreferenceDictionary names = deviceNames().value_or(PreferenceDictionary{});
    for (const AudioInputDevice& microphone : availableMicrophones_) {
        names[microphone.uniqueID] = microphone.localizedName;
    }
    for (const CameraDevice& camera : availableCameras_) {
        names[camera.uniqueID] = camera.localizedName;
    }
    preferences_.set(deviceNamesKey, std::move(names));
}

void RecordingManager::handleCaptureDevicesChanged()
{
    // The old IDs must be copied before updateDeviceNames overwrites the lists, or no device would
    // appear to have vanished.
    const std::vector<std::string> previousMicrophones = uniqueIDs(availableMicrophones_);
    const std::vector<std::string> previousCameras = uniqueIDs(availableCameras_);
    updateDeviceNames();
    // During a start or a capture the selection still changes, but monitoring isn't restarted and
    // no camera signal is sent.
    const bool recordingBusy = isStarting_ || screen_->isCapturing();

    // Shared by both checks. It is read only after a check returned true, and that check has then
    // just written it, so the microphone's value can't reach the camera.
    std::optional<std::string> replacement;
    if (replaceVanishedChoice(appState_.selectedMicrophoneID(), previousMicrophones, availableMicrophones_,
                              replacement)) {
        appState_.setSelectedMicrophoneID(replacement);
        if (!recordingBusy && microphone_->isMonitoring()) {
            // Monitoring is stopped and started again after the selection is set, so the new run
            // begins with the replacement chosen.
            stopMicrophoneMonitoring();
            startMicrophoneMonitoring();
        }
    }
    if (replaceVanishedChoice(appState_.selectedCameraID(), previousCameras, availableCameras_, replacement)) {
        appState_.setSelectedCameraID(replacement);
        if (!recordingBusy) {
            emit selectedCameraReplaced();
        }
    }
}

std::optional<PreferenceDictionary> RecordingManager::deviceNames() const
{
    return preferences_.dictionary(deviceNamesKey);
}

std::string RecordingManager::deviceDescription(std::string_view kind, const std::optional<std::string>& selectedID,
                                                const std::optional<std::string>& fallbackDeviceName) const
{
    const auto named = [&](const std::string& name) { return capitalized(kind) + " \"" + name + "\""; };
    const std::string plain = "The selected " + std::string(kind);
    // A chosen device without a stored name gives "The selected microphone", even when a fallback
    // name was passed, since that name belongs to another device. The fallback serves only when
    // nothing is chosen.
    if (selectedID) {
        const auto names = deviceNames();
        if (names) {
            if (const auto found = names->find(*selectedID); found != names->end()) {
                return named(found->second);
            }
        }
        return plain;
    }
    return fallbackDeviceName ? named(*fallbackDeviceName) : plain;
}

std::string RecordingManager::cameraDescription()
{
    // The default camera's name appears in the text only when no camera is selected.
    const std::optional<CameraDevice> fallback = camera_->defaultCamera();
    return deviceDescription("camera", appState_.selectedCameraID(),
                             fallback ? std::optional<std::string>(fallback->localizedName) : std::nullopt);
}

} // namespace tavren
