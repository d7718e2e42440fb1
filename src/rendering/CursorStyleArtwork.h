#pragma once
// The artwork table: for every pointer style, which file shows each of its three shapes and
// where that file's anchor and visible tip lie.

#include "models/CursorOptions.h"
#include "models/CursorType.h"
#include "rendering/CursorImage.h"

namespace tavren {

// Each style draws every pointer shape as one of these three.
enum class CursorArtworkShape { arrow, pointingHand, iBeam };

CursorImage cursorImage(CursorStyle style, CursorArtworkShape shape);

// The artwork for a recorded pointer shape: the hand for `pointingHand`, the beam for
// `iBeam`, the arrow for every other shape (`unknown` included).
CursorArtworkShape artworkShape(CursorType type);
CursorImage cursorImage(CursorStyle style, CursorType type);

} // namespace tavren
