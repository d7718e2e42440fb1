#pragma once
// What the General page of the settings does: the start-at-login switch, which writes or
// removes the login item and turns itself back when that fails, and the reset of every
// preference behind a confirmation. The page paints what this says.

#include <functional>

namespace tavren {

class Alerts;
class AppState;
class GlobalShortcutManager;
class LoginItemService;
class PreferencesStore;

class GeneralSettingsModel {
public:
    static constexpr const char* launchAtLoginTitle = "Start Tavren at login";
    static constexpr const char* launchAtLoginDescription = "Automatically start Tavren when starting your computer.";
    static constexpr const char* resetTitle = "Reset preferences";
    static constexpr const char* confirmationTitle = "Reset Preferences";
    static constexpr const char* confirmationMessage =
        "Are you sure you want to reset all preferences to their default values?";
    static constexpr const char* cancelTitle = "Cancel";
    static constexpr const char* confirmTitle = "Reset";

    struct Services {
        LoginItemService& loginItem;
        PreferencesStore& preferences;
        AppState& appState;
        GlobalShortcutManager& shortcuts;
        Alerts& alerts;
        // After a reset: the device lists are read again (asynchronously).
        std::function<void()> refreshSources;
        // After a reset: the camera, now off, takes its bubble away.
        std::function<void()> hideCameraPreview;
    };

    explicit GeneralSettingsModel(Services services);

    // The login item's state as the page last read or set it.
    bool launchAtLogin() const { return launchAtLogin_; }
    // The page came on screen: the switch shows the login item's real state.
    void readLaunchAtLogin();
    // The user flipped the switch: registers or unregisters the login item. When that fails
    // the switch shows the login item's real state again (without a second attempt).
    void setLaunchAtLogin(bool on);

    // Reset is refused while a recording runs or starts.
    static bool canReset(bool isCapturing, bool isStarting) { return !isCapturing && !isStarting; }
    // Asks; "Reset" resets. Returns whether the preferences were reset.
    bool confirmAndReset();
    // The reset: the state's stored choices back to their defaults, every stored key gone,
    // the default shortcuts, no login item, fresh device lists.
    void resetPreferences();

private:
    Services services_;
    bool launchAtLogin_ = false;
};

} // namespace tavren
