#pragma once
// The settings window: a tab bar along the top and the page of the chosen tab below it,
// built anew each time its tab is chosen so that it shows what is stored at that moment.
// The window is 620 wide and as tall as its tallest page up to the screen's visible height
// less a margin (a page scrolls beyond), the same for every tab, and its bottom edge stays
// on the screen. Escape or closing only hides it; showing it again keeps the chosen tab.
// Main thread only.

#include "ui/shell/SettingsTabs.h"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace tavren {

class Alerts;
class AppState;
class GlobalShortcutManager;
class InputEventSource;
class LoginItemService;
class OpenPanel;
class PermissionsManager;
class PreferencesStore;
class RecordingManager;
class Workspace;

class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* title = "Tavren Settings";

    struct Services {
        AppState& appState;
        PreferencesStore& preferences;
        RecordingManager& recordingManager;
        PermissionsManager& permissions;
        GlobalShortcutManager& shortcuts;
        LoginItemService& loginItem;
        Alerts& alerts;
        OpenPanel& openPanel;
        Workspace& workspace;
        // Names the keys of key presses as the global shortcuts see them; may be null.
        InputEventSource* input = nullptr;
        // Takes the camera bubble away when the preferences are reset; may be empty.
        std::function<void()> hideCameraPreview{};
    };

    explicit SettingsWindow(Services services, QWidget* parent = nullptr);

    SettingsTab selectedTab() const { return selectedTab_; }
    void selectTab(SettingsTab tab);
    // The page of the selected tab.
    QWidget* page() const { return page_; }
    // Shows the window centred on the screen, in front, with the keyboard.
    void showCentred();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makePage(SettingsTab tab);
    static int contentHeight(QWidget& page);
    int measureTallestPage();
    void fitToPage();
    void keepBottomOnScreen();

    Services services_;
    SettingsTab selectedTab_ = SettingsTab::general;
    std::optional<SettingsTab> hoveredTab_;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    int tallestPage_ = 0;
};

} // namespace tavren
