#pragma once
// The reading and decoding loop that the audio and the video decoder share: packets of one
// stream of a file go to its codec, frames come back in order, damaged packets and frames
// are skipped as players do, and a truncated or damaged tail ends the stream where it
// breaks. Internal to platform/media.

#include "platform/media/FFmpegSupport.h"

#include <functional>
#include <string>

namespace tavren::media {

class StreamDecoder {
public:
    // Opens the file; throws MediaError when it cannot. `component` prefixes log lines.
    StreamDecoder(const std::string& path, std::string component);

    AVFormatContext& input() { return *input_; }
    const AVFormatContext& input() const { return *input_; }
    const std::string& path() const { return path_; }
    // Decodes `stream` with `codec` (opened) from here on.
    void attach(AVStream* stream, CodecContextPtr codec);
    AVStream* stream() const { return stream_; }
    AVCodecContext& codec() const { return *codec_; }

    // Continues decoding from the packet (the key frame, for video) at or before `time`.
    void seek(MediaTime time);
    // The next frame that `accept` takes (the others are dropped), or null at the end of
    // the stream. A read failure that is not the end throws MediaError.
    FramePtr next(const std::function<bool(const AVFrame&)>& accept);

private:
    std::string path_;
    std::string component_;
    InputFormatPtr input_;
    AVStream* stream_ = nullptr;
    CodecContextPtr codec_;
    PacketPtr packet_;
    bool draining_ = false;
};

} // namespace tavren::media
