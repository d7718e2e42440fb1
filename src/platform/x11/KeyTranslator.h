#pragma once
// Turns an X key press into the key code, modifier flags and characters that the key and
// shortcut formats store. A key is named by the symbol it shows without modifiers in the
// active layout (so the key labelled A is the A key on every Latin layout); keys whose
// symbol has no code there (digits of AZERTY, non-Latin letters) fall back to their position
// on the keyboard. Keys with no code at all get 256 + their X key code, a range the stored
// codes never use.

#include "platform/x11/XkbHandles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

struct TranslatedKey {
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0; // ModifierFlag bits
    std::optional<std::string> charactersIgnoringModifiers;
    bool operator==(const TranslatedKey&) const = default;
};

// The stored code of a key symbol, or none.
std::optional<std::uint16_t> keyCodeForKeysym(xkb_keysym_t keysym);
// The stored code of the key at an XKB key position ("AC01", "AE01", "KP7"...), or none.
std::optional<std::uint16_t> keyCodeForKeyPosition(std::string_view xkbKeyName);
// Function keys and the navigation keys carry the fn flag by themselves.
bool keyCarriesFunctionFlag(std::uint16_t keyCode);

class KeyTranslator {
public:
    // Borrows the keymap; the caller keeps it alive and makes a new translator for a new map.
    explicit KeyTranslator(xkb_keymap* keymap);

    // `state` holds the modifiers and layout in force when the key went down. Modifier keys
    // (Shift, Control, Alt, Super, Caps Lock, level shifts...) only change the flags of
    // other presses and give none.
    std::optional<TranslatedKey> translate(xkb_keycode_t key, xkb_state* state) const;
    // The Shift, Control, Option, Command and Caps Lock bits that `state` holds.
    std::uint64_t modifierFlags(xkb_state* state) const;

private:
    std::uint16_t keyCode(xkb_keycode_t key, xkb_layout_index_t layout) const;
    std::optional<std::string> characters(xkb_keycode_t key, xkb_layout_index_t layout, bool shift) const;

    xkb_keymap* keymap_;
    XkbState scratch_; // the same keymap with only Shift applied, for the characters
    xkb_mod_index_t shiftIndex_;
    xkb_mod_index_t controlIndex_;
    xkb_mod_index_t optionIndex_;
    xkb_mod_index_t commandIndex_;
    xkb_mod_index_t capsIndex_;
};

} // namespace tavren
