// The Recording page's rows: keys, texts, controls, choices and defaults, what each shows
// for what is stored, what each choice stores, and the projects folder chooser.
#include "ui/shell/RecordingSettings.h"

#include "models/AppState.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

using Control = RecordingSettingControl;
using Integer = std::int64_t;

// The model is built from the two members above it, so it has to stay last: members are
// initialized in the order they are declared. Each test gets an empty store.
class RecordingSettingsTest : public ::testing::Test {
protected:
    // Looks a row up by the key it stores under. An unknown key throws, so a misspelt one fails
    // its test instead of checking the wrong row.
    const RecordingSettingRow& row(const std::string& key) const
    {
        for (const auto& candidate : recordingSettingRows()) {
            if (candidate.key == key) {
                return candidate;
            }
        }
        throw std::runtime_error("no row for " + key);
    }

    std::vector<std::string> labels(const RecordingSettingRow& r) const
    {
        std::vector<std::string> result;
        for (const auto& choice : r.choices) {
            result.push_back(choice.label);
        }
        return result;
    }

    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    RecordingSettingsModel model{preferences, appState, "/home/ana/Documents/Tavren Projects"};
};

// Stands in for the folder dialog: it returns the prepared answer, where an empty one means
// cancelled, and keeps the options of each call for the test to read.
class PanelAnswer final : public OpenPanel {
public:
    std::optional<std::filesystem::path> run(const OpenPanelOptions& options) override
    {
        asked.push_back(options);
        return answer;
    }
    std::optional<std::filesystem::path> answer;
    std::vector<OpenPanelOptions> asked;
};

TEST_F(RecordingSettingsTest, NineRowsWithTheirControlsChoicesAndWhatTheyShowWithNothingStored)
{
    // In page order, since rows are compared by position. Both questions are put to each row: one
    // that isn't a picker has no chosen index, and one that isn't a switch reads as off.
    const struct {
        const char* key;
        const char* title;
        Control control;
        int width;
        std::vector<std::string> labels;
        std::optional<int> shownChoice;   // pickers
        bool on;                          // switches
    } cases[] = {
        {"projectsPath", "Projects folder", Control::projectsFolder, 0, {}, std::nullopt, false},
        {"recordingFPS", "Frame rate", Control::picker, 100, {"30 FPS", "60 FPS"}, 1, false},
        {"recordingQuality", "Recording quality", Control::picker, 120, {"Standard", "High", "Maximum"}, 0, false},
        {"recordingCountdown", "Countdown", Control::picker, 100, {"Off", "3s", "5s", "10s"}, 1, false},
        {"createZoomsAutomatically", "Create zooms automatically", Control::toggle, 0, {}, std::nullopt, true},
        {"recordSingleKeys", "Record single key presses", Control::toggle, 0, {}, std::nullopt, false},
        {"highlightRecordedArea", "Highlight recorded area during recording", Control::toggle, 0, {}, std::nullopt,
         true},
        {"cameraResolution", "Maximum camera resolution", Control::segmentedPicker, 180, {"720p", "1080p", "4K"}, 0,
         false},
        {"hideDockIconWhileRecording", "Hide Tavren icon", Control::toggle, 0, {}, std::nullopt, true},
    };
    const auto& rows = recordingSettingRows();
    // Fatal because the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& r = rows[index];
        const auto& c = cases[index];
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.title, c.title);
        EXPECT_FALSE(r.description.empty()) << c.key;
        EXPECT_EQ(r.control, c.control) << c.key;
        EXPECT_EQ(r.controlWidth, c.width) << c.key;
        EXPECT_EQ(labels(r), c.labels) << c.key;
        // Nothing is stored yet, so these are the defaults: index 1 of the frame rates is 60 FPS,
        // index 1 of the countdowns is 3s.
        EXPECT_EQ(model.chosenIndex(r), c.shownChoice) << c.key;
        EXPECT_EQ(model.isOn(r), c.on) << c.key;
    }
    EXPECT_EQ(row("recordingCountdown").description,
              "Shows a countdown on the screen before each recording starts. Press Esc to cancel it. It isn't part of "
              "the video.");
    // Linux desktops have a taskbar where the other platform has a dock.
    EXPECT_EQ(row("hideDockIconWhileRecording").description,
              "When enabled, Tavren's windows leave the taskbar while recording. They will reappear there when "
              "recording stops.");
    EXPECT_EQ(model.displayedProjectsPath(), "/home/ana/Documents/Tavren Projects");
    // Showing stores nothing.
    EXPECT_TRUE(preferences.values().empty());
}

TEST_F(RecordingSettingsTest, StoredValuesShowAndOddOnesFallBack)
{
    // Two outcomes must stay apart. A usable value that matches no choice, such as 24, shows none;
    // an unusable one shows the default. The large number is 30 once cut to 32 bits and would then
    // show index 0, so the range has to be checked on the full 64 bits. Texts must match exactly,
    // including case.
    const struct {
        const char* key;
        PreferenceValue stored;
        std::optional<int> shownChoice;
    } cases[] = {
        {"recordingFPS", Integer{30}, 0},
        {"recordingFPS", Integer{60}, 1},
        {"recordingFPS", Integer{24}, std::nullopt},         // a rate of its own: no choice shows it
        // Out of the range recordings take: as if nothing were stored.
        {"recordingFPS", Integer{0}, 1},
        {"recordingFPS", Integer{1000}, 1},
        {"recordingFPS", Integer{(Integer{1} << 32) + 30}, 1},
        {"recordingFPS", std::string("30"), 1},               // another type counts as nothing
        {"recordingQuality", std::string("Maximum"), 2},
        {"recordingQuality", std::string("maximum"), std::nullopt},
        {"recordingCountdown", Integer{0}, 0},
        {"recordingCountdown", Integer{10}, 3},
        {"recordingCountdown", 3.0, 1},
        {"cameraResolution", std::string("4K"), 2},
    };
    for (const auto& c : cases) {
        preferences.set(c.key, c.stored);
        // Several rows share a key, so the stored type is printed too.
        EXPECT_EQ(model.chosenIndex(row(c.key)), c.shownChoice) << c.key << " " << static_cast<int>(typeOf(c.stored));
        // Leaves the store empty for the next row and for the switches below.
        preferences.remove(c.key);
    }
    preferences.set("recordSingleKeys", true);
    preferences.set("hideDockIconWhileRecording", false);
    preferences.set("createZoomsAutomatically", Integer{0});   // not a Boolean: the default
    EXPECT_TRUE(model.isOn(row("recordSingleKeys")));
    EXPECT_FALSE(model.isOn(row("hideDockIconWhileRecording")));
    EXPECT_TRUE(model.isOn(row("createZoomsAutomatically")));
}

TEST_F(RecordingSettingsTest, EveryChoiceAndSwitchIsStoredAtOnce)
{
    const struct {
        const char* key;
        int index;
        PreferenceValue stored;
    } cases[] = {
        {"recordingFPS", 0, Integer{30}},
        {"recordingQuality", 1, std::string("High")},
        {"recordingCountdown", 0, Integer{0}},     // "Off"
        {"recordingCountdown", 3, Integer{10}},
        {"cameraResolution", 1, std::string("1080p")},
    };
    // Reads each choice back twice: from the store, to check its type and value, and through the
    // model, to check that it shows what it has just stored.
    for (const auto& c : cases) {
        model.choose(row(c.key), c.index);
        EXPECT_EQ(preferences.object(c.key), c.stored) << c.key;
        EXPECT_EQ(model.chosenIndex(row(c.key)), c.index) << c.key;
    }
    // The camera's resolution is the state's at once.
    EXPECT_EQ(appState.cameraResolution(), "1080p");
    // The frame rates have indexes 0 and 1. An index beyond them is ignored, so the 30 stored by
    // the table's first row stays.
    model.choose(row("recordingFPS"), 2);   // no such choice
    EXPECT_EQ(preferences.object("recordingFPS"), PreferenceValue(Integer{30}));

    // Each switch is set against its default, off for the first and on for the second, so the
    // stored values can't be mistaken for defaults.
    model.setOn(row("recordSingleKeys"), true);
    model.setOn(row("highlightRecordedArea"), false);
    EXPECT_EQ(preferences.boolean("recordSingleKeys"), true);
    EXPECT_EQ(preferences.boolean("highlightRecordedArea"), false);
}

TEST_F(RecordingSettingsTest, TheFolderChooserStartsAtTheShownFolderAndStoresOnlyAChoice)
{
    // Its answer starts out empty, so the first call is a cancelled one. The dialog is still
    // asked, and nothing may be stored.
    PanelAnswer panel;
    model.chooseProjectsFolder(panel);   // cancelled
    ASSERT_EQ(panel.asked.size(), 1u);
    EXPECT_FALSE(panel.asked[0].canChooseFiles);
    EXPECT_TRUE(panel.asked[0].canChooseDirectories);
    EXPECT_EQ(panel.asked[0].directory, "/home/ana/Documents/Tavren Projects");
    EXPECT_FALSE(preferences.contains("projectsPath"));

    panel.answer = "/media/videos/Screencasts";
    model.chooseProjectsFolder(panel);
    EXPECT_EQ(preferences.string("projectsPath"), "/media/videos/Screencasts");
    EXPECT_EQ(model.displayedProjectsPath(), "/media/videos/Screencasts");
    // Cancelled again, this time with a folder stored: the dialog opens there, and the earlier
    // choice survives.
    panel.answer.reset();
    model.chooseProjectsFolder(panel);
    EXPECT_EQ(panel.asked.back().directory, "/media/videos/Screencasts");
    EXPECT_EQ(preferences.string("projectsPath"), "/media/videos/Screencasts");

    // An empty path counts as no choice, so the default folder shows again although the key
    // exists.
    preferences.set("projectsPath", std::string());
    EXPECT_EQ(model.displayedProjectsPath(), "/home/ana/Documents/Tavren Projects");
}

} // namespace
} // namespace tavren
