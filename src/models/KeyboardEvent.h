#pragma once
// One logged key press of the shortcut log, with the key names the shortcut labels show.
// Key codes and modifier bits are the macOS virtual key codes and event flag bits that
// keyboard.json stores; the X11 input layer translates to them. The names are those printed
// on a PC keyboard (Super is the key the stored "command" bit stands for, Alt "option").

#include "platform/EnumText.h"
#include "platform/input/InputEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

enum class KeyboardEventType { keyDown, keyUp, flagsChanged };

template <>
struct EnumCases<KeyboardEventType> {
    using C = EnumCase<KeyboardEventType>;
    static constexpr std::array cases{
        C{KeyboardEventType::keyDown, "keyDown"},
        C{KeyboardEventType::keyUp, "keyUp"},
        C{KeyboardEventType::flagsChanged, "flagsChanged"},
    };
};

struct ModifierKeys {
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;
    bool function = false;
    bool capsLock = false;

    // The held modifiers of a key press, from its ModifierFlag bits. The keys that raise the fn bit by themselves
    // (arrows, Home, End, Page Up, Page Down, Forward Delete) do not count as fn.
    static ModifierKeys fromEventFlags(std::uint64_t flags, std::uint16_t keyCode);

    // "Ctrl", "Alt", "Shift", "Super", "Fn", in this order, for the held ones; Caps Lock has
    // no name here (it is a state, not part of a shortcut).
    std::vector<std::string> symbols() const;

    bool operator==(const ModifierKeys&) const = default;
};

struct KeyboardEvent {
    double timestamp = 0; // recording time, seconds
    KeyboardEventType eventType = KeyboardEventType::keyDown;
    std::uint16_t keyCode = 0;
    std::optional<std::string> charactersIgnoringModifiers;
    ModifierKeys modifiers;

    // The special name of the key code; else the characters in upper case when there are
    // any; else "Key" and the code.
    std::string keyDisplayName() const;

    // Names of the 35 keys that have one (Enter, Tab, Space, arrows, F1...F20, ...).
    static std::optional<std::string> specialKeyName(std::uint16_t keyCode);

    // Whether the tracker logs a press: with Super, Ctrl, Alt or Fn held, with single keys
    // switched on, or for one of the navigation and editing keys that are logged alone.
    // Shift or Caps Lock alone never make a press loggable.
    static bool isLoggedPress(std::uint16_t keyCode, const ModifierKeys& modifiers, bool recordSingleKeys);

    bool operator==(const KeyboardEvent&) const = default;
};

} // namespace tavren
