// The General page: the start-at-login switch on a real autostart entry (written, removed,
// and turned back when the folder cannot be written), and the reset of every preference
// behind its question.
#include "ui/shell/GeneralSettings.h"

#include "capture/GlobalShortcutManager.h"
#include "models/AppState.h"
#include "platform/Alerts.h"
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "platform/LoginItem.h"
#include "support/FakeInputSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tavren {
namespace {

namespace fs = std::filesystem;

// Stands in for the dialogs: it shows nothing, records each question and answers at once with the
// button whose title equals the scripted answer.
class ScriptedAlerts final : public Alerts {
public:
    void showWarning(const std::string&, const std::string&) override {}
    void showInformation(const std::string&, const std::string&) override {}
    int ask(const std::string& title, const std::string& message, const std::vector<std::string>& buttons) override
    {
        asked.push_back({title, message, buttons});
        const auto found = std::find(buttons.begin(), buttons.end(), answer);
        // The answer is the button's index, as the caller expects it. With the buttons "Reset" and
        // "Cancel", "Reset" gives 0 and "Cancel" gives 1, and a title that is not offered gives
        // -1.
        return found == buttons.end() ? -1 : static_cast<int>(found - buttons.begin());
    }
    struct Question {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    // Cancelling is the default, so a test has to ask for the destructive answer explicitly.
    std::string answer = "Cancel";
    std::vector<Question> asked;
};

class GeneralSettingsTest : public ::testing::Test {
protected:
    GeneralSettingsTest() { appState.setHasAccessibilityPermission(true); }

    // Each call builds a new page over the same fixture objects, so a second model shows what was
    // really stored and not what the first one remembers. The callbacks capture the fixture and
    // only count their calls, so a model must not outlive the test.
    GeneralSettingsModel makeModel()
    {
        return GeneralSettingsModel({loginItem, preferences, appState, shortcuts, alerts, [this] { ++refreshes; },
                                     [this] { ++bubbleHides; }});
    }

    // The order of these members matters, since they are constructed from top to bottom: the
    // entry's path needs the folder, the state needs the preferences, and the shortcuts need the
    // input, the preferences and the state. They are destroyed in reverse, so the folder goes
    // last.
    test::TempDir config;
    fs::path entry = config / "autostart" / "tavren.desktop";
    AutostartLoginItem loginItem{entry, "/opt/tavren/bin/tavren"};
    test::FakeInputSource input;
    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    GlobalShortcutManager shortcuts{input, preferences, appState};
    ScriptedAlerts alerts;
    int refreshes = 0;
    int bubbleHides = 0;
};

TEST_F(GeneralSettingsTest, TheSwitchWritesAndRemovesTheAutostartEntry)
{
    GeneralSettingsModel model = makeModel();
    EXPECT_FALSE(model.launchAtLogin());
    // The capture has to exist before the switch is set, or the message would be missed.
    DebugLogCapture log;
    model.setLaunchAtLogin(true);
    EXPECT_TRUE(model.launchAtLogin());
    ASSERT_TRUE(fs::is_regular_file(entry));
    const std::string text = readFile(entry, 1 << 16);
    // The line breaks on both sides make this match a whole line, so extra arguments or a
    // different path would fail.
    EXPECT_NE(text.find("\nExec=/opt/tavren/bin/tavren --login-item\n"), std::string::npos) << text;
    EXPECT_TRUE(loginItem.isEnabled());
    EXPECT_TRUE(log.contains("[GeneralSettingsTab] Registered as login item"));

    // A new page reads the real state.
    EXPECT_TRUE(makeModel().launchAtLogin());

    model.setLaunchAtLogin(false);
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(log.contains("[GeneralSettingsTab] Unregistered as login item"));
    // Nothing is left beside it either.
    EXPECT_TRUE(fs::is_empty(entry.parent_path()));
}

TEST_F(GeneralSettingsTest, TheSwitchTurnsBackWhenTheEntryCannotBeWritten)
{
    // Root ignores the folder's permission bits, so the write would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "a read-only folder does not stop root";
    }
    fs::create_directories(entry.parent_path());
    // Mode 0555 allows listing and entering the folder but not creating files in it. If the mode
    // cannot be set, the rest has no meaning, so the test stops.
    ASSERT_EQ(::chmod(entry.parent_path().c_str(), 0555), 0);
    GeneralSettingsModel model = makeModel();
    DebugLogCapture log;
    model.setLaunchAtLogin(true);
    // The model reports the outcome, not the request: after a failed write the switch is off
    // again.
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(log.contains("[GeneralSettingsTab] ERROR: Failed to register login item: "));
    ::chmod(entry.parent_path().c_str(), 0755);
}

TEST_F(GeneralSettingsTest, TheSwitchTurnsBackWhenTheFolderIsAFile)
{
    // Works for root too: nothing can be created inside a regular file.
    fs::create_directories(config.path());
    // A regular file takes the name the autostart folder needs, so the folder can be neither
    // created nor entered.
    writeFile(config / "autostart", "not a folder");
    GeneralSettingsModel model = makeModel();
    DebugLogCapture log;
    model.setLaunchAtLogin(true);
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_TRUE(log.contains("[GeneralSettingsTab] ERROR: Failed to register login item: "));
    // Turning the switch back after a failure must not run as a normal switching off, which would
    // log an unregistration that never took place.
    EXPECT_FALSE(log.contains("Unregistered"));
}

TEST_F(GeneralSettingsTest, ResetEmptiesTheStoreAndPutsEveryDefaultBack)
{
    // The values cover text, integers, booleans and a dictionary, so the reset cannot get by with
    // handling one type.
    const std::vector<std::pair<std::string, PreferenceValue>> stored{
        {"projectsPath", std::string("/media/videos")},
        {"recordingFPS", std::int64_t{30}},
        {"recordingQuality", std::string("Maximum")},
        {"recordingCountdown", std::int64_t{0}},
        {"createZoomsAutomatically", false},
        {"recordSingleKeys", true},
        {"highlightRecordedArea", false},
        {"hideDockIconWhileRecording", false},
        {"lastProjectPath", std::string("/media/videos/a.tavren")},
        {"deviceNames", PreferenceDictionary{{"cam-0", "Camera"}}},
    };
    for (const auto& [key, value] : stored) {
        preferences.set(key, value);
    }
    // These go through the setters, so the live state moves away from its defaults along with the
    // store. Each value differs from the default checked after the reset.
    appState.setSelectedMicrophoneID(std::string("mic-1"));
    appState.setSelectedCameraID(std::string("cam-1"));
    appState.setIsMicrophoneEnabled(false);
    appState.setIsCameraEnabled(true);
    appState.setIsSystemAudioEnabled(false);
    appState.setCameraResolution("4K");
    // One shortcut is cleared and another replaced, because the reset has to restore both kinds of
    // change.
    shortcuts.setShortcut(std::nullopt, ShortcutAction::recordDisplay);
    shortcuts.setShortcut(KeyboardShortcut{2, 0x60000}, ShortcutAction::recordArea);

    GeneralSettingsModel model = makeModel();
    // The login entry is a file and not a stored preference, so emptying the store would not
    // remove it. Switching it on here shows that the reset takes care of it as well.
    model.setLaunchAtLogin(true);
    // Counted after all the setters have run, so that it includes whatever they wrote themselves.
    const std::size_t before = preferences.values().size();

    // "Cancel" changes nothing.
    EXPECT_FALSE(model.confirmAndReset());
    // The first question is read next, so the test must stop if none was asked.
    ASSERT_EQ(alerts.asked.size(), 1u);
    EXPECT_EQ(alerts.asked[0].title, "Reset Preferences");
    EXPECT_EQ(alerts.asked[0].message, "Are you sure you want to reset all preferences to their default values?");
    EXPECT_EQ(alerts.asked[0].buttons, (std::vector<std::string>{"Reset", "Cancel"}));
    EXPECT_EQ(preferences.values().size(), before);
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(bubbleHides, 0);

    // The same model is asked again, and now the scripted answer matches the first button.
    alerts.answer = "Reset";
    EXPECT_TRUE(model.confirmAndReset());
    // Every key is gone, those the state has just written back included.
    EXPECT_TRUE(preferences.values().empty());
    // The live objects are checked apart from the store, since an empty store alone would not show
    // that the running state went back to its defaults.
    EXPECT_FALSE(appState.selectedMicrophoneID());
    EXPECT_FALSE(appState.selectedCameraID());
    EXPECT_TRUE(appState.isMicrophoneEnabled());
    EXPECT_FALSE(appState.isCameraEnabled());
    EXPECT_TRUE(appState.isSystemAudioEnabled());
    EXPECT_EQ(appState.systemAudioMode(), AppState::SystemAudioMode::all);
    EXPECT_EQ(appState.cameraResolution(), "720p");
    // Going through every action covers the cleared and the replaced shortcut, and also shows that
    // the untouched ones kept their defaults.
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        EXPECT_EQ(shortcuts.shortcuts().at(action), KeyboardShortcut::defaultShortcut(action));
    }
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_FALSE(fs::exists(entry));
    // Both counters were still zero after the cancelled attempt, so one means that each callback
    // ran exactly once, for the confirmed reset.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(bubbleHides, 1);
}

TEST_F(GeneralSettingsTest, ResetWaitsUntilNoRecordingRunsOrStarts)
{
    // All four combinations are listed: either flag alone is enough to block the reset. The check
    // is static and takes the flags as arguments, so no model is needed.
    const struct {
        bool capturing;
        bool starting;
        bool canReset;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(GeneralSettingsModel::canReset(c.capturing, c.starting), c.canReset);
    }
}

} // namespace
} // namespace tavren
