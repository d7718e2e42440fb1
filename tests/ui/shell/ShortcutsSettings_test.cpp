// The Shortcuts page's recorder: its states driven by key presses, what each row shows,
// clearing and resetting, and the manager that takes every recorded combination at once.
#include "ui/shell/ShortcutsSettings.h"

#include "capture/GlobalShortcutManager.h"
#include "support/FakeInputSource.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

using Action = ShortcutAction;
namespace Flag = ModifierFlag;

// Code 0 is a real key, so a press that names no key has to be std::nullopt and can't be written
// as 0.
constexpr std::uint16_t keyA = 0;
constexpr std::uint16_t keyD = 2;
constexpr std::uint16_t keyR = 15;
constexpr std::uint16_t key1 = 18;
constexpr std::uint16_t deleteKey = 51;
constexpr std::uint16_t escapeKey = 53;
constexpr std::uint32_t commandOption = Flag::command | Flag::option;

class ShortcutsSettingsTest : public ::testing::Test {
protected:
    // The members below are already built when this body runs. Permission is granted here so that
    // it is in place before a test calls startListening, and the monitor callback only logs its
    // argument instead of installing anything.
    ShortcutsSettingsTest()
    {
        appState.setHasAccessibilityPermission(true);
        model.setKeyMonitor = [this](bool on) { monitors.push_back(on); };
    }

    // Reads the preferences directly, past both the manager and the model, so a test sees what was
    // really written. Missing data counts as the default shortcut; a cleared shortcut is
    // different, because it is written as an empty one.
    KeyboardShortcut stored(Action action) const
    {
        const auto data = preferences.data(GlobalShortcutManager::preferenceKey(action));
        if (!data) {
            return KeyboardShortcut::defaultShortcut(action);
        }
        return KeyboardShortcut::fromJson(json::parse(std::string(data->begin(), data->end())));
    }

    // Rows are looked up by the enum's numeric value, so the order of rows() has to match the
    // order of ShortcutAction. A missing row makes at() throw instead of reading out of bounds.
    ShortcutRowFace face(Action action) const { return model.rows().at(static_cast<std::size_t>(action)); }

    // Declaration order matters: each object is constructed from ones declared above it, and
    // destruction runs the other way round, so the model goes before the manager and the manager
    // before its input and preferences.
    test::FakeInputSource input;
    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    GlobalShortcutManager manager{input, preferences, appState};
    ShortcutsSettingsModel model{manager};
    // Every on/off call in order, which lets a test check that one monitor is removed before the
    // next is installed.
    std::vector<bool> monitors;
};

TEST_F(ShortcutsSettingsTest, KeyPressesWhileRecordingFollowTheRecorderStates)
{
    struct Press {
        // Empty when only a modifier went down.
        std::optional<std::uint16_t> keyCode;
        std::uint64_t flags;
        // True means the recorder swallowed the press, which it does even for a press it can't
        // use.
        bool consumed;
        bool stillRecording;
        KeyboardShortcut shortcut;   // the row's, shown and stored
    };
    const KeyboardShortcut standard = KeyboardShortcut::defaultShortcut(Action::recordDisplay);
    const struct {
        const char* name;
        std::vector<Press> presses;
    } cases[] = {
        {"a plain key is swallowed and recording goes on", {{keyA, 0, true, true, standard}}},
        {"Escape and Delete alone do not end it",
         {{escapeKey, 0, true, true, standard}, {deleteKey, 0, true, true, standard}}},
        {"Caps Lock and fn are no modifiers",
         {{keyR, Flag::capsLock | Flag::function, true, true, standard}}},
        {"a modifier pressed alone names no key", {{std::nullopt, Flag::control, true, true, standard}}},
        {"Shift+A is a shortcut", {{keyA, Flag::shift, true, false, {keyA, Flag::shift}}}},
        {"only the four modifiers are kept",
         {{keyD, Flag::control | Flag::shift | Flag::capsLock | Flag::function, true, false,
           {keyD, Flag::control | Flag::shift}}}},
        {"Command+Escape is recorded", {{escapeKey, Flag::command, true, false, {escapeKey, Flag::command}}}},
        {"the first combination wins",
         {{keyA, 0, true, true, standard}, {key1, Flag::option, true, false, {key1, Flag::option}}}},
    };
    // Each case starts from defaults: the store is emptied, the manager reloads from it, then the
    // model copies the manager. In any other order an earlier result would leak in; the last case
    // expects the default after its first press, but would find the Command+Escape left by the
    // case before it.
    for (const auto& c : cases) {
        preferences.removeAll();
        manager.loadShortcuts();
        model.loadCurrentShortcuts();
        model.startRecordingShortcut(Action::recordDisplay);
        ASSERT_TRUE(manager.isCapturingShortcut) << c.name;
        for (const Press& press : c.presses) {
            EXPECT_EQ(model.handleShortcutKeyDown(press.keyCode, press.flags, Action::recordDisplay), press.consumed)
                << c.name;
            EXPECT_EQ(model.recordingAction().has_value(), press.stillRecording) << c.name;
            // The manager's capture flag and the model's recording action have to change together
            // on every press; if the flag stayed set, shortcuts would remain silent after
            // recording.
            EXPECT_EQ(manager.isCapturingShortcut, press.stillRecording) << c.name;
            // The same shortcut is checked in three places: the row's face, the manager's live map
            // and the stored preferences. For Control+Shift+D pressed with Caps Lock and fn, all
            // three must hold just Control+Shift and keyD.
            EXPECT_EQ(face(Action::recordDisplay).shortcut, press.shortcut) << c.name;
            EXPECT_EQ(manager.shortcuts().at(Action::recordDisplay), press.shortcut) << c.name;
            EXPECT_EQ(stored(Action::recordDisplay), press.shortcut) << c.name;
        }
        // Cases such as the plain key finish while still recording, so this returns the model to
        // idle before the next one starts.
        model.stopRecordingShortcut();
    }
}

TEST_F(ShortcutsSettingsTest, KeyBoxClicksAndRowButtonsMoveBetweenIdleAndRecording)
{
    model.loadCurrentShortcuts();
    model.toggleRecording(Action::recordDisplay);
    EXPECT_EQ(model.recordingAction(), Action::recordDisplay);
    EXPECT_EQ(monitors, (std::vector<bool>{true}));

    // Another row's box: the first monitor goes before the second comes.
    model.toggleRecording(Action::recordWindow);
    EXPECT_EQ(model.recordingAction(), Action::recordWindow);
    EXPECT_EQ(monitors, (std::vector<bool>{true, false, true}));
    // A press meant for another row is not this row's.
    EXPECT_FALSE(model.handleShortcutKeyDown(keyA, Flag::command, Action::recordDisplay));

    // The same box again: idle, nothing stored.
    model.toggleRecording(Action::recordWindow);
    EXPECT_FALSE(model.recordingAction());
    EXPECT_FALSE(manager.isCapturingShortcut);
    // An abandoned recording writes no preference at all, not even the unchanged default.
    EXPECT_FALSE(preferences.contains(GlobalShortcutManager::preferenceKey(Action::recordWindow)));

    // Clearing another row ends recording and changes only that row.
    model.toggleRecording(Action::recordDisplay);
    // The row button does one of two things depending on the row: recordArea still has its default
    // here, so this press clears it, and the same call further down finds it empty and restores
    // the default.
    model.pressRowButton(Action::recordArea);
    EXPECT_FALSE(model.recordingAction());
    EXPECT_FALSE(manager.isCapturingShortcut);
    EXPECT_TRUE(stored(Action::recordArea).isEmpty());
    EXPECT_EQ(stored(Action::recordDisplay), KeyboardShortcut::defaultShortcut(Action::recordDisplay));

    // The cleared row's button resets it, also while another row records.
    model.toggleRecording(Action::recordWindow);
    model.pressRowButton(Action::recordArea);
    EXPECT_FALSE(model.recordingAction());
    EXPECT_EQ(stored(Action::recordArea), KeyboardShortcut::defaultShortcut(Action::recordArea));
    EXPECT_EQ(monitors.back(), false);
}

TEST_F(ShortcutsSettingsTest, RowsShowRecordingSetAndEmptyShortcuts)
{
    // Before the page has loaded its copy, every row shows its default.
    const auto before = model.rows();
    // Stops the test here if a row is missing, since the loop below indexes this list by action.
    ASSERT_EQ(before.size(), 3u);
    const struct {
        Action action;
        const char* icon;
        const char* title;
        const char* shown;
    } defaults[] = {
        {Action::recordDisplay, "display", "Record entire display", "Alt+Super+1"},
        {Action::recordWindow, "macwindow", "Record single window", "Alt+Super+2"},
        {Action::recordArea, "viewfinder", "Record area", "Alt+Super+3"},
    };
    for (const auto& d : defaults) {
        const ShortcutRowFace& row = before[static_cast<std::size_t>(d.action)];
        EXPECT_EQ(row.icon, d.icon);
        EXPECT_EQ(row.title, d.title);
        EXPECT_EQ(row.keyBoxText, d.shown);
        // The stored modifiers are command and option, while the key box spells them Super and
        // Alt.
        EXPECT_EQ(row.shortcut.modifiers, commandOption);
    }

    // These changes go to the manager behind the model's back, so the model has to load again
    // before its rows can show them. No shortcut at all means cleared.
    manager.setShortcut(std::nullopt, Action::recordWindow);
    manager.setShortcut(KeyboardShortcut{keyA, Flag::shift}, Action::recordArea);
    model.loadCurrentShortcuts();
    model.startRecordingShortcut(Action::recordDisplay);
    const auto rows = model.rows();
    const struct {
        ShortcutKeyBoxLook look;
        const char* text;
        bool plus;
        bool monospaced;
        const char* buttonIcon;
        const char* toolTip;
    } expected[] = {
        {ShortcutKeyBoxLook::recording, "Press shortcut...", false, true, "trash", "Clear shortcut"},
        {ShortcutKeyBoxLook::empty, "Add shortcut", true, false, "arrow.counterclockwise", "Reset to default"},
        {ShortcutKeyBoxLook::set, "Shift+A", false, true, "trash", "Clear shortcut"},
    };
    // The loop runs over the rows, not over the expectations, so a new action needs its own entry
    // in the table above.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].look, expected[index].look) << index;
        EXPECT_EQ(rows[index].isRecording, index == 0) << index;
        EXPECT_EQ(rows[index].keyBoxText, expected[index].text) << index;
        EXPECT_EQ(rows[index].keyBoxShowsPlus, expected[index].plus) << index;
        EXPECT_EQ(rows[index].keyBoxIsMonospaced, expected[index].monospaced) << index;
        EXPECT_EQ(rows[index].buttonIcon, expected[index].buttonIcon) << index;
        EXPECT_EQ(rows[index].buttonToolTip, expected[index].toolTip) << index;
    }
}

TEST_F(ShortcutsSettingsTest, ARecordedShortcutFiresAtOnceAndNothingFiresWhileRecording)
{
    std::vector<Action> fired;
    manager.onShortcutTriggered = [&](Action action) { fired.push_back(action); };
    manager.startListening();
    // If the manager weren't listening, the check that nothing fires while recording would pass
    // for the wrong reason.
    ASSERT_TRUE(manager.isListening());
    // Sends a key through the input source to the listening manager, a separate path from
    // handleShortcutKeyDown, which feeds the model directly.
    const auto press = [&](std::uint16_t keyCode, std::uint64_t flags) {
        InputEvent event;
        event.type = InputEventType::keyDown;
        event.keyCode = keyCode;
        event.flags = flags;
        input.send(event);
    };
    model.loadCurrentShortcuts();
    model.startRecordingShortcut(Action::recordDisplay);
    // The current shortcut of another action is recorded, not run.
    press(19, commandOption);
    EXPECT_TRUE(fired.empty());
    // Ends the recording, so the manager acts on key presses again from here on, with no reload or
    // restart in between.
    EXPECT_TRUE(model.handleShortcutKeyDown(keyD, Flag::control | Flag::shift, Action::recordDisplay));

    press(keyD, Flag::control | Flag::shift);
    press(key1, commandOption);   // the old combination is gone
    // Exactly one entry proves both points: the new combination fired, and the old one no longer
    // does.
    EXPECT_EQ(fired, std::vector<Action>{Action::recordDisplay});

    model.clearShortcut(Action::recordDisplay);
    press(keyD, Flag::control | Flag::shift);
    // Still one, because the cleared shortcut matches nothing; the reset below brings the default
    // back and raises the count to two.
    EXPECT_EQ(fired.size(), 1u);
    model.resetShortcut(Action::recordDisplay);
    press(key1, commandOption);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(ShortcutsSettingsTest, KeyModifiersBecomeTheStoredFlags)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        std::uint64_t flags;
    } cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, Flag::shift},
        {Qt::ControlModifier, Flag::control},
        {Qt::AltModifier, Flag::option},
        {Qt::MetaModifier, Flag::command},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier, Flag::control | Flag::shift},
        {Qt::GroupSwitchModifier, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortcutsSettingsModel::flagsForModifiers(c.modifiers), c.flags) << c.modifiers.toInt();
    }
    // With 620 the box ends at 450 + 130 = 580, leaving 40 to the right. Two rows further down,
    // only the top edge moves, from 38 to 184.
    EXPECT_EQ(ShortcutsSettingsModel::keyBoxFrame(Action::recordDisplay, 620), QRect(450, 38, 130, 32));
    EXPECT_EQ(ShortcutsSettingsModel::keyBoxFrame(Action::recordArea, 620), QRect(450, 184, 130, 32));
}

TEST_F(ShortcutsSettingsTest, APageThatGoesAwayWhileRecordingLetsTheShortcutsWorkAgain)
{
    {
        // A second model on the fixture's manager, with no monitor callback set. Leaving the scope
        // destroys it in mid-recording, and its destructor has to release the manager's capture,
        // or shortcuts would stay blocked.
        ShortcutsSettingsModel page{manager};
        page.startRecordingShortcut(Action::recordArea);
        EXPECT_TRUE(manager.isCapturingShortcut);
    }
    EXPECT_FALSE(manager.isCapturingShortcut);
}

} // namespace
} // namespace tavren
