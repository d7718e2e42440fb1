#pragma once
// Colours of the settings records and their text form: a number sign and six
// hexadecimal digits (red, green, blue). Every reader of a colour text goes through
// parseHexColor and picks its own fallback when the text holds no colour.

#include <optional>
#include <string>
#include <string_view>

namespace tavren {

struct Color {
    double red = 0.0; // 0 to 1
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    // "#RRGGBB" in upper case, each component × 255 cut towards zero; opacity is not
    // written. Components beyond 0...1 are clamped; none when a component is no number.
    std::optional<std::string> hexString() const;

    bool operator==(const Color&) const = default;
};

// Reads leniently: surrounding white space and every '#' are dropped, an optional
// "0x" prefix is allowed, reading stops at the first non-hexadecimal character and
// only the lowest 24 bits of the number count. None when no digit can be read.
std::optional<Color> parseHexColor(std::string_view text);

} // namespace tavren
