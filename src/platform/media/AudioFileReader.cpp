#include "platform/media/AudioFileReader.h"

#include "platform/DebugLog.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

namespace tavren {

using namespace media;

AudioChannelSamples readFirstAudioChannel(const std::filesystem::path& path)
{
    const std::string name = path.string();
    const InputFormatPtr input = openInput(name);
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        throw MediaError("\"" + name + "\" has no audio track");
    }
    const AVCodecParameters& p = *input->streams[index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(p.codec_id);
    if (!decoder || p.sample_rate < 1 || p.ch_layout.nb_channels < 1) {
        throw MediaError("The audio of \"" + name + "\" cannot be decoded here");
    }
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    int result = codec ? avcodec_parameters_to_context(codec.get(), &p) : AVERROR(ENOMEM);
    if (result >= 0) {
        result = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (result < 0) {
        throw MediaError("Couldn't decode the audio of \"" + name + "\": " + errorText(result));
    }

    AudioChannelSamples out;
    out.sampleRate = codec->sample_rate;
    SwrPtr converter;
    int converterKey[3] = {};
    const auto take = [&](AVFrame& frame) {
        if (frame.nb_samples < 1 || frame.ch_layout.nb_channels < 1) {
            return;
        }
        if (frame.sample_rate != out.sampleRate) {
            throw MediaError("The sample rate of \"" + name + "\" changes midway");
        }
        if (static_cast<std::int64_t>(out.samples.size()) + frame.nb_samples > kMaxAudioFileSamples) {
            throw MediaError("\"" + name + "\" holds too much audio to read at once");
        }
        // Planar float is what AAC and MP3 decode to: take the first plane as it is.
        if (frame.format == AV_SAMPLE_FMT_FLTP) {
            const auto* first = reinterpret_cast<const float*>(frame.extended_data[0]);
            out.samples.insert(out.samples.end(), first, first + frame.nb_samples);
            return;
        }
        const int key[3] = {frame.format, frame.ch_layout.nb_channels, frame.sample_rate};
        if (!converter || std::equal(key, key + 3, converterKey) == false) {
            SwrContext* raw = nullptr;
            int made = swr_alloc_set_opts2(&raw, &frame.ch_layout, AV_SAMPLE_FMT_FLTP, frame.sample_rate,
                                           &frame.ch_layout, static_cast<AVSampleFormat>(frame.format),
                                           frame.sample_rate, 0, nullptr);
            converter.reset(raw);
            if (made >= 0) {
                made = swr_init(raw);
            }
            if (made < 0) {
                throw MediaError("Couldn't convert the audio of \"" + name + "\": " + errorText(made));
            }
            std::copy(key, key + 3, converterKey);
        }
        const int channels = frame.ch_layout.nb_channels;
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels),
                                               std::vector<float>(static_cast<std::size_t>(frame.nb_samples)));
        std::vector<std::uint8_t*> pointers;
        for (auto& plane : planes) {
            pointers.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
        }
        const int converted = swr_convert(converter.get(), pointers.data(), frame.nb_samples,
                                          const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
        if (converted < 0) {
            throw MediaError("Couldn't convert the audio of \"" + name + "\": " + errorText(converted));
        }
        out.samples.insert(out.samples.end(), planes[0].begin(), planes[0].begin() + converted);
    };

    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    bool draining = false;
    while (true) {
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received >= 0) {
            take(*frame);
            av_frame_unref(frame.get());
            continue;
        }
        if (received == AVERROR_EOF) {
            break;
        }
        if (received != AVERROR(EAGAIN)) {
            debugLog("[AudioFileReader] Skipping damaged audio of " + name + ": " + errorText(received));
            continue;
        }
        if (draining) {
            break;
        }
        const int read = av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF || read == AVERROR_INVALIDDATA) {
            draining = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (read < 0) {
            throw MediaError("Couldn't read \"" + name + "\": " + errorText(read));
        }
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) < 0) {
            debugLog("[AudioFileReader] Skipping a damaged packet of " + name);
        }
        av_packet_unref(packet.get());
    }
    return out;
}

} // namespace tavren
