/*
 * Turns the cursor that the display reports into one of the standard shapes. A detection takes one
 * cursor from the source and looks its name up in a fixed table. The picture goes to the shared
 * detector only when the table does not know the name. Nothing is remembered between calls, so
 * each answer stands for the cursor of that moment.
 */
#include "capture/CurrentCursorShape.h"

#include "platform/x11/ThemeCursors.h"

namespace tavren {
namespace {

// Several names may lead to one shape, but a name belongs in the table once: the lookup takes the
// first match, so a later duplicate would have no effect.
struct NamedShape {
    std::string_view name;
    CursorType type;
};

// Theme names first, then the X cursor font's names that themes alias to them.
constexpr NamedShape namedShapes[] = {
    {"default", CursorType::arrow},
    {"arrow", CursorType::arrow},
    {"left_ptr", CursorType::arrow},
    {"top_left_arrow", CursorType::arrow},
    {"text", CursorType::iBeam},
    {"xterm", CursorType::iBeam},
    {"ibeam", CursorType::iBeam},
    {"crosshair", CursorType::crosshair},
    {"cross", CursorType::crosshair},
    {"tcross", CursorType::crosshair},
    {"grabbing", CursorType::closedHand},
    {"closedhand", CursorType::closedHand},
    {"dnd-move", CursorType::closedHand},
    {"grab", CursorType::openHand},
    {"openhand", CursorType::openHand},
    {"hand1", CursorType::openHand},
    {"pointer", CursorType::pointingHand},
    {"pointing_hand", CursorType::pointingHand},
    {"hand2", CursorType::pointingHand},
    {"hand", CursorType::pointingHand},
    {"w-resize", CursorType::resizeLeft},
    {"left_side", CursorType::resizeLeft},
    {"e-resize", CursorType::resizeRight},
    {"right_side", CursorType::resizeRight},
    {"ew-resize", CursorType::resizeLeftRight},
    {"col-resize", CursorType::resizeLeftRight},
    {"h_double_arrow", CursorType::resizeLeftRight},
    {"sb_h_double_arrow", CursorType::resizeLeftRight},
    {"size_hor", CursorType::resizeLeftRight},
    {"split_h", CursorType::resizeLeftRight},
    {"n-resize", CursorType::resizeUp},
    {"top_side", CursorType::resizeUp},
    {"s-resize", CursorType::resizeDown},
    {"bottom_side", CursorType::resizeDown},
    {"ns-resize", CursorType::resizeUpDown},
    {"row-resize", CursorType::resizeUpDown},
    {"v_double_arrow", CursorType::resizeUpDown},
    {"sb_v_double_arrow", CursorType::resizeUpDown},
    {"size_ver", CursorType::resizeUpDown},
    {"split_v", CursorType::resizeUpDown},
    {"pirate", CursorType::disappearingItem},
    {"vertical-text", CursorType::iBeamVertical},
    {"not-allowed", CursorType::operationNotAllowed},
    {"no-drop", CursorType::operationNotAllowed},
    {"dnd-no-drop", CursorType::operationNotAllowed},
    {"crossed_circle", CursorType::operationNotAllowed},
    {"forbidden", CursorType::operationNotAllowed},
    {"circle", CursorType::operationNotAllowed},
    {"alias", CursorType::dragLink},
    {"link", CursorType::dragLink},
    {"dnd-link", CursorType::dragLink},
    {"copy", CursorType::dragCopy},
    {"dnd-copy", CursorType::dragCopy},
    {"context-menu", CursorType::contextMenu},
};

} // namespace

// The source is kept by reference and must outlive this object, while the detector is shared. The
// detector is dereferenced without a check, so it must not be null.
CurrentCursorShape::CurrentCursorShape(CursorShapeSource& source, std::shared_ptr<const CursorTypeDetector> detector)
    : source_(source)
    , detector_(std::move(detector))
{
}

std::optional<CursorType> CurrentCursorShape::typeForCursorName(std::string_view name)
{
    // The comparison is exact and case-sensitive: "hand1" gives openHand and "hand2" gives
    // pointingHand, while "Hand1" gives none.
    for (const auto& entry : namedShapes) {
        if (entry.name == name) {
            return entry.type;
        }
    }
    return std::nullopt;
}

CursorType CurrentCursorShape::detect()
{
    auto cursor = source_.currentCursor();
    if (!cursor) {
        return CursorType::unknown;
    }
    // A known name settles the shape without comparing pictures. None here means only that the
    // table lacks the name, not that the shape is unknown.
    if (auto named = typeForCursorName(cursor->name)) {
        return *named;
    }
    // The cursor is moved out here, so nothing may read it after this line.
    return detector_->detect(ImageCursor(std::move(*cursor)));
}

} // namespace tavren
