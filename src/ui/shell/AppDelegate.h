#pragma once
// The application itself: it owns every window, menu and tray item of the shell, runs
// the launch and onboarding, answers later launches, and is the one road out of the
// application (requestQuit) whatever asked to quit. Main thread only.

#include "ui/shell/MenuValidation.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenuBar;

namespace tavren {

class AnalyticsClient;
class AppState;
class Dialogs;
class EditorWindowController;
class FloatingPanel;
class GlobalShortcutManager;
class InputEventSource;
class LoginItemService;
class PermissionsManager;
class PermissionsWindow;
class PreferencesStore;
class RecordingFlow;
class RecordingManager;
class SettingsWindow;
class ShellMenus;
class WhatsNewWindow;
class Workspace;
enum class PermissionKind;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    struct Services {
        AppState& appState;
        PreferencesStore& preferences;
        RecordingManager& recordingManager;
        PermissionsManager& permissions;
        GlobalShortcutManager& shortcuts;
        AnalyticsClient& analytics;
        Workspace& workspace;
        Dialogs& dialogs;
        // The recording windows (control bar, pickers, countdown, controls).
        RecordingFlow& flow;
        // The editor window and the projects it opens.
        EditorWindowController& editor;
        // Start at login, for the settings.
        LoginItemService& loginItem;
        // The session's key events, to name the keys of a recorded shortcut; may be null.
        InputEventSource* input = nullptr;
    };

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The running delegate, from the first step of the launch on; null before.
    static AppDelegate* shared();

    // The launch, in order: menus, tray item, control bar, then the permission check.
    void applicationDidFinishLaunching(bool launchedAtLogin);
    // A later launch handed over its arguments: a project folder opens, nothing reopens.
    void handleHandOver(const QStringList& arguments);
    // Every way of quitting ends here.
    void requestQuit();
    // A termination signal: nobody may be there to answer, so running exports stop and
    // lose their partial files without the question; otherwise as requestQuit.
    void requestTermination();

    bool isRecordingBusy() const;
    MenuContext menuContext() const;

    void showControlBar();
    void hideControlBar();
    PermissionsWindow* permissionsWindow() const { return permissionsWindow_; }
    // Shows the settings window, made on first use and kept from then on.
    void showSettingsWindow();
    SettingsWindow* settingsWindow() const { return settingsWindow_; }
    // A menu bar with the main menus, for a window that shows one.
    QMenuBar* makeMenuBar(QWidget* window);

signals:
    // Quitting is decided: the application leaves its event loop with code 0 next.
    void aboutToQuit();

private:
    void setupControlBar();
    void checkPermissionsAtLaunch();
    void completeOnboarding(bool showControlBar);
    void registerGlobalShortcuts();
    void applicationDidBecomeActive();
    void refreshPermissions(std::function<void()> done = {});
    void handleReopen();
    void showPermissionsWindow();
    void grantPermission(PermissionKind kind);
    void permissionsWindowShouldClose();
    void run(MenuCommand command);
    // Tells the user that the desktop has no settings application to show for `kind`.
    void tellNoSettingsApplication(PermissionKind kind);
    // The notes of this version, in a window made on first use and kept.
    void showWhatsNewWindow();
    void quit(bool askAboutExports);
    void applicationWillTerminate();

    Services services_;
    PermissionsWindow* permissionsWindow_ = nullptr;     // owned while it exists
    SettingsWindow* settingsWindow_ = nullptr;           // owned
    WhatsNewWindow* whatsNewWindow_ = nullptr;           // owned
    ShellMenus* menus_ = nullptr;
    bool wasLaunchedAtLogin_ = false;
    bool isQuitting_ = false;
};

} // namespace tavren
