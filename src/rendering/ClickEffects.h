#pragma once
// The geometry of the click animations and of the pointer's bounce, computed from the
// animation's progress alone so that the preview and the export draw the same thing at
// the same moment. Sizes are points at drawing scale s (drawn points per point of the
// recorded area).

#include "models/Color.h"
#include "models/CursorData.h"
#include "models/EditorSettings.h"

#include <array>
#include <string_view>

namespace tavren {

// The largest radius of an effect at size 1 and scale 1.
inline constexpr double clickEffectMaxRadius = 30;

// The colour text of the settings at the given opacity; yellow when the text holds no colour.
Color clickEffectColor(std::string_view text, double alpha);

// A circle that grows from half to the full radius while it fades out; its fill is
// lighter than its outline.
struct CircleClickEffect {
    double radius = 0;
    double fillAlpha = 0;
    double strokeAlpha = 0;
    double lineWidth = 0;

    bool operator==(const CircleClickEffect&) const = default;
};
CircleClickEffect circleClickEffect(const CursorSettings& settings, double progress, double scale);

// Three rings started 0.15 of the animation apart, each growing from 30 % to the full
// radius while fading from 80 % to nothing; the ring that starts first comes first.
struct RippleRing {
    double radiusFactor = 0;
    double opacityFactor = 0;

    bool operator==(const RippleRing&) const = default;
};
std::array<RippleRing, 3> rippleRings(double progress);

// One ring of the ripple as it is stroked (never filled).
struct RippleStroke {
    double radius = 0;
    double alpha = 0;
    double lineWidth = 0;

    bool operator==(const RippleStroke&) const = default;
};
std::array<RippleStroke, 3> rippleClickEffect(const CursorSettings& settings, double progress, double scale);

// The pointer's scale for its bounce: down to 75 % halfway through the 0.2 s after the
// latest click, restarting at every click; clicks after the stop time do not bounce.
double clickBounceScale(const CursorData& log, double time, double stopTime);

} // namespace tavren
