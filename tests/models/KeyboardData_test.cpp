/*
 * Checks which key presses are logged, how keys and modifiers are named, and how the keyboard log
 * is written and read. The rule and naming tests call KeyboardEvent and ModifierKeys directly with
 * key codes and flags. The reading tests start from the valid text built by document() and patch
 * one detail per case, so a refusal can be traced to that detail. The file tests write into a
 * temporary directory and read back from it.
 */
#include "models/KeyboardData.h"
#include "platform/FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

constexpr std::uint64_t fn = ModifierFlag::function;
constexpr std::uint64_t cmd = ModifierFlag::command;
constexpr std::uint64_t shift = ModifierFlag::shift;
constexpr std::uint64_t ctrl = ModifierFlag::control;
constexpr std::uint64_t opt = ModifierFlag::option;
constexpr std::uint64_t caps = ModifierFlag::capsLock;

// Sets only the code and the characters. The timestamp, event type and modifiers keep the defaults
// of KeyboardEvent, and std::nullopt stands for a press without characters.
KeyboardEvent event(std::uint16_t code, std::optional<std::string> characters)
{
    KeyboardEvent e;
    e.keyCode = code;
    e.charactersIgnoringModifiers = std::move(characters);
    return e;
}

// A valid log with one event; `eventPatch` and `topPatch` change it for the reading cases.
std::string document(const std::string& eventPatch = "", const std::string& topPatch = "")
{
    Json modifiers{{"capsLock", false}, {"command", true}, {"control", false},
                   {"function", false}, {"option", false},  {"shift", true}};
    Json event{{"timestamp", 1.25}, {"eventType", "keyDown"}, {"keyCode", 0},
               {"charactersIgnoringModifiers", "a"}, {"modifiers", modifiers}};
    if (!eventPatch.empty()) {
        // A merge patch goes into nested objects, replaces other values and deletes members whose
        // patch value is null. So {"modifiers": {"capsLock": null}} removes capsLock alone and
        // leaves the other five modifiers in place.
        event.merge_patch(Json::parse(eventPatch));
    }
    // The event has to be patched before this line, because the array holds a copy of it. A patch
    // on the top level could only replace the array as a whole.
    Json top{{"events", Json::array({event})}, {"recordingStartTime", "2024-03-01T10:20:30Z"}, {"version", 1}};
    if (!topPatch.empty()) {
        top.merge_patch(Json::parse(topPatch));
    }
    return top.dump();
}

} // namespace

TEST(KeyboardEvent, LoggingRule)
{
    // The last field is the function modifier expected after conversion, not the flag passed in:
    // fn+Left Arrow passes the flag yet expects false.
    struct Case {
        const char* name;
        std::uint16_t keyCode;
        std::uint64_t flags;
        bool recordSingleKeys;
        bool logged;
        bool function;
    };
    // A letter with only Shift or Caps Lock counts as a single key and is logged only when single
    // keys are on. Command, Control or Option make it logged in any case. Return, Tab, Escape,
    // Delete and Page Down are logged alone, but Space and F5 are not.
    const Case cases[] = {
        {"Return alone", 36, 0, false, true, false},
        {"A alone", 0, 0, false, false, false},
        {"A alone with single keys on", 0, 0, true, true, false},
        {"Shift+A", 0, shift, false, false, false},
        {"Caps Lock+A", 0, caps, false, false, false},
        {"Cmd+A", 0, cmd, false, true, false},
        {"Ctrl+A", 0, ctrl, false, true, false},
        {"Option+A", 0, opt, false, true, false},
        {"fn+Left Arrow", 123, fn, false, true, false},
        {"fn+Forward Delete", 117, fn, false, true, false},
        {"fn+F5", 96, fn, false, true, true},
        {"F5 alone", 96, 0, false, false, false},
        {"Space alone", 49, 0, false, false, false},
        {"Tab alone", 48, 0, false, true, false},
        {"Escape alone", 53, 0, false, true, false},
        {"Delete alone", 51, 0, false, true, false},
        {"Page Down alone", 121, 0, false, true, false},
    };
    for (const auto& c : cases) {
        // The key code matters here because the function flag is dropped for some keys: codes 123
        // and 117 lose it, while 96 and 0 keep it.
        const ModifierKeys modifiers = ModifierKeys::fromEventFlags(c.flags, c.keyCode);
        EXPECT_EQ(modifiers.function, c.function) << c.name;
        EXPECT_EQ(KeyboardEvent::isLoggedPress(c.keyCode, modifiers, c.recordSingleKeys), c.logged) << c.name;
    }
    const ModifierKeys all = ModifierKeys::fromEventFlags(fn | cmd | shift | ctrl | opt | caps, 0);
    EXPECT_EQ(all, (ModifierKeys{true, true, true, true, true, true}));
}

TEST(KeyboardEvent, ModifiersAreNamedAsOnAPcKeyboardInTheDesktopsOrder)
{
    using Names = std::vector<std::string>;
    // Six modifiers give five names, since Caps Lock has none.
    EXPECT_EQ((ModifierKeys{true, true, true, true, true, true}).symbols(),
              (Names{"Ctrl", "Alt", "Shift", "Super", "Fn"}));
    EXPECT_EQ((ModifierKeys{.capsLock = true}).symbols(), Names{});
    EXPECT_EQ(ModifierKeys{}.symbols(), Names{});
    // The order of the names is fixed and does not follow the fields: command is declared before
    // shift, yet Super comes after Shift.
    EXPECT_EQ((ModifierKeys{.command = true, .shift = true}).symbols(), (Names{"Shift", "Super"}));
    EXPECT_EQ((ModifierKeys{.option = true, .function = true}).symbols(), (Names{"Alt", "Fn"}));
}

TEST(KeyboardEvent, KeyNames)
{
    struct Case {
        std::uint16_t code;
        std::optional<std::string> characters;
        const char* name;
    };
    const Case cases[] = {
        {49, " ", "Space"},          {0, "a", "A"},           {0, std::nullopt, "Key0"}, {0, "", "Key0"},
        {27, "\u00DF", "SS"},        {50, "`", "`"},          {36, "\r", "Enter"},      {122, std::nullopt, "F1"},
        {64, std::nullopt, "F17"},   {90, std::nullopt, "F20"}, {126, std::nullopt, "\u2191"},
        {57, std::nullopt, "Caps Lock"}, {117, std::nullopt, "Delete"}, {200, std::nullopt, "Key200"},
        {51, "\u007F", "Backspace"}, {53, "\u001B", "Esc"},   {48, "\t", "Tab"},        {115, std::nullopt, "Home"},
        {119, std::nullopt, "End"},  {116, std::nullopt, "Page Up"}, {121, std::nullopt, "Page Down"},
        {65535, "\u00E9", "\u00C9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(event(c.code, c.characters).keyDisplayName(), c.name) << c.code;
    }
    int named = 0;
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and never end the
    // loop.
    for (int code = 0; code <= 0xFFFF; ++code) {
        named += KeyboardEvent::specialKeyName(static_cast<std::uint16_t>(code)).has_value();
    }
    // Pins the number of keys with a fixed name, so one added or lost by accident is noticed even
    // if the table above lacks it.
    EXPECT_EQ(named, 35);
}

TEST(KeyboardData, WritesSortedPrettyJsonAndReadsItBack)
{
    test::TempDir dir;
    KeyboardData log;
    log.recordingStartTime = Date::fromUnixSeconds(1709288430.75); // the fraction is not stored
    KeyboardEvent press = event(0, "a");
    press.timestamp = 0.5;
    press.modifiers.command = true;
    // The second event has no characters, which the checks on omitted members below depend on.
    log.events = {press, event(36, std::nullopt)};
    log.write(dir / KeyboardData::fileName);

    const std::string text = readFile(dir / "keyboard.json", 1 << 20);
    EXPECT_NE(text.find("\n  \"events\""), std::string::npos);
    EXPECT_LT(text.find("\"events\""), text.find("\"recordingStartTime\""));
    EXPECT_NE(text.find("\"2024-03-01T10:20:30Z\""), std::string::npos);
    // Absent characters must be left out of the file, not written as null.
    EXPECT_EQ(text.find("null"), std::string::npos);
    const Json written = json::parse(text);
    EXPECT_FALSE(written["events"][1].contains("charactersIgnoringModifiers"));
    // Modifiers that are off are written too, because the reader refuses an event that lacks one
    // of them.
    EXPECT_EQ(written["events"][1]["modifiers"].size(), 6u);

    // The log in memory still holds the .75 seconds, so the comparison needs a copy with the whole
    // second that the file keeps.
    KeyboardData expected = log;
    expected.recordingStartTime = Date::fromUnixSeconds(1709288430);
    EXPECT_EQ(KeyboardData::read(dir / "keyboard.json"), expected);

    KeyboardData empty;
    empty.write(dir / "empty.json");
    // An empty log still needs its events array, since reading refuses a log without that member.
    EXPECT_EQ(json::parse(readFile(dir / "empty.json", 1 << 20))["events"], Json::array());
}

TEST(KeyboardData, StrictReading)
{
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // The "missing" cases use null in the patch to delete a member. Codes 65535 and 65536 lie on
    // either side of the 16-bit limit; a plain cast would turn 65536 into 0, the code of A. The
    // start time with +02:00 is the same instant as the default 10:20:30Z.
    const Case cases[] = {
        {"valid", document(), true},
        {"null characters read as absent", document(R"({"charactersIgnoringModifiers": null})"), true},
        {"unknown members ignored", document(R"({"extra": 1})", R"({"more": [1]})"), true},
        {"any version", document("", R"({"version": 7})"), true},
        {"numeric offset", document("", R"({"recordingStartTime": "2024-03-01T12:20:30+02:00"})"), true},
        {"keyUp and flagsChanged accepted", document(R"({"eventType": "flagsChanged"})"), true},
        {"highest key code", document(R"({"keyCode": 65535})"), true},
        {"fractional start", document("", R"({"recordingStartTime": "2024-03-01T10:20:30.5Z"})"), false},
        {"numeric start", document("", R"({"recordingStartTime": 730981230})"), false},
        {"missing start", document("", R"({"recordingStartTime": null})"), false},
        {"missing version", document("", R"({"version": null})"), false},
        {"missing events", document("", R"({"events": null})"), false},
        {"modifiers lack capsLock", document(R"({"modifiers": {"capsLock": null}})"), false},
        {"modifier not a Boolean", document(R"({"modifiers": {"shift": 1}})"), false},
        {"event type in another case", document(R"({"eventType": "KeyDown"})"), false},
        {"key code too large", document(R"({"keyCode": 65536})"), false},
        {"negative key code", document(R"({"keyCode": -1})"), false},
        {"fractional key code", document(R"({"keyCode": 1.5})"), false},
        {"timestamp as text", document(R"({"timestamp": "1.25"})"), false},
        {"characters as a number", document(R"({"charactersIgnoringModifiers": 65})"), false},
        {"not an object", "[]", false},
    };
    for (const auto& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(KeyboardData::parse(c.text)) << c.name;
        } else {
            EXPECT_THROW(KeyboardData::parse(c.text), FormatError) << c.name;
        }
    }
    const KeyboardData read = KeyboardData::parse(document(R"({"charactersIgnoringModifiers": null})"));
    EXPECT_FALSE(read.events.at(0).charactersIgnoringModifiers);
    EXPECT_EQ(read.recordingStartTime, *parseIso8601("2024-03-01T10:20:30Z"));
}

TEST(KeyboardData, AnUnreadableFileNamesItself)
{
    test::TempDir dir;
    writeFile(dir / "keyboard.json", "{}");
    // Written out instead of EXPECT_THROW because the message is examined as well. FAIL() records
    // the failure and leaves the test if nothing is thrown.
    try {
        KeyboardData::read(dir / "keyboard.json");
        FAIL() << "read an empty object";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("keyboard.json"), std::string::npos);
    }
    // A file that cannot be opened is reported with another exception type than one with bad
    // content.
    EXPECT_THROW(KeyboardData::read(dir / "missing.json"), FileError);
}
