/*
 * Checks which logged key presses count as shortcuts at a given time, which single press is picked
 * for display, and how its label is sized and spelled. One helper builds the events, and tables of
 * worked cases hold the expected results. Selection is tested on a log, while sizes and label
 * parts are tested without one.
 */
#include "rendering/KeyboardRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavren;

namespace {

// The key code stays the same whatever characters are passed, so tests can tell presses apart only
// by their characters and modifiers.
KeyboardEvent press(double timestamp, ModifierKeys modifiers, std::string characters = "c",
                    KeyboardEventType type = KeyboardEventType::keyDown)
{
    KeyboardEvent event;
    event.timestamp = timestamp;
    event.eventType = type;
    event.keyCode = 8; // C
    event.charactersIgnoringModifiers = std::move(characters);
    event.modifiers = modifiers;
    return event;
}

const ModifierKeys command{.command = true};
const ModifierKeys shiftOnly{.shift = true};
const ModifierKeys capsOnly{.capsLock = true};

} // namespace

TEST(ShortcutLabel, WhichPressesAreShown)
{
    KeyboardData log;
    // Each press has its own letter and the timestamps ascend, so one joined string shows both
    // which presses passed and in what order.
    log.events = {press(0.0, command, "a"), press(2.0, shiftOnly, "b"), press(2.5, capsOnly, "c"),
                  press(3.0, ModifierKeys{.option = true}, "d"), press(3.2, command, "e", KeyboardEventType::keyUp),
                  press(3.4, ModifierKeys{.control = true}, "f"), press(3.6, ModifierKeys{.function = true}, "g")};
    struct Case {
        double t;
        bool singleKeys;
        std::string expected; // characters of the active presses, in log order
    };
    // The window covers the 1.5 s up to t, both ends included. At t = 3.6 it is [2.1, 3.6]: g,
    // logged at exactly 3.6, already counts, while b at 2.0 has dropped out.
    const Case cases[] = {
        {1.0, false, "a"},     // below 1.5 s the window starts at 0
        {1.5, false, "a"},     // exactly 1.5 s before t is still shown
        {1.5 + 1e-9, false, ""},
        {2.2, false, ""},      // shift alone is no shortcut ...
        {2.2, true, "b"},      // ... unless single keys are allowed
        {2.6, false, ""},      // nor is caps lock
        {3.1, true, "bcd"},
        {3.5, false, "df"},    // key-up events never count
        {3.6, false, "dfg"},
        {-0.1, true, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& event : KeyboardRenderer().activeEvents(&log, c.singleKeys, c.t)) {
            shown += *event.charactersIgnoringModifiers;
        }
        EXPECT_EQ(shown, c.expected) << "t = " << c.t << ", single keys " << c.singleKeys;
    }

    KeyboardSettings settings;
    settings.showShortcuts = true;
    EXPECT_EQ(shownKeyboardEvent(&log, settings, 3.5, shortcutLabelDuration)->charactersIgnoringModifiers, "f"); // the later one
    EXPECT_FALSE(shownKeyboardEvent(nullptr, settings, 0.5, shortcutLabelDuration)); // no log, even with labels on
    settings.showShortcuts = false;
    EXPECT_FALSE(shownKeyboardEvent(&log, settings, 3.5, shortcutLabelDuration));
}

TEST(ShortcutLabel, SizesOnAReferenceCanvasScaleWithThePicture)
{
    struct Case {
        double labelScale;
        double width;
        double fontSize;
    };
    // Font sizes at width 1280 lie on a line from 32 at scale 0.5 to 72 at 2.0, so 1.0 gives 32 +
    // 40 * 0.5 / 1.5 = 45 1/3. Width then multiplies: 1920 gives 45 1/3 * 1.5 = 68.
    const Case cases[] = {{0.5, 1280, 32}, {2.0, 1280, 72}, {1.0, 1280, 45.0 + 1.0 / 3}, {1.0, 1920, 68}, {2.0, 640, 36}};
    for (const auto& c : cases) {
        const ShortcutLabelStyle style = shortcutLabelStyle(c.labelScale, c.width / 1280);
        EXPECT_NEAR(style.fontSize, c.fontSize, 1e-9) << c.labelScale << " at " << c.width;
        // Unlike the font, these measures ignore the label scale: at width 640 the horizontal
        // padding is 14 even at scale 2.0.
        EXPECT_DOUBLE_EQ(style.horizontalPadding, 28 * c.width / 1280);
        EXPECT_DOUBLE_EQ(style.verticalPadding, 12 * c.width / 1280);
        EXPECT_DOUBLE_EQ(style.spacing, 8 * c.width / 1280);
        EXPECT_DOUBLE_EQ(style.cornerRadius, 12 * c.width / 1280);
        EXPECT_DOUBLE_EQ(style.outlineWidth, c.width / 1280);
    }
    // The names on a PC keyboard, in the order desktops write them, joined by "+".
    EXPECT_EQ(shortcutLabelParts(press(0, ModifierKeys{.command = true, .shift = true, .option = true, .control = true})),
              (std::vector<std::string>{"Ctrl", "+", "Alt", "+", "Shift", "+", "Super", "+", "C"}));
    EXPECT_EQ(shortcutLabelParts(press(0, ModifierKeys{})), (std::vector<std::string>{"C"}));
}
