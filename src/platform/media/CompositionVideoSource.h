#pragma once
// The pictures of a composition from a start time on, as decoded frames stamped with their
// target time: for each video piece the frame on screen at the piece's (or the start's)
// first instant, then every frame up to the piece's end. Internal to platform/media (the
// player's picture thread). Throws MediaError when a file cannot be read.

#include "platform/media/Composition.h"
#include "platform/media/VideoDecoder.h"

#include <map>
#include <memory>
#include <optional>

namespace tavren::media {

struct TimedFrame {
    double time = 0; // seconds on the composition's time line
    FramePtr frame;
    VideoDecoder* decoder = nullptr; // converts the frame to an image
};

class CompositionVideoSource {
public:
    CompositionVideoSource(const Composition& composition, MediaTime start,
                           std::map<std::filesystem::path, std::unique_ptr<VideoDecoder>>& decoders);

    // The next frame in target order, or none after the last piece.
    std::optional<TimedFrame> next();

private:
    VideoDecoder& decoderFor(const std::filesystem::path& file);

    std::vector<CompositionPiece> pieces_;
    MediaTime start_;
    std::map<std::filesystem::path, std::unique_ptr<VideoDecoder>>& decoders_;
    std::size_t piece_ = 0;
    bool pieceStarted_ = false;
    FramePtr held_; // decoded while looking for the first frame, handed out next
};

} // namespace tavren::media
