#pragma once
// The geometry of the click animations and of the pointer's bounce, computed from the
// animation's progress alone so that the preview and the export draw the same thing at
// the same moment. Sizes are in drawing units at scale s (drawing units per point of the
// recorded area); ClickEffectDrawing draws the circles, in the colour of
// clickEffectColor.

#include "models/CursorData.h"
#include "models/EditorSettings.h"
#include "rendering/ClickEffectDrawing.h"

#include <array>

namespace tavren {

// The largest radius of an effect at size 1 and scale 1.
inline constexpr double clickEffectMaxRadius = 30;

// The outline width of both effects.
double clickEffectLineWidth(double scale);

// The circle grows from half to the full radius while it fades out.
ClickCircle circleClickEffect(const CursorSettings& settings, double progress, double scale);

// Three rings started 0.15 of the animation apart, each growing from 30 % to the full
// radius while fading from 80 % to nothing; the ring that starts first comes first.
struct RippleRing {
    double radiusFactor = 0;
    double opacityFactor = 0;
};
std::array<RippleRing, 3> rippleRings(double progress);

// The ripple's rings as they are drawn.
std::array<ClickCircle, 3> rippleClickEffect(const CursorSettings& settings, double progress, double scale);

// The pointer's scale for its bounce: down to 75 % halfway through the 0.2 s after the
// latest click, restarting at every click; clicks after the stop time do not bounce.
double clickBounceScale(const CursorData& log, double time, double stopTime);

} // namespace tavren
