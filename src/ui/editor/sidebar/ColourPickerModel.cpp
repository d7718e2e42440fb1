/*
 * Converts between RGB and HSB, reads and replaces single 8-bit components, and turns drags into
 * colours. The model's own hue, saturation and brightness are the state: drags change them
 * directly, while a colour from outside passes through follow(), which keeps whatever that colour
 * cannot express.
 */
#include "ui/editor/sidebar/ColourPickerModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavren {

Hsb hsbOf(const Color& colour)
{
    const double r = std::clamp(colour.red, 0.0, 1.0);
    const double g = std::clamp(colour.green, 0.0, 1.0);
    const double b = std::clamp(colour.blue, 0.0, 1.0);
    const double maximum = std::max({r, g, b});
    const double minimum = std::min({r, g, b});
    const double range = maximum - minimum;
    Hsb hsb;
    hsb.brightness = maximum;
    hsb.saturation = maximum > 0 ? range / maximum : 0;
    if (range > 0) {
        // Hue is first counted in sixths of the circle from the largest component, then scaled to
        // 0 to 1. Red 1, green 0, blue 0.5 gives -0.5, then -0.083, and the added turn makes it
        // about 0.917.
        double hue = 0;
        if (maximum == r) {
            hue = (g - b) / range;
        } else if (maximum == g) {
            hue = 2 + (b - r) / range;
        } else {
            hue = 4 + (r - g) / range;
        }
        hue /= 6;
        hsb.hue = hue < 0 ? hue + 1 : hue;
    }
    return hsb;
}

// Splits the circle into six sectors; f is the position inside one. At full saturation and
// brightness, hue 0.5 gives h = 3, sector 3 and f = 0, so the result is 0, 1, 1, which is cyan.
Color colourOf(const Hsb& hsb)
{
    const double h = std::clamp(hsb.hue, 0.0, 1.0) * 6;
    const double s = std::clamp(hsb.saturation, 0.0, 1.0);
    const double v = std::clamp(hsb.brightness, 0.0, 1.0);
    // Hue 1 is the same red as hue 0.
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

std::array<int, 3> colourComponents(const Color& colour)
{
    auto component = [](double value) {
        // A component that is infinite or not a number becomes 255, because converting it to int
        // would be undefined.
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, 0.0, 1.0) * 255.0) : 255;
    };
    return {component(colour.red), component(colour.green), component(colour.blue)};
}

std::optional<int> parseComponent(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        // A minus sign is accepted only before zeros: "-0" reads as 0, "-5" as nothing. A plus
        // sign is simply dropped.
        if (negative && !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; })) {
            return 0;
        }
        if (negative) {
            return std::nullopt;
        }
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too long for long long is reported through error, so it is refused like 256.
    if (error != std::errc() || end != text.data() + text.size() || value > 255) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

Color withComponent(const Color& colour, int index, int value)
{
    const std::array<int, 3> numbers = colourComponents(colour);
    std::array<double, 3> parts{};
    for (int i = 0; i < 3; ++i) {
        // The other two components are also rewritten from their 8-bit numbers, so 0.5 becomes 127
        // / 255.
        parts[i] = (i == index ? value : numbers[i]) / 255.0;
    }
    return {parts[0], parts[1], parts[2]};
}

void ColourPickerModel::follow(const Color& colour)
{
    // A colour made here and read back from its text matches at 8 bits. Returning early keeps the
    // finer values, so the markers do not shift during a drag.
    if (colourOf(hsb_).hexString() == colour.hexString()) {
        return;
    }
    const Hsb read = hsbOf(colour);
    // Black has no saturation and greys have no hue: keep what the user had for those.
    if (read.brightness > 0) {
        if (read.saturation > 0) {
            hsb_.hue = read.hue;
        }
        hsb_.saturation = read.saturation;
    }
    hsb_.brightness = read.brightness;
}

Color ColourPickerModel::dragSquare(double x, double y)
{
    hsb_.saturation = std::clamp(x, 0.0, squareSide) / squareSide;
    // y grows downward and brightness upward: y = 55 of 220 gives 0.75.
    hsb_.brightness = 1 - std::clamp(y, 0.0, squareSide) / squareSide;
    return colourOf(hsb_);
}

Color ColourPickerModel::dragHue(double x)
{
    hsb_.hue = std::clamp(x, 0.0, hueBarWidth) / hueBarWidth;
    return colourOf(hsb_);
}

} // namespace tavren
