#include "platform/media/AudioPeakEnvelope.h"

#include "platform/BackgroundTask.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"
#include "platform/media/ReadInterrupt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <thread>

namespace tavren {

using namespace media;

namespace {

// A file longer than its header says may grow its outline this far before the reading gives up.
constexpr std::int64_t kMostBlocks = 4 * kEnvelopeBlocks;
constexpr double kSecondsPerStretch = 120;
constexpr int kMostStretches = 8;
// AAC overlaps each frame with the one before: a stretch starts decoding this much early,
// so that its first samples come out as they do when the file is read from the start.
constexpr double kWarmUpSeconds = 0.25;
// Block of a file that tells no length: six hours at 48 kHz stay within kEnvelopeBlocks.
constexpr std::int64_t kUnmeasuredBlock = 1024;

// The outline of one stretch: its blocks from `firstBlock` on.
struct StretchPeaks {
    std::int64_t firstBlock = 0;
    std::vector<float> peaks;
    std::int64_t end = 0; // one past the last sample folded in

    void fold(std::int64_t first, std::span<const float> samples, std::int64_t block, const std::string& name)
    {
        const auto count = static_cast<std::int64_t>(samples.size());
        std::int64_t index = std::max<std::int64_t>(first, 0); // what lies before time zero is cut
        const std::int64_t stop = first + count;
        while (index < stop) {
            const std::int64_t slot = index / block - firstBlock;
            if (slot >= kMostBlocks) {
                throw MediaError("\"" + name + "\" holds too much audio to outline");
            }
            if (slot >= static_cast<std::int64_t>(peaks.size())) {
                peaks.resize(static_cast<std::size_t>(slot) + 1, 0.0F);
            }
            const std::int64_t blockEnd = std::min((index / block + 1) * block, stop);
            float peak = peaks[static_cast<std::size_t>(slot)];
            for (; index < blockEnd; ++index) {
                const float magnitude = std::fabs(samples[static_cast<std::size_t>(index - first)]);
                if (magnitude > peak) { // false for NaN
                    peak = magnitude;
                }
            }
            peaks[static_cast<std::size_t>(slot)] = peak;
        }
        end = std::max(end, stop);
    }
};

AudioPeakEnvelope merged(int sampleRate, std::int64_t block, const std::vector<StretchPeaks>& stretches)
{
    AudioPeakEnvelope envelope;
    envelope.sampleRate = sampleRate;
    envelope.blockSamples = block;
    for (const StretchPeaks& stretch : stretches) {
        envelope.sampleCount = std::max(envelope.sampleCount, stretch.end);
    }
    envelope.peaks.assign(static_cast<std::size_t>((envelope.sampleCount + block - 1) / block), 0.0F);
    for (const StretchPeaks& stretch : stretches) {
        for (std::size_t i = 0; i < stretch.peaks.size(); ++i) {
            float& peak = envelope.peaks[static_cast<std::size_t>(stretch.firstBlock) + i];
            peak = std::max(peak, stretch.peaks[i]);
        }
    }
    return envelope;
}

// What every stretch needs to place its samples on the time line from zero.
struct Layout {
    std::string name;
    int sampleRate = 0;
    double firstSeconds = 0; // file time of the first sample
    std::int64_t offset = 0; // where that sample lies on the time line from zero
    std::int64_t block = 1;
};

// Folds the frames whose first sample lies in [from, to) into `stretch`, continuing with
// `decoder` as it stands. A frame without a time follows the one before it, which ended
// at `next`.
void readStretch(AudioDecoder& decoder, const Layout& layout, std::int64_t from, std::int64_t to, std::int64_t next,
                 StretchPeaks& stretch)
{
    FloatSampleConverter converter(0, 0);
    std::vector<float> scratch;
    while (const FramePtr frame = decoder.next()) {
        if (frame->sample_rate != layout.sampleRate) {
            throw MediaError("The sample rate of \"" + layout.name + "\" changes midway");
        }
        const std::optional<MediaTime> time = decoder.timeOf(*frame);
        const std::int64_t index =
            time ? std::llround((time->seconds() - layout.firstSeconds) * layout.sampleRate) + layout.offset : next;
        if (index >= to) {
            return;
        }
        next = index + frame->nb_samples;
        if (index < from) { // the warm-up before the stretch
            continue;
        }
        stretch.fold(index, firstChannelOf(*frame, converter, scratch, layout.name), layout.block, layout.name);
    }
}

// Stretch boundaries on the time line from zero: the first takes everything before the
// second (a frame reaching across zero keeps its part after it), the last runs to the end
// of the file however long it turns out.
std::vector<std::int64_t> stretchStarts(int count, std::int64_t expected)
{
    std::vector<std::int64_t> starts{std::numeric_limits<std::int64_t>::min()};
    for (int i = 1; i < count; ++i) {
        starts.push_back(expected / count * i);
    }
    starts.push_back(std::numeric_limits<std::int64_t>::max());
    return starts;
}

int stretchCount(const EnvelopeReading& reading, std::optional<double> seconds, bool stamped)
{
    if (!seconds || !stamped) { // a stretch in the middle is found by its frames' times
        return 1;
    }
    if (reading.stretches > 0) {
        return reading.stretches;
    }
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return std::clamp(static_cast<int>(*seconds / kSecondsPerStretch), 1, std::min(cores, kMostStretches));
}

} // namespace

AudioPeakEnvelope AudioPeakEnvelope::of(const std::vector<float>& samples, int sampleRate, std::int64_t blockSamples)
{
    std::vector<StretchPeaks> whole(1);
    whole[0].fold(0, samples, blockSamples, "samples");
    return merged(sampleRate, blockSamples, whole);
}

float AudioPeakEnvelope::peakOver(std::int64_t first, std::int64_t last) const
{
    if (last <= first) {
        return 0;
    }
    const auto blocks = static_cast<std::int64_t>(peaks.size());
    const std::int64_t from = std::clamp<std::int64_t>(first / blockSamples, 0, blocks);
    const std::int64_t to = std::clamp<std::int64_t>((last + blockSamples - 1) / blockSamples, from, blocks);
    float peak = 0;
    for (std::int64_t i = from; i < to; ++i) {
        peak = std::max(peak, peaks[static_cast<std::size_t>(i)]);
    }
    return peak;
}

AudioPeakEnvelope readAudioPeakEnvelope(const std::filesystem::path& path, std::stop_token cancellation,
                                        EnvelopeReading reading)
{
    const ReadInterruptScope interruptible(cancellation);
    Layout layout;
    layout.name = path.string();
    AudioDecoder decoder(layout.name);
    if (!decoder.hasAudio()) {
        throw MediaError("\"" + layout.name + "\" has no audio track");
    }
    layout.sampleRate = decoder.sampleRate();
    if (layout.sampleRate <= 0) {
        throw MediaError("\"" + layout.name + "\" has no sample rate");
    }
    const std::optional<double> seconds = decoder.durationSeconds();

    // The first frame fixes where the sound starts; the first stretch reads on from it.
    FramePtr first = decoder.next();
    if (!first) {
        AudioPeakEnvelope silent;
        silent.sampleRate = layout.sampleRate;
        return silent;
    }
    const std::optional<MediaTime> firstTime = decoder.timeOf(*first);
    const bool stamped = firstTime.has_value();
    layout.firstSeconds = firstTime ? firstTime->seconds() : 0.0;
    layout.offset = timeZeroIndex(layout.firstSeconds, layout.sampleRate);
    const std::int64_t expected =
        seconds ? layout.offset + static_cast<std::int64_t>(*seconds * layout.sampleRate) : 0;
    layout.block = reading.blockSamples > 0 ? reading.blockSamples
                   : seconds                ? std::max<std::int64_t>(1, (expected + kEnvelopeBlocks - 1) / kEnvelopeBlocks)
                                            : kUnmeasuredBlock;
    const std::vector<std::int64_t> starts = stretchStarts(stretchCount(reading, seconds, stamped), expected);
    const std::size_t count = starts.size() - 1;

    std::vector<StretchPeaks> stretches(count);
    for (std::size_t i = 0; i < count; ++i) {
        stretches[i].firstBlock = std::max<std::int64_t>(starts[i], 0) / layout.block;
    }
    // The other stretches are read by the worker pool while this thread reads the first. A
    // stretch no worker has taken yet is read here when its turn comes; when one fails, the
    // tasks still held are let go of as the failure leaves: those under way are told to stop
    // and waited for, those not started never start.
    std::vector<std::shared_ptr<BackgroundTask<bool>>> others;
    for (std::size_t i = 1; i < count; ++i) {
        others.push_back(BackgroundTask<bool>::start([&, i](std::stop_token abandoned) {
            const ReadInterruptScope own(
                [cancellation, abandoned] { return cancellation.stop_requested() || abandoned.stop_requested(); });
            AudioDecoder stretchDecoder(layout.name);
            const double from = layout.firstSeconds + static_cast<double>(starts[i] - layout.offset) / layout.sampleRate;
            stretchDecoder.seek(MediaTime::fromSeconds(std::max(0.0, from - kWarmUpSeconds)));
            readStretch(stretchDecoder, layout, starts[i], starts[i + 1], starts[i], stretches[i]);
            return true;
        }));
    }
    FloatSampleConverter converter(0, 0);
    std::vector<float> scratch;
    stretches[0].fold(layout.offset, firstChannelOf(*first, converter, scratch, layout.name), layout.block, layout.name);
    const std::int64_t next = layout.offset + first->nb_samples;
    first.reset();
    readStretch(decoder, layout, starts[0], starts[1], next, stretches[0]);
    for (const auto& other : others) {
        other->value();
    }
    return merged(layout.sampleRate, layout.block, stretches);
}

} // namespace tavren
