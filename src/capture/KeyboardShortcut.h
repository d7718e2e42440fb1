#pragma once
// The three global recording shortcuts and the key combination of each. A combination
// stores the key code and the Shift, Control, Option and Command flag bits (ModifierFlag:
// Alt sets Option and Super sets Command);
// code 0 with no flags is the empty combination: no shortcut.

#include "platform/EnumText.h"
#include "platform/StrictJson.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

enum class ShortcutAction { recordDisplay, recordWindow, recordArea };

template <>
struct EnumCases<ShortcutAction> {
    static constexpr std::array cases{
        EnumCase{ShortcutAction::recordDisplay, "recordDisplay"},
        EnumCase{ShortcutAction::recordWindow, "recordWindow"},
        EnumCase{ShortcutAction::recordArea, "recordArea"},
    };
};

std::string_view displayName(ShortcutAction action);
// The name of the action's symbol in the settings list.
std::string_view icon(ShortcutAction action);

struct KeyboardShortcut {
    std::uint16_t keyCode = 0;
    std::uint32_t modifiers = 0;

    // The four flags a combination is made of and matched on.
    static constexpr std::uint32_t comparedModifiers = 0x1E0000;

    static KeyboardShortcut defaultShortcut(ShortcutAction action);
    // The key's name for display, by key code; none for a code without one.
    static std::optional<std::string_view> keyName(std::uint16_t keyCode);

    bool isEmpty() const { return keyCode == 0 && modifiers == 0; }
    // "Ctrl+Alt+Shift+Super+K" with only the held modifiers, as desktops write key
    // combinations, or "Click to record" for the empty combination.
    std::string displayString() const;
    // A key-down with these flags is this combination: same key, same four modifier flags
    // (Caps Lock, fn and the rest do not count). The empty combination never matches.
    bool matches(std::uint16_t eventKeyCode, std::uint64_t eventFlags) const;

    // The stored form: {"keyCode": n, "modifiers": n}; both required, other members ignored.
    Json toJson() const;
    static KeyboardShortcut fromJson(const Json& value); // throws FormatError

    bool operator==(const KeyboardShortcut&) const = default;
};

} // namespace tavren
