/*
 * Answers questions about a composition's pieces by scanning the list anew on each call. The
 * per-kind queries build on piecesOf, so they see its filtered, sorted copies, while duration
 * looks at the raw list.
 */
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
    // Pieces may be listed in any order; those with equal target starts keep their listed order.
    std::stable_sort(result.begin(), result.end(),
                     [](const CompositionPiece& a, const CompositionPiece& b) { return a.targetStart < b.targetStart; });
    return result;
}

std::optional<std::pair<MediaTime, MediaTime>> Composition::spanOf(MediaKind kind) const
{
    std::optional<std::pair<MediaTime, MediaTime>> span;
    for (const CompositionPiece& piece : piecesOf(kind)) {
        span = span ? std::pair(std::min(span->first, piece.targetStart), std::max(span->second, piece.targetEnd()))
                    : std::pair(piece.targetStart, piece.targetEnd());
    }
    return span;
}

std::vector<CompositionPiece> Composition::excerpt(MediaKind kind, MediaTime start, MediaTime end, MediaTime at) const
{
    std::vector<CompositionPiece> result;
    for (const CompositionPiece& piece : piecesOf(kind)) {
        const MediaTime from = std::max(start, piece.targetStart);
        const MediaTime to = std::min(end, piece.targetEnd());
        // Pieces that only touch the range are dropped too. A piece at target 10 to 20 s with
        // source start 3, cut to 12 to 15 with `at` 0, gives source start 5, duration 3, target 0.
        if (to <= from) {
            continue;
        }
        result.push_back({piece.file, kind, piece.sourceStart + (from - piece.targetStart), to - from, at + (from - start)});
    }
    return result;
}

} // namespace tavren
