#pragma once
// The Permissions page: the four permissions with their status, and for a missing one a
// button that opens the desktop's settings (and says so when the desktop has none). The
// page checks the permissions when it comes on screen and follows every later change of
// the state's flags.

#include "ui/shell/PermissionsSettings.h"

#include <QWidget>

class QVBoxLayout;

namespace tavren {

class Alerts;
class AppState;
class SettingsContainer;
class SettingsSection;
class Workspace;

class PermissionsSettingsTab : public QWidget {
    Q_OBJECT

public:
    PermissionsSettingsTab(AppState& appState, PermissionsManager& permissions, Workspace& workspace,
                           Alerts& alerts, QWidget* parent = nullptr);

    const std::vector<PermissionSettingRow>& rows() const { return rows_; }

signals:
    // The rows changed, and with them perhaps the page's height.
    void rowsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRows();

    AppState& appState_;
    PermissionsManager& permissions_;
    Workspace& workspace_;
    Alerts& alerts_;
    std::vector<PermissionSettingRow> rows_;
    SettingsContainer* container_;
    SettingsSection* section_ = nullptr;
};

} // namespace tavren
