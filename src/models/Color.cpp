/*
 * Turns colours into hexadecimal text and back. Parsing trims the text, drops the number signs,
 * lets scanHex read a single number and splits its low three bytes into channels; writing scales
 * each channel to a byte. Opacity does not survive the round trip: parsed colours have alpha 1.
 */
#include "models/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace tavren {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads an unsigned hexadecimal number from the start of `text`. Like the usual
// scanners it saturates at the largest 64-bit value instead of overflowing.
std::optional<std::uint64_t> scanHex(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && hexDigit(text[i + 2]) >= 0) {
        i += 2;
    }
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) {
            break;
        }
        anyDigit = true;
        // Above largest >> 4 the shift would lose the top bits. A saturated value stays saturated,
        // so more than 16 digits after any leading zeros read as white.
        value = value > (largest >> 4) ? largest : (value << 4) | static_cast<std::uint64_t>(digit);
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    return value;
}

int byteOf(double component)
{
    // Cut, not rounded: 0.5 gives 127.5 and so 127. Clamping does not remove a NaN, whose cast
    // would be undefined, so hexString rules it out first.
    return static_cast<int>(std::clamp(component, 0.0, 1.0) * 255.0);
}

} // namespace

std::optional<std::string> Color::hexString() const
{
    if (std::isnan(red) || std::isnan(green) || std::isnan(blue)) {
        return std::nullopt;
    }
    // Seven characters and the terminating null; byteOf's range of 0 to 255 keeps each channel at
    // two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byteOf(red), byteOf(green), byteOf(blue));
    return std::string(text);
}

std::optional<Color> parseHexColor(std::string_view text)
{
    std::string digits;
    for (char c : trimmed(text)) {
        if (c != '#') {
            digits.push_back(c);
        }
    }
    const auto value = scanHex(digits);
    if (!value) {
        return std::nullopt;
    }
    // Short forms are not expanded: "F00" is the number 0x000F00, giving red 0, green 15 / 255 and
    // blue 0.
    auto channel = [&](int shift) { return static_cast<double>((*value >> shift) & 0xFF) / 255.0; };
    return Color{channel(16), channel(8), channel(0), 1.0};
}

} // namespace tavren
