// The keyboard tracker and the global shortcuts on a real X server, pressed by xdotool.
#include "capture/GlobalShortcutManager.h"
#include "capture/KeyboardTracker.h"
#include "platform/x11/X11InputSource.h"
#include "support/XdoTool.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

// No setting is stored, so single keys are off: super+c counts for its modifier and Return for its
// key, while shift+a is dropped.
TEST(KeyboardInput, TheTrackerLogsTheKeysTheFilterKeeps)
{
    X11InputSource input;
    InMemoryPreferencesStore preferences;
    KeyboardTracker tracker(input, preferences);
    tracker.startTracking(Date::now(), hostTimeNow());
    ASSERT_TRUE(tracker.isTracking());
    xdotool({"key", "super+c"});
    xdotool({"key", "shift+a"});
    xdotool({"key", "Return"});
    waitUntil([&] { return tracker.events().size() >= 2; });
    // Two events are already there; the extra time lets a wrongly kept third one arrive before the
    // count is checked.
    runEventLoopFor(200);
    const auto events = tracker.stopTracking();
    ASSERT_EQ(events.size(), 2u);
    // X11 key codes and Super are translated to the codes and flags used by the shortcuts, so C is
    // 8 and Super reads as command.
    EXPECT_EQ(events[0].keyCode, 8);
    EXPECT_EQ(events[0].charactersIgnoringModifiers, "c");
    EXPECT_EQ(events[0].modifiers, ModifierKeys{.command = true});
    EXPECT_EQ(events[1].keyCode, 36);
    EXPECT_EQ(events[1].modifiers, ModifierKeys{});
    EXPECT_GE(events[0].timestamp, 0);
    EXPECT_LE(events[0].timestamp, events[1].timestamp);
}

TEST(KeyboardInput, AShortcutFiresOnceAndOnceOnlyWhileHeld)
{
    X11InputSource input;
    InMemoryPreferencesStore preferences;
    AppState appState(preferences);
    appState.setHasAccessibilityPermission(true);
    GlobalShortcutManager manager(input, preferences, appState);
    std::vector<ShortcutAction> triggered;
    manager.onShortcutTriggered = [&](ShortcutAction action) { triggered.push_back(action); };
    manager.startListening();
    ASSERT_TRUE(manager.isListening());

    xdotool({"key", "super+alt+1"});
    EXPECT_TRUE(waitUntil([&] { return !triggered.empty(); }));
    // Held: the keyboard sends the key again without a release.
    xdotool({"keydown", "super+alt+3"});
    // With no release in between, these presses count as repeats of the held key, so recordArea
    // must appear once and not three times.
    xdotool({"keydown", "3"});
    xdotool({"keydown", "3"});
    xdotool({"keyup", "super+alt+3"});
    // The added Shift makes this differ from the default of recordWindow, so nothing fires.
    xdotool({"key", "super+alt+shift+2"});
    runEventLoopFor(300);
    EXPECT_EQ(triggered, (std::vector{ShortcutAction::recordDisplay, ShortcutAction::recordArea}));
    // Ends the tap while the list that the handler refers to still exists.
    manager.stopListening();
}
