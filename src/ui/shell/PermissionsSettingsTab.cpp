/*
 * Draws the permission rows of the settings page from the flags held in AppState. Coming on screen
 * starts a permission check, while redrawing is driven by the state's change signals. The rows are
 * compared with those on display, and the whole section is rebuilt only when they differ.
 */
#include "ui/shell/PermissionsSettingsTab.h"

#include "models/AppState.h"
#include "platform/Workspace.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Theme.h"
#include "ui/shell/SettingsPieces.h"
#include "ui/shell/SettingsTabs.h"
#include "ui/shell/ShellNotices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavren {

namespace {

// The flags are filled in by position, so this order has to follow that of PermissionFlags.
PermissionFlags flagsOf(const AppState& state)
{
    return {state.hasScreenRecordingPermission(), state.hasMicrophonePermission(), state.hasCameraPermission(),
            state.hasAccessibilityPermission()};
}

// Builds one row: title, status icon and wrapped description on the left, a button on the right if
// the permission is missing. The returned widget has no parent yet. The click handler holds
// workspace and alerts by reference, so both must outlive the row.
QWidget* makeRow(const PermissionSettingRow& row, Workspace& workspace, Alerts& alerts)
{
    auto* view = new QWidget;
    view->setObjectName(QString::fromStdString(row.title));
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, settings_geometry::rowVerticalPadding, 0, settings_geometry::rowVerticalPadding);
    layout->setSpacing(settings_geometry::rowSpacing);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* title = new QLabel(QString::fromStdString(row.title), view);
    title->setFont(theme::font(13, QFont::DemiBold));
    heading->addWidget(title);
    heading->addWidget(new SymbolView(row.statusIcon, 12, row.isGranted ? theme::success() : theme::recordRed(), 12,
                                      view));
    heading->addStretch(1);
    auto* description = new QLabel(QString::fromStdString(row.description), view);
    description->setFont(theme::font(12));
    description->setWordWrap(true);
    setSecondary(description);
    texts->addLayout(heading);
    texts->addWidget(description);
    layout->addLayout(texts, 1);
    if (!row.isGranted) {
        HoverButton* open = makeBorderedButton(openPermissionSettingsTitle, view);
        open->setObjectName("openSettings");
        // The click comes after this call has returned, so the handler keeps its own copy of the
        // link.
        const std::string link = row.settingsLink;
        QObject::connect(open, &QAbstractButton::clicked, view,
                         [&workspace, &alerts, link] { openLinkOrSayWhy(workspace, alerts, link); });
        layout->addWidget(open, 0, Qt::AlignVCenter);
    }
    return view;
}

} // namespace

PermissionsSettingsTab::PermissionsSettingsTab(AppState& appState, PermissionsManager& permissions,
                                               Workspace& workspace, Alerts& alerts, QWidget* parent)
    : QWidget(parent)
    , appState_(appState)
    , permissions_(permissions)
    , workspace_(workspace)
    , alerts_(alerts)
{
    container_ = SettingsContainer::fill(this);
    // One slot serves all four flags; a signal that leaves the rows equal costs only a comparison.
    for (const auto signal : {&AppState::hasScreenRecordingPermissionChanged, &AppState::hasMicrophonePermissionChanged,
                              &AppState::hasCameraPermissionChanged, &AppState::hasAccessibilityPermissionChanged}) {
        connect(&appState_, signal, this, &PermissionsSettingsTab::showRows);
    }
    showRows();
}

// Runs on every show, not just the first. It requests no redraw, since showRows follows the flags.
void PermissionsSettingsTab::showEvent(QShowEvent* event)
{
    permissions_.checkAllPermissions();
    QWidget::showEvent(event);
}

void PermissionsSettingsTab::showRows()
{
    std::vector<PermissionSettingRow> next = permissionSettingRows(flagsOf(appState_));
    // section_ is null until the first build, so that build takes place whatever the comparison
    // says.
    if (section_ && next == rows_) {
        return;
    }
    // Read before the old section is deleted: the first build, made in the constructor, emits
    // nothing, and later ones announce rowsChanged.
    const bool replacing = section_ != nullptr;
    rows_ = std::move(next);
    delete section_;
    section_ = new SettingsSection(container_);
    for (const PermissionSettingRow& row : rows_) {
        section_->addRow(makeRow(row, workspace_, alerts_));
    }
    container_->add(section_);
    // A widget added to a page on screen shows only when told, and only then takes room.
    section_->show();
    if (replacing) {
        emit rowsChanged();
    }
}

} // namespace tavren
