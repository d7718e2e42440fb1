/*
 * Compiles real xkb keymaps, feeds key presses to an xkb state, and compares what translate makes
 * of one more key with an expected stored code, flag set and text. The keymaps are built from rule
 * names, and names such as AC01 are turned into keycodes through the keymap itself. Translator and
 * state must come from the same keymap. Modifiers go into the state first, because translate is
 * handed the state as it stands; the key under test is never pressed in it. The last test checks
 * keyCarriesFunctionFlag alone, without a keymap.
 */
#include "platform/input/InputEvent.h"
#include "platform/x11/KeyTranslator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace tavren;

namespace {

// A real keymap compiled from the system's keyboard descriptions, as the X server would have it.
class Keymap {
public:
    explicit Keymap(const char* layout)
        : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
    {
        const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        // A layout that does not compile leaves keymap_ null, so a caller can test get() before it
        // builds a translator or a state.
        keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    xkb_keymap* get() const { return keymap_.get(); }
    xkb_keycode_t key(const char* name) const { return xkb_keymap_key_by_name(keymap_.get(), name); }

private:
    // Declared before keymap_, so the context exists when the keymap is compiled and is released
    // after it.
    XkbContext context_;
    XkbKeymap keymap_;
};

struct Case {
    const char* layout;
    std::vector<const char*> held; // keys pressed (and kept down) before the key
    const char* key;
    std::uint16_t keyCode;
    std::uint64_t flags;
    // Without a value the key yields no text at all, as for HOME or FK01.
    std::optional<std::string> characters;
};

// Starts with no key down and nothing locked. The handle owns the xkb state and must be declared
// first, since the plain pointer for the C calls is taken from it.
struct KeyState {
    explicit KeyState(const Keymap& keymap)
        : handle(xkb_state_new(keymap.get()))
        , state(handle.get())
    {
    }
    XkbState handle;
    xkb_state* state;
};

} // namespace

namespace tavren {
// GoogleTest finds this by argument-dependent lookup, which is why it is in namespace tavren and
// not in the unnamed one. Flags are printed in hexadecimal, and std::dec then restores the stream
// for whatever is printed next.
void PrintTo(const TranslatedKey& key, std::ostream* out)
{
    *out << "{code " << key.keyCode << ", flags 0x" << std::hex << key.flags << std::dec << ", characters "
         << (key.charactersIgnoringModifiers ? "\"" + *key.charactersIgnoringModifiers + "\"" : "none") << "}";
}
} // namespace tavren

TEST(KeyTranslator, KeysBecomeStoredCodesFlagsAndCharacters)
{
    using namespace ModifierFlag;
    // Shift changes the text but the other modifiers do not: AE01 with LWIN and LALT gives "1",
    // adding LFSH gives "!", and the code stays 18 in both. Likewise LCTL with AB03 gives a plain
    // "c", not a control character.
    const Case cases[] = {
        {"us", {}, "AC01", 0, 0, "a"},
        {"us", {"LWIN"}, "AB03", 8, command, "c"},
        {"us", {"LCTL"}, "AB03", 8, control, "c"},
        {"us", {"LFSH"}, "AC01", 0, shift, "A"},
        {"us", {"LWIN", "LALT"}, "AE01", 18, command | option, "1"},
        {"us", {"LWIN", "LALT", "LFSH"}, "AE01", 18, command | option | shift, "!"},
        {"us", {"RWIN"}, "AE03", 20, command, "3"},
        {"us", {}, "RTRN", 36, 0, "\r"},
        {"us", {}, "ESC", 53, 0, "\x1b"},
        {"us", {}, "TAB", 48, 0, "\t"},
        {"us", {}, "SPCE", 49, 0, " "},
        {"us", {}, "BKSP", 51, 0, "\b"},
        {"us", {}, "DELE", 117, function, "\x7f"},
        {"us", {}, "HOME", 115, function, std::nullopt},
        {"us", {}, "PGDN", 121, function, std::nullopt},
        {"us", {}, "LEFT", 123, function, std::nullopt},
        {"us", {}, "UP", 126, function, std::nullopt},
        {"us", {}, "FK01", 122, function, std::nullopt},
        {"us", {"LCTL"}, "FK05", 96, function | control, std::nullopt},
        {"us", {}, "FK12", 111, function, std::nullopt},
        {"us", {}, "KP7", 89, 0, std::nullopt},
        {"us", {}, "KPEN", 76, 0, "\r"},
        {"us", {}, "I172", 256 + 172, 0, std::nullopt}, // a media key has no stored code
        // The key labelled A on a French keyboard is the A key; its digits fall back to their place.
        {"fr", {}, "AD01", 0, 0, "a"},
        {"fr", {"LWIN", "LALT"}, "AE01", 18, command | option, "&"},
        {"fr", {}, "AC10", 46, 0, "m"},
        {"de", {}, "AB01", 16, 0, "y"},
        // Non-Latin letters are named by their place.
        {"ru", {"LCTL"}, "AC01", 0, control, "ф"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.key);
        Keymap keymap(c.layout);
        ASSERT_NE(keymap.get(), nullptr);
        KeyTranslator translator(keymap.get());
        KeyState keys(keymap);
        for (const char* held : c.held) {
            // No release follows, so the held keys still count as modifiers when translate reads
            // the state.
            xkb_state_update_key(keys.state, keymap.key(held), XKB_KEY_DOWN);
        }
        const xkb_keycode_t key = keymap.key(c.key);
        ASSERT_NE(key, XKB_KEYCODE_INVALID);
        EXPECT_EQ(translator.translate(key, keys.state), (TranslatedKey{c.keyCode, c.flags, c.characters}));
    }
}

TEST(KeyTranslator, CapsLockIsAFlagButLeavesTheCharactersAlone)
{
    Keymap keymap("us");
    KeyTranslator translator(keymap.get());
    KeyState keys(keymap);
    xkb_state_update_key(keys.state, keymap.key("CAPS"), XKB_KEY_DOWN);
    // After press and release no key is down but the lock stays on, so the flag has to come from
    // the locked modifiers. AC02 must still give "s", whereas a held shift does give capitals.
    xkb_state_update_key(keys.state, keymap.key("CAPS"), XKB_KEY_UP);
    xkb_state_update_key(keys.state, keymap.key("LWIN"), XKB_KEY_DOWN);
    EXPECT_EQ(translator.translate(keymap.key("AC02"), keys.state),
              (TranslatedKey{1, ModifierFlag::command | ModifierFlag::capsLock, "s"}));
}

TEST(KeyTranslator, ModifierKeysAloneArePressesOfNothing)
{
    Keymap keymap("us");
    KeyTranslator translator(keymap.get());
    KeyState keys(keymap);
    // The result as a whole is absent here. That differs from the media key I172 above, which
    // gives a TranslatedKey with code 256 + 172 = 428 and no characters.
    for (const char* name : {"LFSH", "RTSH", "LCTL", "RCTL", "LALT", "RALT", "LWIN", "RWIN", "CAPS"}) {
        EXPECT_EQ(translator.translate(keymap.key(name), keys.state), std::nullopt) << name;
    }
}

TEST(KeyTranslator, EveryFunctionAndNavigationKeyCarriesTheFunctionFlagAndNoOtherKeyDoes)
{
    const std::vector<std::uint16_t> carrying{122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107,
                                              113, 106, 64,  79,  80, 90, 115, 116, 117, 119, 121, 123, 124, 125, 126};
    // The range runs past 255 so that codes from 256 up, such as 428 for I172, are shown not to
    // carry the flag.
    for (std::uint16_t code = 0; code < 512; ++code) {
        const bool expected = std::find(carrying.begin(), carrying.end(), code) != carrying.end();
        EXPECT_EQ(keyCarriesFunctionFlag(code), expected) << code;
    }
}
