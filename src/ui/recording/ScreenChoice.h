#pragma once
// The bridge between the toolkit's screens and the display numbers a recording is chosen
// by: the screen of a number, the number of a screen, and the screen a window lies on.

#include "platform/Geometry.h"

#include <QRect>

#include <cstdint>
#include <optional>

class QScreen;

namespace tavren {

// The number the recording knows this screen by (the main display's when it has none).
std::uint32_t displayIDForQScreen(const QScreen& screen);

// The first screen whose display number is `displayID`; null when none has it.
QScreen* qscreenForDisplayID(std::uint32_t displayID);

// The screen holding the largest part of `rect` (top-left global points); null when the
// rectangle meets no screen.
QScreen* qscreenForRect(const Rect& rect);

Rect toRect(const QRect& rect);

} // namespace tavren
