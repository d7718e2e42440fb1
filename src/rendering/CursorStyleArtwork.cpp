/*
 * Looks up the artwork file and its two reference points for a pointer style and shape. A recorded
 * pointer type is first reduced to arrow, hand or beam. The arrow's points come straight from the
 * table, while those of the hand and beam are derived from the arrow's offset, so a new style
 * needs just one table row.
 */
#include "rendering/CursorStyleArtwork.h"

namespace tavren {
namespace {

// Points are fractions of the artwork's square. The beam has no field here because all styles
// share beamTip.
struct StyleArtwork {
    const char* arrowFile;
    QPointF arrowAnchor;
    QPointF arrowTip;
    const char* shapePrefix; // the hand and beam files are this followed by "hand" or "ibeam"
    QPointF handTip;
};

constexpr QPointF standardHandTip(0.40625, 0.125);
constexpr QPointF beamTip(0.5, 0.5);

StyleArtwork artworkOf(CursorStyle style)
{
    switch (style) {
    case CursorStyle::cursor1:
        return {"cursor-1", {0, 0}, {0.188, 0.113}, "cursor-", standardHandTip};
    case CursorStyle::cursor2:
        return {"cursor-2", {0, 0}, {0.423, 0.16}, "cursor-", standardHandTip};
    case CursorStyle::cursor3:
        return {"cursor-3", {0, 0}, {0.202, 0.119}, "cursor-3-", {0.421875, 0.125}};
    case CursorStyle::cursor4:
        return {"cursor-4", {0, 0}, {0.165, 0.073}, "cursor-4-", standardHandTip};
    case CursorStyle::cursor5:
        return {"cursor-5", {0, 0}, {0.235, 0.046}, "cursor-", standardHandTip};
    case CursorStyle::cursor7:
        return {"cursor-7", {0.15, 0}, {0.323, 0.046}, "cursor-", standardHandTip};
    case CursorStyle::cursor8:
        return {"cursor-8", {0, 0}, {0.335, 0.129}, "cursor-8-", standardHandTip};
    }
    // Reached for a value without its own case, which gets the first style's artwork. The
    // recursion ends at once because cursor1 is handled above.
    return artworkOf(CursorStyle::cursor1);
}

} // namespace

CursorImage cursorImage(CursorStyle style, CursorArtworkShape shape)
{
    const StyleArtwork artwork = artworkOf(style);
    if (shape == CursorArtworkShape::arrow) {
        return {artwork.arrowFile, artwork.arrowAnchor, artwork.arrowTip};
    }
    // The hand and the beam keep the arrow's offset between pointer and visible tip, so the
    // tip does not jump when the shape changes.
    const QPointF offset = artwork.arrowTip - artwork.arrowAnchor;
    const bool hand = shape == CursorArtworkShape::pointingHand;
    const QPointF tip = hand ? artwork.handTip : beamTip;
    // The anchor is the tip moved back by the arrow's offset. For cursor2's hand that is (0.40625,
    // 0.125) less (0.423, 0.16), or (-0.01675, -0.035), slightly outside the square.
    return {std::string(artwork.shapePrefix) + (hand ? "hand" : "ibeam"), tip - offset, tip};
}

CursorArtworkShape artworkShape(CursorType type)
{
    switch (type) {
    case CursorType::pointingHand:
        return CursorArtworkShape::pointingHand;
    case CursorType::iBeam:
        return CursorArtworkShape::iBeam;
    default:
        return CursorArtworkShape::arrow;
    }
}

CursorImage cursorImage(CursorStyle style, CursorType type)
{
    return cursorImage(style, artworkShape(type));
}

} // namespace tavren
