#pragma once
// The colour popup's state and maths: hue, saturation and brightness for the square and
// the hue bar, the red, green and blue entries, and how each gesture turns into a colour.
// Colours are stored as text (#RRGGBB), so a colour read back is rounded to 8 bits per
// component; the model keeps its own hue and saturation through that rounding, and through
// greys and black, which have none: dragging through grey and back returns to the same hue.

#include "models/Color.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavren {

struct Hsb {
    double hue = 0;        // 0 to 1
    double saturation = 0; // 0 to 1
    double brightness = 0; // 0 to 1
    bool operator==(const Hsb&) const = default;
};

Hsb hsbOf(const Color& colour);
Color colourOf(const Hsb& hsb);

// Red, green and blue × 255, each cut toward zero and kept within 0 to 255.
std::array<int, 3> colourComponents(const Color& colour);
// A decimal entry for one component: an optional sign, then digits only, 0 to 255.
std::optional<int> parseComponent(std::string_view text);
// `colour` with one component (0 red, 1 green, 2 blue) replaced by value / 255.
Color withComponent(const Color& colour, int index, int value);

class ColourPickerModel {
public:
    static constexpr double squareSide = 220;
    static constexpr double hueBarWidth = 120;

    const Hsb& hsb() const { return hsb_; }

    // Follows a colour set from outside (shown anew, typed, picked from the screen). A colour
    // that equals, at 8 bits, the one the model last made keeps the model's values.
    void follow(const Color& colour);
    // A point of the square in its own coordinates, kept inside it; returns the new colour.
    Color dragSquare(double x, double y);
    // A point of the hue bar from its left edge, kept inside it; returns the new colour.
    Color dragHue(double x);

private:
    Hsb hsb_{0, 1, 1};
};

} // namespace tavren
