/*
 * Holds the table of recording preferences and the model that reads and writes them through the
 * preferences store. A row carries its key, texts, control kind, choices and typed default, and
 * the model's methods take a row and act on its key. Reads go through value(), which chosenIndex
 * and isOn build on, so a missing or wrongly typed entry shows the default everywhere. Two keys
 * take a route of their own: the frame rate is read through RecordingManager, and the camera
 * resolution is written through AppState.
 */
#include "ui/shell/RecordingSettings.h"

#include "capture/KeyboardTracker.h"
#include "capture/RecordingQuality.h"
#include "models/AppState.h"
#include "recording/RecordingManager.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/recording/RecordingPreferences.h"

namespace tavren {

namespace {

using Control = RecordingSettingControl;

// Label and stored value are the same enum text, so what the picker shows is what the store holds.
// A quality added to the enum appears here without further change.
std::vector<RecordingSettingChoice> qualityChoices()
{
    std::vector<RecordingSettingChoice> choices;
    for (RecordingQuality quality : allCases<RecordingQuality>()) {
        const std::string text(enumToText(quality));
        choices.push_back({text, text});
    }
    return choices;
}

} // namespace

const std::vector<RecordingSettingRow>& recordingSettingRows()
{
    using Integer = std::int64_t;
    // The table is built on the first call and lives until the program ends, so references to its
    // rows can be kept, as the settings page does. Choices and default of a picker must have the
    // same value type, because values of different types never compare equal: an integer 60 would
    // not match a text "60".
    static const std::vector<RecordingSettingRow> rows{
        {std::string(RecordingManager::projectsPathKey), "Projects folder", "Where your recordings will be saved.",
         Control::projectsFolder, 0, {}, std::string()},
        {std::string(RecordingManager::recordingFPSKey), "Frame rate",
         "Higher frame rate produces smoother videos but larger files.", Control::picker, 100,
         {{"30 FPS", Integer{30}}, {"60 FPS", Integer{60}}}, Integer{60}},
        {recordingQualityKey, "Recording quality",
         "Higher quality produces sharper videos but larger files. Standard is recommended for most uses.",
         Control::picker, 120, qualityChoices(), std::string("Standard")},
        {std::string(recordingCountdownKey), "Countdown",
         "Shows a countdown on the screen before each recording starts. Press Esc to cancel it. It isn't part of "
         "the video.",
         Control::picker, 100, {{"Off", Integer{0}}, {"3s", Integer{3}}, {"5s", Integer{5}}, {"10s", Integer{10}}},
         Integer{3}},
        {createZoomsAutomaticallyKey, "Create zooms automatically",
         "When a recording finishes, adds zooms in the editor around your clicks and where the cursor comes to "
         "rest. You can change, remove or undo them. Existing projects aren't changed.",
         Control::toggle, 0, {}, true},
        {std::string(KeyboardTracker::recordSingleKeysKey), "Record single key presses",
         "Needed to show single letter shortcuts in the editor. Everything you type while recording is saved in "
         "the project file, so leave this off unless you need it.",
         Control::toggle, 0, {}, false},
        {std::string(highlightRecordedAreaKey), "Highlight recorded area during recording",
         "When enabled, part of the screen not being recorded will be slightly dimmed.", Control::toggle, 0, {},
         true},
        {std::string(AppState::cameraResolutionKey), "Maximum camera resolution",
         "Max resolution at which your webcam will be recorded (if your webcam supports it). Higher resolutions "
         "improve video quality but may impact performance during recording.",
         Control::segmentedPicker, 180,
         {{"720p", std::string("720p")}, {"1080p", std::string("1080p")}, {"4K", std::string("4K")}},
         std::string(AppState::defaultCameraResolution)},
        {std::string(hideDockIconWhileRecordingKey), "Hide Tavren icon",
         "When enabled, Tavren's windows leave the taskbar while recording. They will reappear there when "
         "recording stops.",
         Control::toggle, 0, {}, true},
    };
    return rows;
}

// The store and the state are kept as references and must outlive the model.
RecordingSettingsModel::RecordingSettingsModel(PreferencesStore& preferences, AppState& appState,
                                               std::filesystem::path defaultProjectsFolder)
    : preferences_(preferences)
    , appState_(appState)
    , defaultProjectsFolder_(std::move(defaultProjectsFolder))
{
}

PreferenceValue RecordingSettingsModel::value(const RecordingSettingRow& row) const
{
    // Asking the manager keeps the page in step with the rate a recording will use, which may
    // differ from the raw stored number.
    if (row.key == RecordingManager::recordingFPSKey) {
        return std::int64_t{RecordingManager::recordingFramesPerSecond(preferences_)};
    }
    const std::optional<PreferenceValue> stored = preferences_.object(row.key);
    // Only the type is checked, not the list of choices. For the countdown, a stored text "5"
    // gives the default 3, while a stored integer 7 is returned as it is.
    return stored && typeOf(*stored) == typeOf(row.defaultValue) ? *stored : row.defaultValue;
}

// Compares value and type with each choice in order. A countdown of 5 gives index 2 in Off, 3s,
// 5s, 10s; a stored 7 gives none, and the picker then shows no selection.
std::optional<int> RecordingSettingsModel::chosenIndex(const RecordingSettingRow& row) const
{
    const PreferenceValue shown = value(row);
    for (std::size_t index = 0; index < row.choices.size(); ++index) {
        if (row.choices[index].value == shown) {
            return static_cast<int>(index);
        }
    }
    return std::nullopt;
}

bool RecordingSettingsModel::isOn(const RecordingSettingRow& row) const
{
    const PreferenceValue shown = value(row);
    // The type test comes first because std::get throws on another type. A row that isn't a switch
    // therefore reads as off.
    return std::holds_alternative<bool>(shown) && std::get<bool>(shown);
}

void RecordingSettingsModel::choose(const RecordingSettingRow& row, int index)
{
    // Pickers use -1 for no selection, so such an index is ignored and the stored value stays.
    if (index < 0 || index >= static_cast<int>(row.choices.size())) {
        return;
    }
    const PreferenceValue& chosen = row.choices[static_cast<std::size_t>(index)].value;
    if (row.key == AppState::cameraResolutionKey) {
        // The state keeps the resolution for the camera and stores the key itself.
        appState_.setCameraResolution(std::get<std::string>(chosen));
        return;
    }
    preferences_.set(row.key, chosen);
}

// The row isn't checked, so callers must pass a toggle row. A bool stored under a picker's key
// would fail the type test in value() and bring its default back.
void RecordingSettingsModel::setOn(const RecordingSettingRow& row, bool on)
{
    preferences_.set(row.key, on);
}

std::string RecordingSettingsModel::displayedProjectsPath() const
{
    const std::optional<std::string> stored = preferences_.string(RecordingManager::projectsPathKey);
    // A missing key and an empty text both mean that no folder was chosen.
    return stored && !stored->empty() ? *stored : defaultProjectsFolder_.string();
}

OpenPanelOptions RecordingSettingsModel::projectsFolderPanel() const
{
    OpenPanelOptions options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.prompt = "Choose";
    options.message = "Choose where your recordings will be saved";
    options.directory = displayedProjectsPath();
    return options;
}

void RecordingSettingsModel::chooseProjectsFolder(OpenPanel& panel)
{
    if (const std::optional<std::filesystem::path> chosen = panel.run(projectsFolderPanel())) {
        preferences_.set(RecordingManager::projectsPathKey, chosen->string());
    }
}

} // namespace tavren
