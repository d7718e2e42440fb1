/*
 * Describes key combinations: their defaults, their text for display, their comparison with key
 * events and their stored JSON form. Names come from two fixed tables, one for keys and one for
 * modifiers. Everything here works on values and keeps no state. The empty combination gets its
 * own treatment in display and matching, because its key code 0 is also the code of the A key.
 */
#include "capture/KeyboardShortcut.h"

#include "platform/input/InputEvent.h"

#include <utility>

namespace tavren {
namespace {

struct KeyNameEntry {
    std::uint16_t code;
    std::string_view name;
};

// The codes do not follow the order of the characters (22 is "6" and 23 is "5") and have gaps, so
// the table is searched by code and not indexed.
constexpr KeyNameEntry keyNames[] = {
    {0, "A"},   {1, "S"},   {2, "D"},   {3, "F"},   {4, "H"},   {5, "G"},   {6, "Z"},   {7, "X"},
    {8, "C"},   {9, "V"},   {11, "B"},  {12, "Q"},  {13, "W"},  {14, "E"},  {15, "R"},  {16, "Y"},
    {17, "T"},  {18, "1"},  {19, "2"},  {20, "3"},  {21, "4"},  {22, "6"},  {23, "5"},  {24, "="},
    {25, "9"},  {26, "7"},  {27, "-"},  {28, "8"},  {29, "0"},  {30, "]"},  {31, "O"},  {32, "U"},
    {33, "["},  {34, "I"},  {35, "P"},  {36, "Enter"}, {37, "L"}, {38, "J"}, {39, "'"}, {40, "K"},
    {41, ";"},  {42, "\\"}, {43, ","},  {44, "/"},  {45, "N"},  {46, "M"},  {47, "."},  {48, "Tab"},
    {49, "Space"}, {50, "`"}, {51, "Backspace"}, {53, "Esc"}, {96, "F5"}, {97, "F6"}, {98, "F7"}, {99, "F3"},
    {100, "F8"}, {101, "F9"}, {103, "F11"}, {109, "F10"}, {111, "F12"}, {118, "F4"}, {120, "F2"},
    {122, "F1"}, {123, "\u2190"}, {124, "\u2192"}, {125, "\u2193"}, {126, "\u2191"},
};

// The modifiers by the names on a PC keyboard, in the order desktops write them.
constexpr std::pair<std::uint32_t, std::string_view> modifierNames[] = {
    {ModifierFlag::control, "Ctrl"},
    {ModifierFlag::option, "Alt"},
    {ModifierFlag::shift, "Shift"},
    {ModifierFlag::command, "Super"},
};

} // namespace

std::string_view displayName(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::recordDisplay:
        return "Record entire display";
    case ShortcutAction::recordWindow:
        return "Record single window";
    case ShortcutAction::recordArea:
        return "Record area";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string_view icon(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::recordDisplay:
        return "display";
    case ShortcutAction::recordWindow:
        return "macwindow";
    case ShortcutAction::recordArea:
        return "viewfinder";
    }
    return {};
}

// Depends on the order of the enumerators: recordDisplay is 0 and gives code 18, the 1 key;
// recordArea is 2 and gives 20, the 3 key. Reordering the actions would move their defaults.
KeyboardShortcut KeyboardShortcut::defaultShortcut(ShortcutAction action)
{
    // The 1, 2 and 3 keys of the main row with Command and Option.
    return KeyboardShortcut{static_cast<std::uint16_t>(18 + static_cast<int>(action)),
                            static_cast<std::uint32_t>(ModifierFlag::command | ModifierFlag::option)};
}

std::optional<std::string_view> KeyboardShortcut::keyName(std::uint16_t keyCode)
{
    for (const auto& entry : keyNames) {
        if (entry.code == keyCode) {
            return entry.name;
        }
    }
    return std::nullopt;
}

std::string KeyboardShortcut::displayString() const
{
    if (isEmpty()) {
        return "Click to record";
    }
    std::string text;
    const auto append = [&text](std::string_view part) {
        if (!text.empty()) {
            text += '+';
        }
        text += part;
    };
    for (const auto& [flag, name] : modifierNames) {
        if (modifiers & flag) {
            append(name);
        }
    }
    // A key without a name adds nothing: code 10 with Command shows as "Super" alone.
    if (auto name = keyName(keyCode)) {
        append(*name);
    }
    return text;
}

bool KeyboardShortcut::matches(std::uint16_t eventKeyCode, std::uint64_t eventFlags) const
{
    // Without the empty test, a plain press of A, code 0 with no modifiers, would match a cleared
    // shortcut. Both sides are masked, so extra bits in a stored combination do not prevent a
    // match either.
    return !isEmpty() && keyCode == eventKeyCode
        && (eventFlags & comparedModifiers) == (modifiers & comparedModifiers);
}

Json KeyboardShortcut::toJson() const
{
    return Json{{"keyCode", keyCode}, {"modifiers", modifiers}};
}

KeyboardShortcut KeyboardShortcut::fromJson(const Json& value)
{
    const Json& object = json::toObject(value, "shortcut");
    const std::int64_t code = json::requireInt64(object, "keyCode");
    // Checked before narrowing to 16 bits, where 65536 would turn into 0, the code of A.
    if (code < 0 || code > 0xFFFF) {
        throw FormatError("\"keyCode\" is out of range");
    }
    return KeyboardShortcut{static_cast<std::uint16_t>(code), json::toUInt32(json::require(object, "modifiers"), "modifiers")};
}

} // namespace tavren
