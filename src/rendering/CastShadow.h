#pragma once
// The drop shadow that the background settings give the screen video and the camera
// bubble alike. Lengths in the settings are points of a 1280-point-wide output; `scale` is
// the canvas width / 1280. Coordinates have y pointing down.

#include "models/BackgroundSettings.h"
#include "platform/canvas/SoftShadow.h"

#include <optional>

namespace tavren {

// Black at intensity / 100, blurred by blur × scale, moved by distance × 0.3 × scale along
// the angle when directional; none when the intensity is 0 or less.
std::optional<SoftShadow> castShadow(const ShadowSettings& settings, double scale);

} // namespace tavren
