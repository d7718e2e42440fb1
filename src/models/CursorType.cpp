/*
 * Maps each cursor shape to a cursor name through one switch. CursorTypeDetector fetches its
 * reference cursors by these names, so changing one changes what that shape is recognised by.
 */
#include "models/CursorType.h"

namespace tavren {

std::string_view systemCursor(CursorType type)
{
    // Without a default label, compilers that check enum switches can warn when a new shape has no
    // case.
    switch (type) {
    case CursorType::arrow: return "default";
    case CursorType::iBeam: return "text";
    case CursorType::crosshair: return "crosshair";
    case CursorType::closedHand: return "grabbing";
    case CursorType::openHand: return "grab";
    case CursorType::pointingHand: return "pointer";
    case CursorType::resizeLeft: return "w-resize";
    case CursorType::resizeRight: return "e-resize";
    case CursorType::resizeLeftRight: return "ew-resize";
    case CursorType::resizeUp: return "n-resize";
    case CursorType::resizeDown: return "s-resize";
    case CursorType::resizeUpDown: return "ns-resize";
    // The theme's "poof" for an item dragged away to vanish.
    case CursorType::disappearingItem: return "pirate";
    case CursorType::iBeamVertical: return "vertical-text";
    case CursorType::operationNotAllowed: return "not-allowed";
    case CursorType::dragLink: return "alias";
    case CursorType::dragCopy: return "copy";
    case CursorType::contextMenu: return "context-menu";
    case CursorType::unknown: return "default";
    }
    // Reached only by a value that is none of the enumerators.
    return "default";
}

} // namespace tavren
