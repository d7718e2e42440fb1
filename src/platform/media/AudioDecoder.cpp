/*
 * Picks one audio stream out of a media file, decodes it frame by frame and turns the frames into
 * interleaved float samples. The constructor finds the stream, opens a codec for it and hands both
 * to the stream decoder, which then does the reading and seeking. A frame from next() goes to
 * timeOf() for its position and to the converter or firstChannelOf() for its samples. Both
 * timeOf() and durationSeconds() dereference the attached stream, so hasAudio() has to be true
 * before they are called.
 */
#include "platform/media/AudioDecoder.h"

#include "platform/media/MediaError.h"

#include <algorithm>

namespace tavren::media {

AudioDecoder::AudioDecoder(const std::string& path) : decoder_(path, "AudioDecoder")
{
    const int index = av_find_best_stream(&decoder_.input(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Returning before attach() is what leaves hasAudio() false; a negative index counts as a
    // missing track, not as an error.
    if (index < 0) {
        return;
    }
    AVStream* stream = decoder_.input().streams[index];
    const AVCodecParameters& p = *stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(p.codec_id);
    if (!decoder || p.sample_rate < 1 || p.ch_layout.nb_channels < 1) {
        throw MediaError("The audio of \"" + path + "\" cannot be decoded here");
    }
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    int result = codec ? avcodec_parameters_to_context(codec.get(), &p) : AVERROR(ENOMEM);
    if (result >= 0) {
        // Has to be set before the codec opens: libavcodec needs the packets' time unit to correct
        // timestamps when it skips samples.
        codec->pkt_timebase = stream->time_base;
        result = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (result < 0) {
        throw MediaError("Couldn't decode the audio of \"" + path + "\": " + errorText(result));
    }
    decoder_.attach(stream, std::move(codec));
}

void AudioDecoder::seek(MediaTime time)
{
    decoder_.seek(time);
}

FramePtr AudioDecoder::next()
{
    return decoder_.next([](const AVFrame& frame) { return frame.nb_samples > 0 && frame.ch_layout.nb_channels > 0; });
}

std::optional<double> AudioDecoder::durationSeconds() const
{
    const AVStream& stream = *decoder_.stream();
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        return toMediaTime(stream.duration, stream.time_base).seconds();
    }
    // The container's duration counts in AV_TIME_BASE units (microseconds), so 2500000 gives 2.5
    // seconds. It spans all streams and can exceed the audio's own length.
    const AVFormatContext& input = decoder_.input();
    if (input.duration != AV_NOPTS_VALUE && input.duration > 0) {
        return static_cast<double>(input.duration) / AV_TIME_BASE;
    }
    return std::nullopt;
}

std::optional<MediaTime> AudioDecoder::timeOf(const AVFrame& frame) const
{
    const std::int64_t pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    if (pts == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return toMediaTime(pts, decoder_.stream()->time_base);
}

int FloatSampleConverter::convert(const AVFrame& frame, std::vector<float>& out, const std::string& path)
{
    const int key[3] = {frame.format, frame.ch_layout.nb_channels, frame.sample_rate};
    if (!context_ || !std::equal(key, key + 3, key_)) {
        outChannels_ = channels_ > 0 ? channels_ : frame.ch_layout.nb_channels;
        outRate_ = sampleRate_ > 0 ? sampleRate_ : frame.sample_rate;
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, outChannels_);
        SwrContext* raw = nullptr;
        int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLT, outRate_,
                                       const_cast<AVChannelLayout*>(&frame.ch_layout),
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        // Owned before the result is checked, so a context that fails in swr_init is freed by the
        // reset below.
        context_.reset(raw);
        if (made >= 0) {
            made = swr_init(raw);
        }
        if (made < 0) {
            context_.reset();
            throw MediaError("Couldn't convert the audio of \"" + path + "\": " + errorText(made));
        }
        // Stored only after success; a failed setup leaves context_ empty, so the next call builds
        // it again.
        std::copy(key, key + 3, key_);
    }
    const int capacity = swr_get_out_samples(context_.get(), frame.nb_samples);
    if (capacity < 0) {
        throw MediaError("Couldn't convert the audio of \"" + path + "\": " + errorText(capacity));
    }
    const std::size_t before = out.size();
    // The capacity is an upper bound per channel, so the buffer grows first and is trimmed
    // afterwards: for stereo, capacity 1040 with 1024 converted adds 2080 floats and keeps 2048.
    // The target pointer is taken after this resize, which may move the storage.
    out.resize(before + static_cast<std::size_t>(capacity) * static_cast<std::size_t>(outChannels_));
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + before);
    const int converted = swr_convert(context_.get(), &target, capacity,
                                      const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    if (converted < 0) {
        out.resize(before);
        throw MediaError("Couldn't convert the audio of \"" + path + "\": " + errorText(converted));
    }
    out.resize(before + static_cast<std::size_t>(converted) * static_cast<std::size_t>(outChannels_));
    return converted;
}

std::span<const float> firstChannelOf(const AVFrame& frame, FloatSampleConverter& converter, std::vector<float>& scratch,
                                      const std::string& path)
{
    if (frame.format == AV_SAMPLE_FMT_FLTP) {
        return {reinterpret_cast<const float*>(frame.extended_data[0]), static_cast<std::size_t>(frame.nb_samples)};
    }
    scratch.clear();
    const auto frames = static_cast<std::size_t>(converter.convert(frame, scratch, path));
    const auto channels = static_cast<std::size_t>(frame.ch_layout.nb_channels);
    for (std::size_t i = 0; i < frames; ++i) {
        // Packs the first channel in place. The index read is never below the one written, so
        // nothing is lost: in stereo, 1 takes 2 and 2 takes 4. The stride is the frame's channel
        // count, so the converter must keep that count (built with channels 0).
        scratch[i] = scratch[i * channels];
    }
    return {scratch.data(), frames};
}

} // namespace tavren::media
