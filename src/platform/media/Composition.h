#pragma once
// A composition: pieces of media files laid on one time line. Each piece takes a range of
// one track kind of a file and places it at a target time; pieces of one kind do not
// overlap. Stands in for an editable composition; a player plays it like a file.

#include "platform/media/MediaTime.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace tavren {

enum class MediaKind { video, audio };

struct CompositionPiece {
    std::filesystem::path file;
    MediaKind kind = MediaKind::video;
    MediaTime sourceStart;    // on the file's own time line
    MediaTime sourceDuration;
    MediaTime targetStart;    // on the composition's time line

    MediaTime sourceEnd() const { return sourceStart + sourceDuration; }
    MediaTime targetEnd() const { return targetStart + sourceDuration; }
    bool operator==(const CompositionPiece&) const = default;
};

struct Composition {
    std::vector<CompositionPiece> pieces;

    // Where the last piece ends; zero when empty.
    MediaTime duration() const;
    // The pieces of one kind in target order.
    std::vector<CompositionPiece> piecesOf(MediaKind kind) const;
    // From the start of the first to the end of the last piece of the kind; none without one.
    std::optional<std::pair<MediaTime, MediaTime>> spanOf(MediaKind kind) const;
    // What the pieces of the kind hold between `start` and `end` on this time line, moved so
    // that `start` lands on `at`; gaps between pieces stay gaps.
    std::vector<CompositionPiece> excerpt(MediaKind kind, MediaTime start, MediaTime end, MediaTime at) const;
    bool operator==(const Composition&) const = default;
};

} // namespace tavren
