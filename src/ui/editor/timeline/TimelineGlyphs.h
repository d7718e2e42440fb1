#pragma once
// The small drawings of the timeline, made here as paths: the scissors (cut markers and
// the slice-mode pointer), the pin under a cut marker, the plus of the zoom preview, and
// the pointer and muted-microphone marks of a slice.

#include <QCursor>
#include <QPainterPath>
#include <QRectF>

namespace tavren {

// Scissors with the blades pointing right, centred on the origin, `size` points wide.
QPainterPath scissorsGlyph(double size);
// A pin filling `rect`: a round head as wide as the rectangle and a tip at its bottom
// middle; the rectangle must be taller than wide.
QPainterPath pinShape(const QRectF& rect);
QPainterPath plusGlyph(double size);
QPainterPath pointerArrowGlyph(double size);
// A microphone struck through.
QPainterPath mutedMicrophoneGlyph(double size);

// The slice-mode pointer: white scissors turned upright with a dark rim, the hot spot at
// the blades' tips. Made once, on first use, and kept for the process.
const QCursor& scissorsCursor();

// The vertical move of the bobbing lanes in slice mode at `seconds` on the shared clock
// (seconds since 2001-01-01 UTC), so every bobbing lane moves in step.
double sliceBobOffset(double seconds);
double sliceBobClockSeconds();

} // namespace tavren
