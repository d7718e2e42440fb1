/*
 * Builds the General page and keeps its two controls in step with the model and the recording
 * state. Clicks go to the model first, and the switch is then painted from what the model holds.
 */
#include "ui/shell/GeneralSettingsTab.h"

#include "models/AppState.h"
#include "recording/RecordingManager.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/Theme.h"
#include "ui/shell/SettingsPieces.h"


namespace tavren {

GeneralSettingsTab::GeneralSettingsTab(GeneralSettingsModel::Services services, RecordingManager& recordingManager,
                                       QWidget* parent)
    : QWidget(parent)
    , model_(services)
    , recordingManager_(recordingManager)
{
    SettingsContainer* container = SettingsContainer::fill(this);

    auto* section = new SettingsSection(container);
    launchAtLogin_ = new SettingsSwitch;
    launchAtLogin_->setObjectName("launchAtLogin");
    section->addRow(new SettingRow(GeneralSettingsModel::launchAtLoginTitle,
                                   GeneralSettingsModel::launchAtLoginDescription, launchAtLogin_));
    container->add(section);

    reset_ = makeBorderedButton(GeneralSettingsModel::resetTitle, container);
    reset_->setObjectName("resetPreferences");
    ButtonLook look = reset_->look();
    look.content = theme::recordRed();
    reset_->setLook(look);
    reset_->setPadding(12, 7);
    reset_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    container->add(reset_);

    // clicked comes from user action and not from setChecked(), so repainting the switch can't
    // start another registration. The repaint matters when the change failed: the switch then goes
    // back to the login item's real state.
    connect(launchAtLogin_, &QAbstractButton::clicked, this, [this](bool on) {
        model_.setLaunchAtLogin(on);
        showLaunchAtLogin();
    });
    connect(reset_, &QAbstractButton::clicked, this, [this] {
        if (model_.confirmAndReset()) {
            showLaunchAtLogin();
        }
    });
    // Capturing and starting are announced by different objects, so the button needs both this
    // connection and the one to AppState below.
    connect(&recordingManager_, &RecordingManager::changed, this, [this](RecordingManager::Field field) {
        if (field == RecordingManager::Field::isStarting) {
            updateResetButton();
        }
    });
    connect(&services.appState, &AppState::isRecordingChanged, this, &GeneralSettingsTab::updateResetButton);
    showLaunchAtLogin();
    updateResetButton();
}

void GeneralSettingsTab::showEvent(QShowEvent* event)
{
    // The login item may have changed while the page was hidden, so it is read before the switch
    // is painted.
    model_.readLaunchAtLogin();
    showLaunchAtLogin();
    updateResetButton();
    QWidget::showEvent(event);
}

void GeneralSettingsTab::showLaunchAtLogin()
{
    launchAtLogin_->setChecked(model_.launchAtLogin());
}

void GeneralSettingsTab::updateResetButton()
{
    // Either condition disables the button: during a start isCapturing() can still be false while
    // isStarting() is true, and canReset(false, true) gives false.
    reset_->setEnabled(GeneralSettingsModel::canReset(recordingManager_.screenCaptureService().isCapturing(),
                                                      recordingManager_.isStarting()));
}

} // namespace tavren
