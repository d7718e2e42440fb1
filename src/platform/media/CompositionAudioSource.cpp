#include "platform/media/CompositionAudioSource.h"

#include "platform/media/MediaError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavren::media {

namespace {
// Decoded frames that land within this many samples of where the previous one ended are
// taken as continuous: time stamps and resampler delays jitter by a few samples.
constexpr std::int64_t kJoinSlack = 480;
// pendingStart_ of a piece from which nothing is decoded yet; samples may lie before zero.
constexpr std::int64_t kNothingDecoded = std::numeric_limits<std::int64_t>::min();
} // namespace

CompositionAudioSource::CompositionAudioSource(const Composition& composition, MediaTime start, int sampleRate,
                                               int channels)
    : pieces_(composition.piecesOf(MediaKind::audio)), sampleRate_(sampleRate), channels_(channels),
      position_(0), end_(0)
{
    position_ = std::max<std::int64_t>(0, sampleAt(start));
    end_ = sampleAt(composition.duration());
    while (piece_ < pieces_.size() && sampleAt(pieces_[piece_].targetEnd()) <= position_) {
        ++piece_;
    }
}

std::int64_t CompositionAudioSource::sampleAt(MediaTime time) const
{
    return time.rescaled(sampleRate_);
}

CompositionAudioSource::Open& CompositionAudioSource::openFor(const std::filesystem::path& file)
{
    auto found = files_.find(file);
    if (found == files_.end()) {
        auto decoder = std::make_unique<AudioDecoder>(file.string());
        if (!decoder->hasAudio()) {
            throw MediaError("\"" + file.string() + "\" has no audio track");
        }
        found = files_.emplace(file, Open{std::move(decoder), FloatSampleConverter(channels_, sampleRate_)}).first;
    }
    return found->second;
}

bool CompositionAudioSource::decodeMore()
{
    const CompositionPiece& piece = pieces_[piece_];
    Open& open = openFor(piece.file);
    if (!pieceStarted_) {
        pieceStarted_ = true;
        const std::int64_t into = std::max<std::int64_t>(0, position_ - sampleAt(piece.targetStart));
        open.decoder->seek(piece.sourceStart + MediaTime{into, sampleRate_});
        pending_.clear();
        pendingStart_ = kNothingDecoded;
    }
    const FramePtr frame = open.decoder->next();
    if (!frame) {
        return false;
    }
    // A time before zero is kept: the samples there (a fragmented movie's encoder priming)
    // lie before the piece and are passed over.
    const std::optional<MediaTime> time = open.decoder->timeOf(*frame);
    std::vector<float> samples;
    open.converter.convert(*frame, samples, piece.file.string());
    const std::int64_t continuing = pendingStart_ + static_cast<std::int64_t>(pending_.size()) / channels_;
    std::int64_t start = time ? sampleAt(piece.targetStart) + (*time - piece.sourceStart).rescaled(sampleRate_)
                              : (pendingStart_ != kNothingDecoded ? continuing : position_);
    if (pendingStart_ != kNothingDecoded && std::llabs(start - continuing) <= kJoinSlack) {
        start = continuing;
    }
    // Only called once everything pending has been handed out, so the new frame replaces it.
    pending_ = std::move(samples);
    pendingStart_ = start;
    return true;
}

void CompositionAudioSource::read(std::size_t frames, std::vector<float>& out)
{
    const std::int64_t goal = std::min(end_, position_ + static_cast<std::int64_t>(frames));
    const auto silence = [&](std::int64_t until) {
        if (until > position_) {
            out.insert(out.end(), static_cast<std::size_t>((until - position_) * channels_), 0.0f);
            position_ = until;
        }
    };
    while (position_ < goal) {
        if (piece_ >= pieces_.size()) {
            silence(goal);
            break;
        }
        const CompositionPiece& piece = pieces_[piece_];
        const std::int64_t pieceStart = sampleAt(piece.targetStart);
        const std::int64_t pieceEnd = std::min(sampleAt(piece.targetEnd()), end_);
        if (position_ < pieceStart) {
            silence(std::min(goal, pieceStart));
            continue;
        }
        if (position_ >= pieceEnd) {
            ++piece_;
            pieceStarted_ = false;
            pieceExhausted_ = false;
            continue;
        }
        const std::int64_t pendingEnd = pendingStart_ + static_cast<std::int64_t>(pending_.size()) / channels_;
        if (!pieceStarted_ || (!pieceExhausted_ && pendingEnd <= position_)) {
            if (!decodeMore()) {
                pieceExhausted_ = true;
            }
            continue;
        }
        if (pieceExhausted_ && pendingEnd <= position_) {
            // The track ends before the piece does: the rest of the piece is silent.
            silence(std::min(goal, pieceEnd));
            continue;
        }
        if (pendingStart_ > position_) {
            silence(std::min({goal, pieceEnd, pendingStart_}));
            continue;
        }
        const std::int64_t until = std::min({goal, pieceEnd, pendingEnd});
        const auto from = static_cast<std::size_t>((position_ - pendingStart_) * channels_);
        const auto to = static_cast<std::size_t>((until - pendingStart_) * channels_);
        out.insert(out.end(), pending_.begin() + static_cast<std::ptrdiff_t>(from),
                   pending_.begin() + static_cast<std::ptrdiff_t>(to));
        position_ = until;
    }
}

} // namespace tavren::media
