/*
 * Turns the state of the camera, microphone and system audio into plain menu items and button
 * labels, without touching any widget. The camera and microphone go through the same helpers and
 * differ in the words and actions passed in; the camera menu also gets a resolution submenu. Each
 * function depends on its arguments alone, so a result describes only the moment its choices were
 * taken.
 */
#include "ui/recording/DeviceMenuModel.h"

#include <algorithm>
#include <cmath>

namespace tavren {

namespace {

// What distinguishes the camera's menu and label from the microphone's.
struct InputWords {
    DeviceMenuAction select;
    DeviceMenuAction toggle;
    DeviceMenuAction allowAccess;
    const char* noneFound;
    const char* allowAccessTitle;
    const char* dontRecord;
};

constexpr InputWords cameraWords{DeviceMenuAction::selectCamera, DeviceMenuAction::toggleCameraRecording,
                                 DeviceMenuAction::allowCameraAccess, "No cameras found", "Allow Camera Access...",
                                 "Don't record camera"};
constexpr InputWords microphoneWords{DeviceMenuAction::selectMicrophone,
                                     DeviceMenuAction::toggleMicrophoneRecording,
                                     DeviceMenuAction::allowMicrophoneAccess, "No microphones found",
                                     "Allow Microphone Access...", "Don't record microphone"};

DeviceMenuItem separator()
{
    DeviceMenuItem item;
    item.separator = true;
    return item;
}

// The device items and the permission line, shared by both device menus.
std::vector<DeviceMenuItem> deviceItems(const DeviceChoices& choices, const InputWords& words)
{
    std::vector<DeviceMenuItem> items;
    for (const DeviceEntry& device : defaultDeviceFirst(choices)) {
        // Without a default ID no entry gets the suffix; the ID is tested before it is
        // dereferenced.
        const bool isDefault = choices.defaultID && device.uniqueID == *choices.defaultID;
        // The ID travels with the item, so the action does not depend on the title, which may
        // carry the suffix or match another device's name. The check mark follows the selection
        // even while the input is switched off.
        items.push_back({device.localizedName + (isDefault ? " (default)" : ""), words.select, device.uniqueID,
                         choices.selectedID && device.uniqueID == *choices.selectedID});
    }
    // The permission line comes before the empty note: without permission an empty list does not
    // show that no device exists. Any devices that are listed stay above it.
    if (!choices.hasPermission) {
        items.push_back({words.allowAccessTitle, words.allowAccess});
    } else if (choices.devices.empty()) {
        DeviceMenuItem none{words.noneFound};
        // Disabled, and with the default action none, so it is a note and not a choice.
        none.enabled = false;
        items.push_back(none);
    }
    return items;
}

DeviceMenuItem dontRecordItem(const DeviceChoices& choices, const InputWords& words)
{
    // Checked while the input is off, so the mark shows the present state of the toggle.
    return {words.dontRecord, words.toggle, std::nullopt, !choices.isEnabled};
}

bool isOn(const DeviceChoices& choices)
{
    // An enabled input without permission counts as off, for the icon as well as for the name.
    return choices.isEnabled && choices.hasPermission;
}

} // namespace

std::vector<DeviceEntry> defaultDeviceFirst(const DeviceChoices& choices)
{
    std::vector<DeviceEntry> devices = choices.devices;
    if (choices.defaultID) {
        // The partition must be stable to keep the other devices in order: A, B, C with default C
        // becomes C, A, B. A default ID that matches no device leaves the list as it was.
        std::stable_partition(devices.begin(), devices.end(),
                              [&](const DeviceEntry& device) { return device.uniqueID == *choices.defaultID; });
    }
    return devices;
}

std::string selectedDeviceName(const DeviceChoices& choices, const std::string& none)
{
    if (!isOn(choices) || !choices.selectedID) {
        return none;
    }
    const auto match = std::find_if(choices.devices.begin(), choices.devices.end(),
                                    [&](const DeviceEntry& device) { return device.uniqueID == *choices.selectedID; });
    // A selected device that has been unplugged is no longer listed, and falls back to the same
    // text as no selection.
    return match == choices.devices.end() ? none : match->localizedName;
}

std::vector<DeviceMenuItem> cameraMenu(const DeviceChoices& cameras, const std::string& cameraResolution)
{
    std::vector<DeviceMenuItem> items = deviceItems(cameras, cameraWords);
    items.push_back(separator());
    DeviceMenuItem resolution{"Max Resolution"};
    for (const char* choice : {"720p", "1080p", "4K"}) {
        // The same string serves as title, as the value handed to the action and as the key
        // compared with the current resolution; a resolution outside these three leaves the
        // submenu without a mark.
        resolution.submenu.push_back(
            {choice, DeviceMenuAction::selectResolution, std::string(choice), cameraResolution == choice});
    }
    items.push_back(resolution);
    items.push_back(separator());
    items.push_back(dontRecordItem(cameras, cameraWords));
    return items;
}

std::vector<DeviceMenuItem> microphoneMenu(const DeviceChoices& microphones)
{
    std::vector<DeviceMenuItem> items = deviceItems(microphones, microphoneWords);
    items.push_back(separator());
    items.push_back(dontRecordItem(microphones, microphoneWords));
    return items;
}

std::vector<DeviceMenuItem> systemAudioMenu(bool recordsSystemAudio)
{
    return {{"Record system audio", DeviceMenuAction::selectSystemAudioMode, std::string("all"), recordsSystemAudio},
            {"Don't record system audio", DeviceMenuAction::selectSystemAudioMode, std::string("none"),
             !recordsSystemAudio}};
}

DeviceStatusLabel cameraStatus(const DeviceChoices& cameras)
{
    const bool on = isOn(cameras);
    return {on ? "video.fill" : "video.slash.fill", selectedDeviceName(cameras, "No camera"), on};
}

DeviceStatusLabel microphoneStatus(const DeviceChoices& microphones)
{
    const bool on = isOn(microphones);
    return {on ? "mic.fill" : "mic.slash.fill", selectedDeviceName(microphones, "No microphone"), on};
}

DeviceStatusLabel systemAudioStatus(bool recordsSystemAudio)
{
    return {recordsSystemAudio ? "speaker.wave.2.fill" : "speaker.slash.fill", recordsSystemAudio ? "System audio" : "No system audio",
            recordsSystemAudio};
}

double levelFillWidth(float level, double trackWidth, bool microphoneOn)
{
    // An infinite level would otherwise give an infinite width.
    if (!microphoneOn || !std::isfinite(level)) {
        return 0;
    }
    // A level of 0.25 over a track of 40 gives 10; a negative level gives 0.
    return std::max(0.0, static_cast<double>(level) * trackWidth);
}

} // namespace tavren
