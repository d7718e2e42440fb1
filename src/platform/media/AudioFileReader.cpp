/*
 * Reads the first channel of a sound file into memory and lines it up with the file's time zero.
 * Decoded frames are appended back to back, and only the first one's time is kept. That time later
 * becomes a sample offset, which decides how much silence is put in front or how much sound is
 * cut.
 */
#include "platform/media/AudioFileReader.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <cmath>

namespace tavren {

using namespace media;

namespace {
// Longest lead-in (or cut) that lining a sound up with its file's time zero applies.
constexpr double kMaxLeadSeconds = 60;
} // namespace

AudioChannelSamples readFirstAudioChannel(const std::filesystem::path& path)
{
    const std::string name = path.string();
    AudioDecoder decoder(name);
    if (!decoder.hasAudio()) {
        throw MediaError("\"" + name + "\" has no audio track");
    }
    AudioChannelSamples out;
    out.sampleRate = decoder.sampleRate();
    // Zeros keep each frame's own channel count and rate, which firstChannelOf() relies on.
    FloatSampleConverter converter(0, 0);
    std::vector<float> scratch;
    bool firstFrame = true;
    while (const FramePtr frame = decoder.next()) {
        if (frame->sample_rate != out.sampleRate) {
            throw MediaError("The sample rate of \"" + name + "\" changes midway");
        }
        if (firstFrame) {
            firstFrame = false;
            const std::optional<MediaTime> time = decoder.timeOf(*frame);
            out.startSeconds = time ? time->seconds() : 0.0;
        }
        // Checked before appending, so the limit itself is still accepted.
        if (static_cast<std::int64_t>(out.samples.size()) + frame->nb_samples > kMaxAudioFileSamples) {
            throw MediaError("\"" + name + "\" holds too much audio to read at once");
        }
        const std::span<const float> first = firstChannelOf(*frame, converter, scratch, name);
        // Copied at once, because the span may point into the frame, which is released when this
        // pass ends.
        out.samples.insert(out.samples.end(), first.begin(), first.end());
    }
    return out;
}

std::int64_t timeZeroIndex(double startSeconds, int sampleRate)
{
    // At 48000 Hz, 0.5 seconds gives 24000 and -0.02 gives -960; 90 seconds is held to 60.
    const double lead = std::clamp(startSeconds, -kMaxLeadSeconds, kMaxLeadSeconds);
    return std::llround(lead * sampleRate);
}

std::vector<float> samplesFromTimeZero(const AudioChannelSamples& audio)
{
    const std::int64_t offset = timeZeroIndex(audio.startSeconds, audio.sampleRate);
    std::vector<float> samples(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), 0.0f);
    // Capped at the sample count, so a cut longer than the sound yields an empty result.
    const auto skipped = static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(-offset, 0),
                                                                         static_cast<std::int64_t>(audio.samples.size())));
    samples.insert(samples.end(), audio.samples.begin() + static_cast<std::ptrdiff_t>(skipped), audio.samples.end());
    return samples;
}

} // namespace tavren
