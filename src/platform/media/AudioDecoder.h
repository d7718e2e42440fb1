#pragma once
// Decodes the first audio track of a file frame by frame, and converts decoded frames to
// interleaved 32-bit float at a chosen rate and channel count. Internal to platform/media:
// the whole-file reader, the player and the mix writer share it.

#include "platform/media/StreamDecoder.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavren::media {

class AudioDecoder {
public:
    // Throws MediaError when the file cannot be opened or its audio cannot be decoded.
    // A file without an audio track opens with hasAudio() false.
    explicit AudioDecoder(const std::string& path);

    bool hasAudio() const { return decoder_.stream() != nullptr; }
    const std::string& path() const { return decoder_.path(); }
    int sampleRate() const { return decoder_.codec().sample_rate; }
    // The track's length as its file states it, when it does.
    std::optional<double> durationSeconds() const;

    // Continues decoding from the packet at or before `time`.
    void seek(MediaTime time);
    // The next frame, or null at the end of the track. Damaged packets are skipped; a read
    // failure that is not the end throws.
    FramePtr next();
    // Where the frame's samples start, none when the file does not say. A movie written in
    // fragments keeps its encoder's priming before zero, for the reader to drop.
    std::optional<MediaTime> timeOf(const AVFrame& frame) const;

private:
    StreamDecoder decoder_;
};

// Converts frames of any layout, format and rate into interleaved float; the converter is
// rebuilt only when the input's shape changes. Resampling keeps a few samples back, so
// the output of one frame can be slightly shorter or longer than its input.
class FloatSampleConverter {
public:
    // `channels`/`sampleRate` 0: those of each input frame.
    FloatSampleConverter(int channels, int sampleRate) : channels_(channels), sampleRate_(sampleRate) {}

    // Appends the converted samples of `frame` to `out`; returns the frames appended.
    // Throws MediaError naming `path` when the conversion fails.
    int convert(const AVFrame& frame, std::vector<float>& out, const std::string& path);

private:
    int channels_;
    int sampleRate_;
    SwrPtr context_;
    int key_[3] = {};
    int outChannels_ = 0;
    int outRate_ = 0;
};

// The first channel of a decoded frame: the frame's own first plane when it is planar
// float (what AAC and MP3 decode to), else converted into `scratch`. Valid until the frame
// or `scratch` changes.
std::span<const float> firstChannelOf(const AVFrame& frame, FloatSampleConverter& converter, std::vector<float>& scratch,
                                      const std::string& path);

} // namespace tavren::media
