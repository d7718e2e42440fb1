#pragma once
// The Recording page: the nine recording preferences of RecordingSettingsModel, each shown
// from the store when the page is built and written back at every change.

#include "ui/shell/RecordingSettings.h"

#include <QWidget>

class QLabel;

namespace tavren {

class RecordingSettingsTab : public QWidget {
    Q_OBJECT

public:
    RecordingSettingsTab(PreferencesStore& preferences, AppState& appState, OpenPanel& openPanel,
                         std::filesystem::path defaultProjectsFolder, QWidget* parent = nullptr);

    RecordingSettingsModel& model() { return model_; }
    // The control of the row titled `title`.
    QWidget* control(const std::string& title) const;

private:
    QWidget* makeControl(const RecordingSettingRow& row);
    QWidget* makeFolderControl();
    void showProjectsPath();

    RecordingSettingsModel model_;
    OpenPanel& openPanel_;
    QLabel* folderPath_ = nullptr;
};

} // namespace tavren
