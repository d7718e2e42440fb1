#pragma once
// The sound of a composition from a start time to its end, as interleaved float at one
// rate and channel count: each audio piece decoded from its file and placed at its target
// time, with silence where no piece plays. Internal to platform/media (the player's
// sound thread). Throws MediaError when a file cannot be read.

#include "platform/media/AudioDecoder.h"
#include "platform/media/Composition.h"

#include <map>
#include <memory>

namespace tavren::media {

class CompositionAudioSource {
public:
    CompositionAudioSource(const Composition& composition, MediaTime start, int sampleRate, int channels);

    // Appends up to `frames` frames to `out`; appends nothing once the composition ends.
    void read(std::size_t frames, std::vector<float>& out);
    bool ended() const { return position_ >= end_; }

private:
    struct Open {
        std::unique_ptr<AudioDecoder> decoder;
        FloatSampleConverter converter;
    };
    Open& openFor(const std::filesystem::path& file);
    std::int64_t sampleAt(MediaTime time) const;
    // Decodes the next frame of the current piece into pending_; false at its end.
    bool decodeMore();

    std::vector<CompositionPiece> pieces_;
    int sampleRate_;
    int channels_;
    std::int64_t position_; // next target sample to hand out
    std::int64_t end_;
    std::map<std::filesystem::path, Open> files_;
    std::size_t piece_ = 0;    // index of the piece being decoded
    bool pieceStarted_ = false;
    bool pieceExhausted_ = false;
    std::vector<float> pending_;      // decoded samples not yet handed out
    std::int64_t pendingStart_ = 0;   // target sample of pending_[0]
};

} // namespace tavren::media
