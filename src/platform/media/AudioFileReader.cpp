#include "platform/media/AudioFileReader.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <cmath>

namespace tavren {

using namespace media;

AudioChannelSamples readFirstAudioChannel(const std::filesystem::path& path)
{
    const std::string name = path.string();
    AudioDecoder decoder(name);
    if (!decoder.hasAudio()) {
        throw MediaError("\"" + name + "\" has no audio track");
    }
    AudioChannelSamples out;
    out.sampleRate = decoder.sampleRate();
    FloatSampleConverter converter(0, 0);
    std::vector<float> interleaved;
    // Samples lie on the file's timeline: a track that starts late (a recording's sound
    // begins with its first buffer after the common start) is led in by silence, and
    // what lies before zero is left out.
    std::size_t beforeZero = 0;
    bool first = true;
    while (const FramePtr frame = decoder.next()) {
        if (frame->sample_rate != out.sampleRate) {
            throw MediaError("The sample rate of \"" + name + "\" changes midway");
        }
        if (first) {
            first = false;
            const bool stamped = frame->best_effort_timestamp != AV_NOPTS_VALUE || frame->pts != AV_NOPTS_VALUE;
            const double start = stamped ? decoder.timeOf(*frame).seconds() : 0.0;
            const auto offset = static_cast<std::int64_t>(std::llround(std::clamp(start, -1.0, 60.0) * out.sampleRate));
            out.samples.assign(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), 0.0f);
            beforeZero = static_cast<std::size_t>(std::max<std::int64_t>(-offset, 0));
        }
        if (static_cast<std::int64_t>(out.samples.size()) + frame->nb_samples > kMaxAudioFileSamples) {
            throw MediaError("\"" + name + "\" holds too much audio to read at once");
        }
        // Planar float is what AAC and MP3 decode to: take the first plane as it is.
        if (frame->format == AV_SAMPLE_FMT_FLTP) {
            const auto* first = reinterpret_cast<const float*>(frame->extended_data[0]);
            out.samples.insert(out.samples.end(), first, first + frame->nb_samples);
            continue;
        }
        interleaved.clear();
        const int frames = converter.convert(*frame, interleaved, name);
        const int channels = frame->ch_layout.nb_channels;
        for (int i = 0; i < frames; ++i) {
            out.samples.push_back(interleaved[static_cast<std::size_t>(i * channels)]);
        }
    }
    out.samples.erase(out.samples.begin(), out.samples.begin() + static_cast<std::ptrdiff_t>(std::min(beforeZero, out.samples.size())));
    return out;
}

} // namespace tavren
