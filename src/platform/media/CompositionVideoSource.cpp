/*
 * Hands out a composition's video frames one per call, stamped in seconds on the composition's
 * time line. The constructor picks the piece to start in; next() seeks once on entering a piece,
 * then decodes until a frame reaches the piece's source end or the file runs out, and moves on.
 * Decoders sit in a map held by reference, which must outlive this object, and pieces of the same
 * file share one.
 */
#include "platform/media/CompositionVideoSource.h"

#include "platform/media/MediaError.h"

#include <algorithm>

namespace tavren::media {

CompositionVideoSource::CompositionVideoSource(const Composition& composition, MediaTime start,
                                               std::map<std::filesystem::path, std::unique_ptr<VideoDecoder>>& decoders)
    : pieces_(composition.piecesOf(MediaKind::video)), start_(start), decoders_(decoders)
{
    while (piece_ < pieces_.size() && pieces_[piece_].targetEnd() <= start_) {
        ++piece_;
    }
    // At or past the end the last frame stays on screen.
    if (piece_ == pieces_.size() && !pieces_.empty()) {
        piece_ = pieces_.size() - 1;
        // One microsecond before the end still lies inside the last piece, so next() finds the
        // frame covering it.
        start_ = pieces_.back().targetEnd() - MediaTime{1, 1'000'000};
    }
}

VideoDecoder& CompositionVideoSource::decoderFor(const std::filesystem::path& file)
{
    auto found = decoders_.find(file);
    if (found == decoders_.end()) {
        auto decoder = std::make_unique<VideoDecoder>(file.string());
        if (!decoder->hasVideo()) {
            throw MediaError("\"" + file.string() + "\" has no video track");
        }
        decoder->preferFastResizing();
        found = decoders_.emplace(file, std::move(decoder)).first;
    }
    return *found->second;
}

std::optional<TimedFrame> CompositionVideoSource::next()
{
    while (piece_ < pieces_.size()) {
        const CompositionPiece& piece = pieces_[piece_];
        VideoDecoder& decoder = decoderFor(piece.file);
        // Only the piece containing `start_` is entered midway; for later ones the difference is
        // negative and they begin at their source start.
        const MediaTime from = piece.sourceStart + std::max(MediaTime::zero(), start_ - piece.targetStart);
        const auto place = [&](FramePtr frame) {
            // A frame that began before `from` is stamped as if it began there, so no time
            // precedes the entry point.
            const MediaTime source = std::max(decoder.timeOf(*frame), from);
            return TimedFrame{(piece.targetStart + (source - piece.sourceStart)).seconds(), std::move(frame), &decoder};
        };
        if (!pieceStarted_) {
            pieceStarted_ = true;
            decoder.seek(from);
            // Frames before `from` are decoded but only the last is kept: it is the one on
            // screen at `from` unless a frame starts exactly there.
            FramePtr candidate;
            while (FramePtr frame = decoder.next()) {
                if (decoder.timeOf(*frame) <= from) {
                    candidate = std::move(frame);
                    continue;
                }
                if (candidate) {
                    // This frame is already decoded and would be lost; the next call takes it
                    // before decoding more.
                    held_ = std::move(frame);
                    return place(std::move(candidate));
                }
                candidate = std::move(frame);
                break;
            }
            // Reached when no frame lies past `from`, or none at or before it.
            if (candidate && decoder.timeOf(*candidate) < piece.sourceEnd()) {
                return place(std::move(candidate));
            }
        } else {
            FramePtr frame = held_ ? std::move(held_) : decoder.next();
            if (frame && decoder.timeOf(*frame) < piece.sourceEnd()) {
                return place(std::move(frame));
            }
        }
        ++piece_;
        pieceStarted_ = false;
        held_.reset();
    }
    return std::nullopt;
}

} // namespace tavren::media
