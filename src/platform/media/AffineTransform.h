#pragma once
// A track's display transform (x' = a·x + c·y + tx, y' = b·x + d·y + ty), the form movie
// files store as their display matrix. Only rotation, flip and scale matter for showing
// a frame; the translation is kept so files round-trip.

#include <cmath>

namespace tavren {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise by `degrees` in a y-up plane; in the top-left, y-down image plane
    // that turns the picture clockwise (90 shows a portrait phone video upright).
    static AffineTransform rotation(double degrees)
    {
        const double r = degrees * M_PI / 180.0;
        const double cosine = std::round(std::cos(r) * 1e12) / 1e12;
        const double sine = std::round(std::sin(r) * 1e12) / 1e12;
        return {cosine, sine, -sine, cosine, 0, 0};
    }

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool operator==(const AffineTransform&) const = default;
};

} // namespace tavren
