#pragma once
// What the Recording page of the settings shows: nine preferences, each bound to its key in
// the preferences store, with its texts, its control, the choices of its picker and the
// value that applies while the key holds nothing. The page reads the store each time it is
// built and writes every change at once; nothing is kept here.

#include "platform/OpenPanel.h"
#include "platform/PreferencesStore.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavren {

class AppState;

enum class RecordingSettingControl { projectsFolder, picker, segmentedPicker, toggle };

struct RecordingSettingChoice {
    std::string label;
    PreferenceValue value;
    bool operator==(const RecordingSettingChoice&) const = default;
};

struct RecordingSettingRow {
    std::string key;
    std::string title;
    std::string description;
    RecordingSettingControl control;
    int controlWidth = 0;                      // pickers only
    std::vector<RecordingSettingChoice> choices;
    PreferenceValue defaultValue;
};

// The rows top to bottom.
const std::vector<RecordingSettingRow>& recordingSettingRows();

class RecordingSettingsModel {
public:
    static constexpr const char* chooseFolderTitle = "Choose...";
    static constexpr int folderTextMaximumWidth = 180;
    static constexpr int folderControlSpacing = 8;

    // `defaultProjectsFolder` is where recordings go while "projectsPath" is empty.
    RecordingSettingsModel(PreferencesStore& preferences, AppState& appState,
                           std::filesystem::path defaultProjectsFolder);

    // The row's stored value, or its default while the key holds nothing of its type. The
    // frame rate is the one recordings use (out of range counts as nothing stored).
    PreferenceValue value(const RecordingSettingRow& row) const;
    // The choice showing the row's value, none when the value is none of them.
    std::optional<int> chosenIndex(const RecordingSettingRow& row) const;
    bool isOn(const RecordingSettingRow& row) const;

    // Stores the user's choice or switch; the camera resolution goes to the state too.
    void choose(const RecordingSettingRow& row, int index);
    void setOn(const RecordingSettingRow& row, bool on);

    // "projectsPath" when it is not empty, else the default folder (not created here).
    std::string displayedProjectsPath() const;
    // The panel "Choose..." runs: one folder, starting where the displayed path points.
    OpenPanelOptions projectsFolderPanel() const;
    // Runs the panel; a chosen folder becomes "projectsPath", cancelling keeps it.
    void chooseProjectsFolder(OpenPanel& panel);

private:
    PreferencesStore& preferences_;
    AppState& appState_;
    std::filesystem::path defaultProjectsFolder_;
};

} // namespace tavren
