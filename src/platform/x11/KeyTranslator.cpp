/*
 * Maps X key presses to stored key codes, flags and text. A press first has its layout settled,
 * then is dropped if it is a modifier; otherwise its unshifted symbol is looked up in the symbol
 * tables, then its position name in the position table, and at last a code is made from the X key
 * code. The flags come from the caller's state, while the text comes from a private state that is
 * overwritten for each press. The tables are constant, so the free functions need no translator.
 */
#include "platform/x11/KeyTranslator.h"

#include "platform/input/InputEvent.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tavren {
namespace {

// Pairs one exact keysym with its code; two keysyms may share a code, as Tab and ISO_Left_Tab do.
struct SymCode {
    xkb_keysym_t keysym;
    std::uint16_t code;
};

// Letters and digits follow from their runs below; this table holds everything else.
constexpr SymCode symbolCodes[] = {
    {XKB_KEY_minus, 27}, {XKB_KEY_equal, 24}, {XKB_KEY_bracketleft, 33}, {XKB_KEY_bracketright, 30},
    {XKB_KEY_backslash, 42}, {XKB_KEY_semicolon, 41}, {XKB_KEY_apostrophe, 39}, {XKB_KEY_grave, 50},
    {XKB_KEY_comma, 43}, {XKB_KEY_period, 47}, {XKB_KEY_slash, 44}, {XKB_KEY_section, 10},
    {XKB_KEY_Return, 36}, {XKB_KEY_Tab, 48}, {XKB_KEY_ISO_Left_Tab, 48}, {XKB_KEY_space, 49},
    {XKB_KEY_BackSpace, 51}, {XKB_KEY_Escape, 53}, {XKB_KEY_Delete, 117}, {XKB_KEY_Insert, 114},
    {XKB_KEY_Help, 114}, {XKB_KEY_Home, 115}, {XKB_KEY_End, 119}, {XKB_KEY_Prior, 116}, {XKB_KEY_Next, 121},
    {XKB_KEY_Left, 123}, {XKB_KEY_Right, 124}, {XKB_KEY_Down, 125}, {XKB_KEY_Up, 126},
    {XKB_KEY_Menu, 110}, {XKB_KEY_XF86AudioRaiseVolume, 72}, {XKB_KEY_XF86AudioLowerVolume, 73},
    {XKB_KEY_XF86AudioMute, 74}, {XKB_KEY_KP_Decimal, 65},
    {XKB_KEY_KP_Multiply, 67}, {XKB_KEY_KP_Add, 69}, {XKB_KEY_KP_Divide, 75}, {XKB_KEY_KP_Enter, 76},
    {XKB_KEY_KP_Subtract, 78}, {XKB_KEY_KP_Equal, 81},
};

// a..z in alphabetical order.
constexpr std::array<std::uint16_t, 26> letterCodes{0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                                    45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};
// 0..9.
constexpr std::array<std::uint16_t, 10> digitCodes{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
// Keypad 0..9.
constexpr std::array<std::uint16_t, 10> keypadDigitCodes{82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
// F1..F20.
constexpr std::array<std::uint16_t, 20> functionKeyCodes{122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                                         103, 111, 105, 107, 113, 106, 64,  79,  80,  90};

// Pairs an XKB position name with the code used when the key's symbol has none.
struct PositionCode {
    std::string_view name;
    std::uint16_t code;
};

// XKB key positions of the main block and the keypad (US layout as reference).
constexpr PositionCode positionCodes[] = {
    {"TLDE", 50}, {"AE01", 18}, {"AE02", 19}, {"AE03", 20}, {"AE04", 21}, {"AE05", 23}, {"AE06", 22},
    {"AE07", 26}, {"AE08", 28}, {"AE09", 25}, {"AE10", 29}, {"AE11", 27}, {"AE12", 24},
    {"AD01", 12}, {"AD02", 13}, {"AD03", 14}, {"AD04", 15}, {"AD05", 17}, {"AD06", 16}, {"AD07", 32},
    {"AD08", 34}, {"AD09", 31}, {"AD10", 35}, {"AD11", 33}, {"AD12", 30}, {"BKSL", 42},
    {"AC01", 0},  {"AC02", 1},  {"AC03", 2},  {"AC04", 3},  {"AC05", 5},  {"AC06", 4},  {"AC07", 38},
    {"AC08", 40}, {"AC09", 37}, {"AC10", 41}, {"AC11", 39}, {"LSGT", 10},
    {"AB01", 6},  {"AB02", 7},  {"AB03", 8},  {"AB04", 9},  {"AB05", 11}, {"AB06", 45}, {"AB07", 46},
    {"AB08", 43}, {"AB09", 47}, {"AB10", 44},
    {"KP0", 82},  {"KP1", 83},  {"KP2", 84},  {"KP3", 85},  {"KP4", 86},  {"KP5", 87},  {"KP6", 88},
    {"KP7", 89},  {"KP8", 91},  {"KP9", 92},  {"KPDL", 65},
};

// Home, Prior, Delete, End, Next and the four arrows, by the codes in symbolCodes. Insert and Help
// (114) are not among them and so get no function flag.
constexpr std::array<std::uint16_t, 9> navigationKeyCodes{115, 116, 117, 119, 121, 123, 124, 125, 126};

// The codes in the tables above end at 126, so anything from here up cannot be mistaken for one of
// them.
constexpr std::uint16_t unnamedKeyBase = 256;

// The ISO range also takes in the keys that switch layout groups. ISO_Left_Tab lies above that
// range and therefore still counts as an ordinary key.
bool isModifierKeysym(xkb_keysym_t keysym)
{
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) // Shift, Control, Caps Lock, Meta, Alt, Super
        || (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) || keysym == XKB_KEY_Mode_switch
        || keysym == XKB_KEY_Num_Lock;
}

} // namespace

// Runs of consecutive keysyms are turned into array indexes, and the rest is searched for in
// symbolCodes. Only letters are folded to lower case: Q and q both give index 16 and so code 12.
std::optional<std::uint16_t> keyCodeForKeysym(xkb_keysym_t keysym)
{
    const xkb_keysym_t lower = xkb_keysym_to_lower(keysym);
    if (lower >= XKB_KEY_a && lower <= XKB_KEY_z) {
        return letterCodes[lower - XKB_KEY_a];
    }
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) {
        return digitCodes[keysym - XKB_KEY_0];
    }
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) {
        return keypadDigitCodes[keysym - XKB_KEY_KP_0];
    }
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F20) {
        return functionKeyCodes[keysym - XKB_KEY_F1];
    }
    for (const auto& entry : symbolCodes) {
        if (entry.keysym == keysym) {
            return entry.code;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> keyCodeForKeyPosition(std::string_view xkbKeyName)
{
    for (const auto& entry : positionCodes) {
        if (entry.name == xkbKeyName) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// Works on the stored code, not the keysym, so a key that got its code from its position is judged
// the same way.
bool keyCarriesFunctionFlag(std::uint16_t keyCode)
{
    return std::find(functionKeyCodes.begin(), functionKeyCodes.end(), keyCode) != functionKeyCodes.end()
        || std::find(navigationKeyCodes.begin(), navigationKeyCodes.end(), keyCode) != navigationKeyCodes.end();
}

// The modifier indexes hold for this keymap only, so a state given to translate() or
// modifierFlags() must come from the same map. A modifier the map lacks gets XKB_MOD_INVALID.
KeyTranslator::KeyTranslator(xkb_keymap* keymap)
    : keymap_(keymap)
    , scratch_(xkb_state_new(keymap))
    , shiftIndex_(xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT))
    , controlIndex_(xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL))
    , optionIndex_(xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_ALT))
    , commandIndex_(xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_LOGO))
    , capsIndex_(xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS))
{
}

std::uint64_t KeyTranslator::modifierFlags(xkb_state* state) const
{
    const std::pair<xkb_mod_index_t, std::uint64_t> modifiers[] = {
        {shiftIndex_, ModifierFlag::shift},   {controlIndex_, ModifierFlag::control},
        {optionIndex_, ModifierFlag::option}, {commandIndex_, ModifierFlag::command},
        {capsIndex_, ModifierFlag::capsLock},
    };
    std::uint64_t flags = 0;
    for (const auto& [index, flag] : modifiers) {
        // Effective covers held, latched and locked modifiers, so Caps Lock counts after its key
        // is released. The call returns a negative value on error, hence the comparison with zero.
        if (index != XKB_MOD_INVALID && xkb_state_mod_index_is_active(state, index, XKB_STATE_MODS_EFFECTIVE) > 0) {
            flags |= flag;
        }
    }
    return flags;
}

std::optional<TranslatedKey> KeyTranslator::translate(xkb_keycode_t key, xkb_state* state) const
{
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, key);
    // The key has no layout of its own; the lookups below still need an index.
    if (layout == XKB_LAYOUT_INVALID) {
        layout = 0;
    }
    const xkb_keysym_t* syms = nullptr;
    // Level 0 is the symbol without modifiers. The count is tested first because `syms` points to
    // nothing usable when it is zero.
    if (xkb_keymap_key_get_syms_by_level(keymap_, key, layout, 0, &syms) > 0 && isModifierKeysym(syms[0])) {
        return std::nullopt;
    }
    TranslatedKey result;
    result.flags = modifierFlags(state);
    result.keyCode = keyCode(key, layout);
    if (keyCarriesFunctionFlag(result.keyCode)) {
        result.flags |= ModifierFlag::function;
    }
    result.charactersIgnoringModifiers = characters(key, layout, (result.flags & ModifierFlag::shift) != 0);
    return result;
}

// Tries symbol, then position, then the raw key code. On a French layout the key at AD01 shows "a"
// and gets 0, not the position's 12. A keypad key whose first level is KP_Home finds no symbol
// code and gets 89 through its name KP7.
std::uint16_t KeyTranslator::keyCode(xkb_keycode_t key, xkb_layout_index_t layout) const
{
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap_, key, layout, 0, &syms) > 0) {
        if (auto code = keyCodeForKeysym(syms[0])) {
            return *code;
        }
    }
    if (const char* name = xkb_keymap_key_get_name(keymap_, key)) {
        if (auto code = keyCodeForKeyPosition(name)) {
            return *code;
        }
    }
    // X key code 200 becomes 456. The clamp keeps the sum within 16 bits: at most 65535, where a
    // larger key code would wrap round into the range of the tables.
    return static_cast<std::uint16_t>(unnamedKeyBase + std::min<xkb_keycode_t>(key, 0xFFFF - unnamedKeyBase));
}

// What the key types with Shift as the only modifier (Shift still picks the level, every
// other modifier is ignored), in the layout in force.
std::optional<std::string> KeyTranslator::characters(xkb_keycode_t key, xkb_layout_index_t layout, bool shift) const
{
    // XKB masks carry one bit per modifier index; an invalid index must not be used as a shift
    // count.
    const xkb_mod_mask_t depressed = shift && shiftIndex_ != XKB_MOD_INVALID ? (1u << shiftIndex_) : 0;
    // Sets every part of the scratch state, so nothing is left from the previous key. Since
    // Control is not in it, Ctrl+C yields "c" and not a control character. This changes shared
    // state inside a const method, so one translator must not serve two threads at once.
    xkb_state_update_mask(scratch_.get(), depressed, 0, 0, 0, 0, layout);
    char buffer[64];
    const int length = xkb_state_key_get_utf8(scratch_.get(), key, buffer, sizeof buffer);
    // Zero means the key types no text, as with arrows. A length of 64 or more means the text was
    // cut to fit the buffer, and a partial string is not returned.
    if (length <= 0 || length >= static_cast<int>(sizeof buffer)) {
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace tavren
