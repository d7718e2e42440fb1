/*
 * Feeds scripted key presses to a GlobalShortcutManager and checks which recording actions fire,
 * what the preferences store holds and which log lines appear. The fixture owns the fake input,
 * the in-memory store and the app state and hands all three to the managers it makes, so a second
 * manager in one test reads what the first one stored. A press goes from input.send through the
 * manager's tap to the onShortcutTriggered handler, which appends the action to a list. Presses
 * count only after startListening has succeeded, which takes the accessibility permission and an
 * input that grants the tap.
 */
#include "capture/GlobalShortcutManager.h"
#include "platform/DebugLog.h"
#include "support/FakeInputSource.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

// These are 64 bits wide like the flags of an event; a KeyboardShortcut keeps 32 bits, hence the
// casts where the tests build one.
constexpr std::uint64_t command = ModifierFlag::command;
constexpr std::uint64_t option = ModifierFlag::option;

// The flags are the full modifier state at the press, so combinations are joined with OR: command
// | option is 0x100000 + 0x80000 = 0x180000, the 1572864 of the default shortcuts.
InputEvent press(std::uint16_t code, std::uint64_t flags, bool repeat = false)
{
    InputEvent event;
    event.type = InputEventType::keyDown;
    event.keyCode = code;
    event.flags = flags;
    event.isAutorepeat = repeat;
    return event;
}

// The store tells byte data from text, and shortcuts are read as data, so a stored value has to be
// set through this to be considered.
PreferenceData bytes(const std::string& text)
{
    return PreferenceData(text.begin(), text.end());
}

class GlobalShortcutManagerTest : public ::testing::Test {
protected:
    GlobalShortcutManagerTest()
    {
        // Without the permission startListening refuses, so it is granted here and taken away only
        // in the test of that refusal.
        appState.setHasAccessibilityPermission(true);
    }

    std::unique_ptr<GlobalShortcutManager> makeManager()
    {
        auto made = std::make_unique<GlobalShortcutManager>(input, preferences, appState);
        // The handler refers to the fixture, which outlives the manager because tests hold the
        // manager in a local variable.
        made->onShortcutTriggered = [this](ShortcutAction action) { triggered.push_back(action); };
        return made;
    }

    FakeInputSource input;
    InMemoryPreferencesStore preferences;
    // Built from preferences, so it has to stay declared after it: members are initialised in
    // declaration order.
    AppState appState{preferences};
    std::vector<ShortcutAction> triggered;
};

} // namespace

TEST_F(GlobalShortcutManagerTest, FreshSettingsHoldTheDefaults)
{
    const auto manager = makeManager();
    EXPECT_EQ(manager->shortcuts(), (std::map<ShortcutAction, KeyboardShortcut>{
                                        {ShortcutAction::recordDisplay, {18, 1572864}},
                                        {ShortcutAction::recordWindow, {19, 1572864}},
                                        {ShortcutAction::recordArea, {20, 1572864}},
                                    }));
}

TEST_F(GlobalShortcutManagerTest, KeyDownsMatchTheirCombination)
{
    struct Case {
        const char* what;
        InputEvent event;
        std::vector<ShortcutAction> fired;
    };
    const Case cases[] = {
        {"Command+Option+1", press(18, command | option), {ShortcutAction::recordDisplay}},
        {"Command+Option+3", press(20, command | option), {ShortcutAction::recordArea}},
        {"Command+Option+Shift+1", press(18, command | option | ModifierFlag::shift), {}},
        {"Command+Option+1 with Caps Lock", press(18, command | option | ModifierFlag::capsLock),
         {ShortcutAction::recordDisplay}},
        {"Command+1", press(18, command), {}},
        {"a repeat of Command+Option+2", press(19, command | option, true), {}},
    };
    const auto manager = makeManager();
    manager->startListening();
    for (const Case& c : cases) {
        // The list gathers over the whole test, so it is emptied to judge each case by its own
        // press.
        triggered.clear();
        input.send(c.event);
        EXPECT_EQ(triggered, c.fired) << c.what;
    }
}

TEST_F(GlobalShortcutManagerTest, AMatchIsLoggedAndNothingFiresWhileCapturing)
{
    const auto manager = makeManager();
    manager->startListening();
    // Created after startListening so that the line about starting to listen stays out of the
    // exact comparison below.
    DebugLogCapture log;
    input.send(press(18, command | option));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"[GlobalShortcutManager] Shortcut triggered: Record entire display"}));
    // While this is set, a press that would match recordWindow must do nothing, so the list still
    // ends with the recordDisplay of the first press.
    manager->isCapturingShortcut = true;
    input.send(press(19, command | option));
    EXPECT_EQ(triggered, (std::vector{ShortcutAction::recordDisplay}));
    manager->isCapturingShortcut = false;
    // Calling an empty std::function throws, so the manager has to match and log the press without
    // calling the handler.
    manager->onShortcutTriggered = nullptr; // no handler: only the log line
    input.send(press(19, command | option));
    EXPECT_TRUE(log.contains("Shortcut triggered: Record single window"));
}

TEST_F(GlobalShortcutManagerTest, TheEarlierActionWinsAndAClearedOneNeverFires)
{
    const auto manager = makeManager();
    manager->setShortcut(KeyboardShortcut{8, static_cast<std::uint32_t>(command)}, ShortcutAction::recordArea);
    // Both actions now share one combination. recordWindow comes before recordArea in the enum, so
    // it wins although it was set later; the order of the calls does not decide.
    manager->setShortcut(KeyboardShortcut{8, static_cast<std::uint32_t>(command)}, ShortcutAction::recordWindow);
    manager->setShortcut(std::nullopt, ShortcutAction::recordDisplay);
    manager->startListening();
    input.send(press(8, command));
    // A cleared shortcut is stored as key 0 with no modifiers, exactly what this bare press of key
    // 0 carries. It must not count as a match.
    input.send(press(0, 0));
    // The former default of the cleared action has to be dead as well.
    input.send(press(18, command | option));
    EXPECT_EQ(triggered, (std::vector{ShortcutAction::recordWindow}));
    EXPECT_EQ(manager->shortcuts().at(ShortcutAction::recordDisplay).displayString(), "Click to record");
    // Clearing writes a pair of zeros instead of removing the entry, since an absent entry would
    // read as the default.
    const auto stored = preferences.data("shortcut_recordDisplay");
    ASSERT_TRUE(stored);
    EXPECT_EQ(json::parse(std::string(stored->begin(), stored->end())), (Json{{"keyCode", 0}, {"modifiers", 0}}));
}

TEST_F(GlobalShortcutManagerTest, StoredCombinationsAreReadBackAndUnreadableOnesMeanTheDefault)
{
    // Key code 0 is a real key, so with a modifier it is a valid shortcut; only zero for both
    // means cleared. This manager is gone at the end of the statement, so the value can reach the
    // next one only through the store.
    makeManager()->setShortcut(KeyboardShortcut{0, static_cast<std::uint32_t>(command)}, ShortcutAction::recordArea);
    preferences.set("shortcut_recordDisplay", bytes("not json"));
    // The JSON itself is well formed; it is the stored type that makes it unreadable, so key 5
    // must not show up.
    preferences.set("shortcut_recordWindow", std::string(R"({"keyCode": 5, "modifiers": 0})")); // text, not data
    const auto manager = makeManager();
    EXPECT_EQ(manager->shortcuts().at(ShortcutAction::recordArea), (KeyboardShortcut{0, 0x100000}));
    EXPECT_EQ(manager->shortcuts().at(ShortcutAction::recordDisplay),
              KeyboardShortcut::defaultShortcut(ShortcutAction::recordDisplay));
    EXPECT_EQ(manager->shortcuts().at(ShortcutAction::recordWindow),
              KeyboardShortcut::defaultShortcut(ShortcutAction::recordWindow));
    // Falling back to the default happens in memory only: loading does not overwrite an entry it
    // cannot read.
    EXPECT_EQ(preferences.data("shortcut_recordDisplay"), bytes("not json")); // left as it was

    // 524288 is 0x80000, the option flag. The extra member is ignored, not treated as an error.
    preferences.set("shortcut_recordWindow", bytes(R"({"keyCode": 5, "modifiers": 524288, "extra": true})"));
    // The store was changed behind the manager's back, so the new value appears only after an
    // explicit reload.
    manager->loadShortcuts();
    EXPECT_EQ(manager->shortcuts().at(ShortcutAction::recordWindow), (KeyboardShortcut{5, 0x80000}));
}

TEST_F(GlobalShortcutManagerTest, ListeningStatesAndTheirLogLines)
{
    const auto manager = makeManager();
    DebugLogCapture log;
    manager->stopListening(); // not listening: no line
    manager->startListening();
    EXPECT_TRUE(manager->isListening());
    EXPECT_EQ(GlobalShortcutManager::activeInstance(), manager.get());
    manager->startListening(); // already listening: no line
    // Changing a shortcut while listening restarts the tap, which gives the first stopped line and
    // the second started line below. One live tap afterwards shows that the old one was released.
    manager->setShortcut(KeyboardShortcut{1, static_cast<std::uint32_t>(command)}, ShortcutAction::recordArea);
    EXPECT_EQ(input.liveTaps(), 1);
    appState.setHasAccessibilityPermission(false);
    // A start without permission does more than refuse: it logs the refusal first and then stops
    // the tap that was running.
    manager->startListening(); // ends the running tap
    EXPECT_FALSE(manager->isListening());
    // The active instance follows the listening state, so it is cleared although the manager
    // itself still exists.
    EXPECT_EQ(GlobalShortcutManager::activeInstance(), nullptr);
    EXPECT_EQ(input.liveTaps(), 0);
    appState.setHasAccessibilityPermission(true);
    // The permission is back, so this failure can come only from the input turning down the tap,
    // and it has its own log line.
    input.refusesTaps = true;
    manager->startListening();
    EXPECT_FALSE(manager->isListening());
    // The order is part of the check: start, the restart by setShortcut as two lines, the refusal
    // followed by its stop, and last the failed tap. The stop while idle and the repeated start
    // add nothing.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[GlobalShortcutManager] Started listening for shortcuts",
                               "[GlobalShortcutManager] Stopped listening for shortcuts",
                               "[GlobalShortcutManager] Started listening for shortcuts",
                               "[GlobalShortcutManager] Cannot start - no accessibility permission",
                               "[GlobalShortcutManager] Stopped listening for shortcuts",
                               "[GlobalShortcutManager] Failed to create event tap",
                           }));
}
