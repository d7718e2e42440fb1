#pragma once
// The General page: the start-at-login switch and the button that resets every preference
// after asking. GeneralSettingsModel decides; the page shows its state.

#include "ui/shell/GeneralSettings.h"

#include <QWidget>

namespace tavren {

class HoverButton;
class RecordingManager;
class SettingsSwitch;

class GeneralSettingsTab : public QWidget {
    Q_OBJECT

public:
    GeneralSettingsTab(GeneralSettingsModel::Services services, RecordingManager& recordingManager,
                       QWidget* parent = nullptr);

    GeneralSettingsModel& model() { return model_; }
    SettingsSwitch* launchAtLoginSwitch() const { return launchAtLogin_; }
    HoverButton* resetButton() const { return reset_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLaunchAtLogin();
    void updateResetButton();

    GeneralSettingsModel model_;
    RecordingManager& recordingManager_;
    SettingsSwitch* launchAtLogin_;
    HoverButton* reset_;
};

} // namespace tavren
