#pragma once
// The control bar's device section as data: the label of each input's status button and the
// items of the menu each button pops up. Menus are built anew on every click from the
// choices of that moment; an item only names the action the shell runs when it is chosen.

#include <optional>
#include <string>
#include <vector>

namespace tavren {

enum class DeviceMenuAction {
    none,
    selectCamera,
    selectResolution,
    toggleCameraRecording,
    allowCameraAccess,
    selectMicrophone,
    toggleMicrophoneRecording,
    allowMicrophoneAccess,
    selectSystemAudioMode,
};

struct DeviceMenuItem {
    std::string title;
    DeviceMenuAction action = DeviceMenuAction::none;
    std::optional<std::string> representedObject{};
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    std::vector<DeviceMenuItem> submenu{};

    bool operator==(const DeviceMenuItem&) const = default;
};

struct DeviceEntry {
    std::string uniqueID;
    std::string localizedName;

    bool operator==(const DeviceEntry&) const = default;
};

// One input (camera or microphone) as the recording manager and the state know it.
struct DeviceChoices {
    std::vector<DeviceEntry> devices;           // the recording manager's order
    std::optional<std::string> defaultID;       // the system's default device
    std::optional<std::string> selectedID;
    bool isEnabled = false;
    bool hasPermission = false;
};

// The devices with the system default moved to the top, the others in their order.
std::vector<DeviceEntry> defaultDeviceFirst(const DeviceChoices& choices);

// The chosen device's name, or `none` when the input is off, not permitted, not chosen or
// not listed.
std::string selectedDeviceName(const DeviceChoices& choices, const std::string& none);

std::vector<DeviceMenuItem> cameraMenu(const DeviceChoices& cameras, const std::string& cameraResolution);
std::vector<DeviceMenuItem> microphoneMenu(const DeviceChoices& microphones);
std::vector<DeviceMenuItem> systemAudioMenu(bool recordsSystemAudio);

// What a status button shows: an icon (by our icon names), a text, and whether it is lit.
struct DeviceStatusLabel {
    std::string icon;
    std::string text;
    bool isOn = false;

    bool operator==(const DeviceStatusLabel&) const = default;
};

DeviceStatusLabel cameraStatus(const DeviceChoices& cameras);
DeviceStatusLabel microphoneStatus(const DeviceChoices& microphones);
DeviceStatusLabel systemAudioStatus(bool recordsSystemAudio);

// The width of the level bar's fill for a level over a track `trackWidth` wide; an off
// microphone shows none.
double levelFillWidth(float level, double trackWidth, bool microphoneOn);

} // namespace tavren
