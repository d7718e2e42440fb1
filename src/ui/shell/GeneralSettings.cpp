/*
 * Applies the start-at-login choice to the login item and resets the preferences across the
 * services that hold them. The switch value is a cached copy, reread from the login item when a
 * change fails.
 */
#include "ui/shell/GeneralSettings.h"

#include "capture/GlobalShortcutManager.h"
#include "models/AppState.h"
#include "platform/Alerts.h"
#include "platform/LoginItem.h"
#include "platform/Logger.h"
#include "platform/PreferencesStore.h"

#include <exception>
#include <string>

namespace tavren {

namespace {

constexpr Logger logger("GeneralSettingsTab");

} // namespace

GeneralSettingsModel::GeneralSettingsModel(Services services)
    : services_(std::move(services))
{
    readLaunchAtLogin();
}

void GeneralSettingsModel::readLaunchAtLogin()
{
    launchAtLogin_ = services_.loginItem.isEnabled();
}

void GeneralSettingsModel::setLaunchAtLogin(bool on)
{
    // Set ahead of the attempt; an exception below replaces it with the real state, so callers
    // must read launchAtLogin() afterwards.
    launchAtLogin_ = on;
    try {
        if (on) {
            services_.loginItem.registerItem();
            logger.info("Registered as login item");
        } else {
            services_.loginItem.unregisterItem();
            logger.info("Unregistered as login item");
        }
    } catch (const std::exception& failure) {
        logger.error(std::string("Failed to ") + (on ? "register" : "unregister") + " login item: " + failure.what());
        readLaunchAtLogin();
    }
}

bool GeneralSettingsModel::confirmAndReset()
{
    const int answer = services_.alerts.ask(confirmationTitle, confirmationMessage, {confirmTitle, cancelTitle});
    // Index 0 is the confirm button, the first in the list.
    if (answer != 0) {
        return false;
    }
    resetPreferences();
    return true;
}

void GeneralSettingsModel::resetPreferences()
{
    services_.appState.resetSettings();
    services_.preferences.removeAll();
    // Has to follow removeAll(), or the stored shortcuts would be loaded again.
    services_.shortcuts.loadShortcuts();
    // The real state is asked too, since the item may have been registered after the last read.
    if (launchAtLogin_ || services_.loginItem.isEnabled()) {
        setLaunchAtLogin(false);
    }
    if (services_.hideCameraPreview) {
        services_.hideCameraPreview();
    }
    if (services_.refreshSources) {
        services_.refreshSources();
    }
}

} // namespace tavren
