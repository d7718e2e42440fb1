/*
 * Interprets macOS key codes and event flag bits for the shortcut log: which modifiers count as
 * held, which presses are logged and what text names a key. The logging rule and the modifier
 * names work on a filled ModifierKeys, not on raw bits, so the fn correction made in
 * fromEventFlags reaches both. The tables are searched from front to back, and their order carries
 * no meaning.
 */
#include "models/KeyboardEvent.h"

#include <QString>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tavren {
namespace {

// The size must match the number of entries: a spare slot would be zero-filled and give key code 0
// an empty name.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 35> specialKeyNames{{
    {36, "Enter"},   {48, "Tab"},     {49, "Space"}, {51, "Backspace"}, {53, "Esc"},   {57, "Caps Lock"},
    {64, "F17"},     {79, "F18"},     {80, "F19"},   {90, "F20"},     {96, "F5"},      {97, "F6"},
    {98, "F7"},      {99, "F3"},      {100, "F8"},   {101, "F9"},     {103, "F11"},    {105, "F13"},
    {106, "F16"},    {107, "F14"},    {109, "F10"},  {111, "F12"},    {113, "F15"},    {115, "Home"},
    {116, "Page Up"}, {117, "Delete"}, {118, "F4"},  {119, "End"},    {120, "F2"},     {121, "Page Down"},
    {122, "F1"},     {123, "\u2190"}, {124, "\u2192"}, {125, "\u2193"}, {126, "\u2191"},
}};

// Arrows, Home, End, Page Up, Page Down and Forward Delete carry the fn bit on their own.
constexpr std::array<std::uint16_t, 9> keysWithOwnFunctionFlag{123, 124, 125, 126, 115, 119, 116, 121, 117};

// Arrows, Home, End, Page Up, Page Down, Tab, Escape, Return, Delete, Forward Delete.
constexpr std::array<std::uint16_t, 13> keysLoggedAlone{123, 124, 126, 125, 115, 119, 116, 121, 48, 53, 36, 51, 117};

template <std::size_t N>
bool contains(const std::array<std::uint16_t, N>& codes, std::uint16_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

ModifierKeys ModifierKeys::fromEventFlags(std::uint64_t flags, std::uint16_t keyCode)
{
    ModifierKeys keys;
    keys.command = (flags & ModifierFlag::command) != 0;
    keys.shift = (flags & ModifierFlag::shift) != 0;
    keys.option = (flags & ModifierFlag::option) != 0;
    keys.control = (flags & ModifierFlag::control) != 0;
    keys.capsLock = (flags & ModifierFlag::capsLock) != 0;
    // Left arrow (123) with the fn bit set gives function = false, so its label shows no "Fn". F5
    // (96) is not in the list and keeps the bit.
    keys.function = (flags & ModifierFlag::function) != 0 && !contains(keysWithOwnFunctionFlag, keyCode);
    return keys;
}

std::vector<std::string> ModifierKeys::symbols() const
{
    std::vector<std::string> result;
    // This order, not that of the struct's members, is the order in which a label lists the held
    // keys.
    const std::pair<bool, const char*> ordered[] = {
        {control, "Ctrl"}, {option, "Alt"}, {shift, "Shift"}, {command, "Super"}, {function, "Fn"}};
    for (const auto& [held, symbol] : ordered) {
        if (held) {
            result.emplace_back(symbol);
        }
    }
    return result;
}

std::optional<std::string> KeyboardEvent::specialKeyName(std::uint16_t keyCode)
{
    for (const auto& [code, name] : specialKeyNames) {
        if (code == keyCode) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

std::string KeyboardEvent::keyDisplayName() const
{
    // The table goes first because keys such as Space or Tab may carry characters that would be
    // invisible in a label.
    if (auto special = specialKeyName(keyCode)) {
        return *special;
    }
    if (charactersIgnoringModifiers && !charactersIgnoringModifiers->empty()) {
        // Full Unicode mapping: "ß" becomes "SS".
        return QString::fromStdString(*charactersIgnoringModifiers).toUpper().toStdString();
    }
    // Reached when the characters are missing or empty: code 200 becomes "Key200".
    return "Key" + std::to_string(keyCode);
}

bool KeyboardEvent::isLoggedPress(std::uint16_t keyCode, const ModifierKeys& modifiers, bool recordSingleKeys)
{
    // Shift is left out on purpose of the held keys tested: Shift with a letter needs
    // recordSingleKeys, while Shift with Tab passes because 48 is logged alone.
    return modifiers.command || modifiers.control || modifiers.option || modifiers.function || recordSingleKeys
        || contains(keysLoggedAlone, keyCode);
}

} // namespace tavren
