#pragma once
// The system cursor shape shown when a pointer event was logged. The cursor artwork is
// chosen by it, and pointer logs store it by its text.

#include "platform/EnumText.h"

#include <string_view>

namespace tavren {

enum class CursorType {
    arrow,
    iBeam,
    crosshair,
    closedHand,
    openHand,
    pointingHand,
    resizeLeft,
    resizeRight,
    resizeLeftRight,
    resizeUp,
    resizeDown,
    resizeUpDown,
    disappearingItem,
    iBeamVertical,
    operationNotAllowed,
    dragLink,
    dragCopy,
    contextMenu,
    unknown, // a shape that matched none of the others
};

template <>
struct EnumCases<CursorType> {
    using C = EnumCase<CursorType>;
    static constexpr std::array cases{
        C{CursorType::arrow, "arrow"},
        C{CursorType::iBeam, "iBeam"},
        C{CursorType::crosshair, "crosshair"},
        C{CursorType::closedHand, "closedHand"},
        C{CursorType::openHand, "openHand"},
        C{CursorType::pointingHand, "pointingHand"},
        C{CursorType::resizeLeft, "resizeLeft"},
        C{CursorType::resizeRight, "resizeRight"},
        C{CursorType::resizeLeftRight, "resizeLeftRight"},
        C{CursorType::resizeUp, "resizeUp"},
        C{CursorType::resizeDown, "resizeDown"},
        C{CursorType::resizeUpDown, "resizeUpDown"},
        C{CursorType::disappearingItem, "disappearingItem"},
        C{CursorType::iBeamVertical, "iBeamVertical"},
        C{CursorType::operationNotAllowed, "operationNotAllowed"},
        C{CursorType::dragLink, "dragLink"},
        C{CursorType::dragCopy, "dragCopy"},
        C{CursorType::contextMenu, "contextMenu"},
        C{CursorType::unknown, "unknown"},
    };
};

// The standard cursor each shape stands for, by its freedesktop cursor name. `unknown`
// stands for the plain arrow.
std::string_view systemCursor(CursorType type);

} // namespace tavren
