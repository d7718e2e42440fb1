/*
 * Checks the shortcut value type and the action enum without any input source: names and defaults,
 * the text shown to users, the JSON form and the matching rule. A shortcut is a key code with a
 * modifier mask, and these two numbers are what gets displayed, stored and compared with a press.
 * The pair of zeros stands for no shortcut throughout, so it shows a prompt and matches nothing.
 */
#include "capture/KeyboardShortcut.h"
#include "platform/input/InputEvent.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {
// Held in 32 bits, the width of the modifiers in a shortcut, so that the brace initialisers in the
// tables below need no casts.
constexpr std::uint32_t shift = ModifierFlag::shift;
constexpr std::uint32_t control = ModifierFlag::control;
constexpr std::uint32_t option = ModifierFlag::option;
constexpr std::uint32_t command = ModifierFlag::command;
} // namespace

TEST(ShortcutAction, CasesNamesAndSymbolsInSettingsOrder)
{
    // The order matters beyond display: when two actions share a combination, the manager lets the
    // earlier one win.
    EXPECT_EQ(allCases<ShortcutAction>(), (std::vector{ShortcutAction::recordDisplay, ShortcutAction::recordWindow,
                                                        ShortcutAction::recordArea}));
    struct Case {
        ShortcutAction action;
        const char* raw;
        const char* name;
        const char* symbol;
    };
    const Case cases[] = {
        {ShortcutAction::recordDisplay, "recordDisplay", "Record entire display", "display"},
        {ShortcutAction::recordWindow, "recordWindow", "Record single window", "macwindow"},
        {ShortcutAction::recordArea, "recordArea", "Record area", "viewfinder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enumToText(c.action), c.raw);
        // The raw text has to convert back to the same action, since it also forms part of the
        // preference key, as in shortcut_recordDisplay.
        EXPECT_EQ(enumFromText<ShortcutAction>(c.raw), c.action);
        EXPECT_EQ(displayName(c.action), c.name);
        EXPECT_EQ(icon(c.action), c.symbol);
    }
    // Matching is case-sensitive, and unknown text gives no value instead of some fallback action.
    EXPECT_EQ(enumFromText<ShortcutAction>("RecordArea"), std::nullopt);
}

TEST(KeyboardShortcut, DefaultsAreAltSuperOneTwoThreeAndStoreAsTheirJsonForm)
{
    struct Case {
        ShortcutAction action;
        std::uint16_t code;
        const char* display;
    };
    const Case cases[] = {
        {ShortcutAction::recordDisplay, 18, "Alt+Super+1"},
        {ShortcutAction::recordWindow, 19, "Alt+Super+2"},
        {ShortcutAction::recordArea, 20, "Alt+Super+3"},
    };
    for (const Case& c : cases) {
        const KeyboardShortcut shortcut = KeyboardShortcut::defaultShortcut(c.action);
        // 1572864 is command (1048576) plus option (524288), which the display string shows as
        // Alt+Super.
        EXPECT_EQ(shortcut, (KeyboardShortcut{c.code, 1572864}));
        EXPECT_EQ(shortcut.displayString(), c.display);
        EXPECT_EQ(shortcut.toJson(), (Json{{"keyCode", c.code}, {"modifiers", 1572864}}));
        // Reading back what was written must lose nothing, or a saved shortcut would change on the
        // next load.
        EXPECT_EQ(KeyboardShortcut::fromJson(shortcut.toJson()), shortcut);
    }
}

TEST(KeyboardShortcut, DisplayStrings)
{
    struct Case {
        KeyboardShortcut shortcut;
        const char* display;
    };
    // Modifiers are listed as Ctrl, Alt, Shift, Super whatever order they were joined in, and the
    // key name comes last. Key 10 has no name, so only its modifier is shown. Key 0 with command
    // is A, while 0 with no modifiers is the prompt. Caps Lock leaves no trace in the text.
    const Case cases[] = {
        {{0, 0}, "Click to record"},
        {{0, command}, "Super+A"},
        {{36, control | shift}, "Ctrl+Shift+Enter"},
        {{10, command}, "Super"},
        {{49, control | option | shift | command}, "Ctrl+Alt+Shift+Super+Space"},
        {{42, option}, "Alt+\\"},
        {{50, option}, "Alt+`"},
        {{53, 0}, "Esc"},
        {{51, control}, "Ctrl+Backspace"},
        {{48, option}, "Alt+Tab"},
        {{122, command}, "Super+F1"},
        {{126, shift}, "Shift+\u2191"},
        {{8, command | ModifierFlag::capsLock}, "Super+C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shortcut.displayString(), c.display) << c.shortcut.keyCode;
    }
}

TEST(KeyboardShortcut, KeyNameTableHasItsSixtyEightKeys)
{
    int named = 0;
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // not end.
    for (int code = 0; code <= 0xFFFF; ++code) {
        named += KeyboardShortcut::keyName(static_cast<std::uint16_t>(code)).has_value();
    }
    EXPECT_EQ(named, 68);
    // Key codes do not follow the digits: 22 is 6 and 23 is 5. Sorting this part of the table by
    // digit would swap them.
    EXPECT_EQ(KeyboardShortcut::keyName(22), "6");
    EXPECT_EQ(KeyboardShortcut::keyName(23), "5");
    EXPECT_EQ(KeyboardShortcut::keyName(99), "F3");
    // Codes without an entry give no value, not an empty name.
    EXPECT_EQ(KeyboardShortcut::keyName(52), std::nullopt);
    EXPECT_EQ(KeyboardShortcut::keyName(117), std::nullopt);
}

TEST(KeyboardShortcut, MatchingComparesTheKeyAndTheFourModifiersOnly)
{
    const KeyboardShortcut shortcut{18, command | option};
    struct Case {
        std::uint16_t code;
        std::uint64_t flags;
        bool matches;
    };
    // Caps Lock and fn are masked out before comparing, but the four others must be equal, not
    // merely contained: an extra Shift fails just as a missing option does.
    const Case cases[] = {
        {18, command | option, true},
        {18, command | option | ModifierFlag::capsLock, true},
        {18, command | option | ModifierFlag::function, true},
        {18, command | option | shift, false},
        {18, command, false},
        {19, command | option, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcut.matches(c.code, c.flags), c.matches) << c.code << " 0x" << std::hex << c.flags;
    }
    // Key and flags are equal here, yet the cleared shortcut refuses. The next line shows that key
    // 0 alone is not the reason.
    EXPECT_FALSE((KeyboardShortcut{0, 0}).matches(0, 0));
    EXPECT_TRUE((KeyboardShortcut{0, command}).matches(0, command));
}

TEST(KeyboardShortcut, StoredFormNeedsBothWholeNumberMembersAndIgnoresOthers)
{
    EXPECT_EQ(KeyboardShortcut::fromJson(Json::parse(R"({"keyCode": 8, "modifiers": 1048576, "note": "x"})")),
              (KeyboardShortcut{8, command}));
    // Each text breaks one rule: a missing member, a string or a fraction as the number, 70000
    // above the 65535 that a key code can hold, negative values, and JSON that is no object.
    // Nothing is rounded, wrapped or filled in.
    for (const char* text : {R"({"keyCode": 8})", R"({"modifiers": 0})", R"({"keyCode": "8", "modifiers": 0})",
                             R"({"keyCode": 8.5, "modifiers": 0})", R"({"keyCode": 70000, "modifiers": 0})",
                             R"({"keyCode": -1, "modifiers": 0})", R"({"keyCode": 8, "modifiers": -1})",
                             R"([8, 0])", R"("shortcut")"}) {
        // The manager turns unreadable stored data into the default, so a bad form has to be
        // reported here and not yield a half-filled shortcut.
        EXPECT_THROW(KeyboardShortcut::fromJson(Json::parse(text)), FormatError) << text;
    }
}
