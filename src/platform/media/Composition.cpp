#include "platform/media/Composition.h"

#include <algorithm>

namespace tavren {

MediaTime Composition::duration() const
{
    MediaTime end = MediaTime::zero();
    for (const CompositionPiece& piece : pieces) {
        end = std::max(end, piece.targetEnd());
    }
    return end;
}

std::vector<CompositionPiece> Composition::piecesOf(MediaKind kind) const
{
    std::vector<CompositionPiece> result;
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(result),
                 [kind](const CompositionPiece& piece) { return piece.kind == kind && piece.sourceDuration > MediaTime::zero(); });
    std::stable_sort(result.begin(), result.end(),
                     [](const CompositionPiece& a, const CompositionPiece& b) { return a.targetStart < b.targetStart; });
    return result;
}

} // namespace tavren
