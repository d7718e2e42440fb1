#pragma once
// The loudness outline of a sound: the largest magnitude of its first channel in each block
// of a fixed number of samples, on its file's time line from zero. The microphone waveform
// reads a recording this way, decoded frame by frame in stretches side by side, so that
// however long the recording only the outline is ever in memory (about a million blocks).

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <vector>

namespace tavren {

struct AudioPeakEnvelope {
    int sampleRate = 0;
    std::int64_t blockSamples = 1;
    // Samples on the time line from zero, the lead-in of silence included.
    std::int64_t sampleCount = 0;
    // peaks[i]: the largest magnitude among samples [i × blockSamples, (i + 1) × blockSamples);
    // a sample that is not a number never counts.
    std::vector<float> peaks;

    // The outline of samples already lined up with time zero.
    static AudioPeakEnvelope of(const std::vector<float>& samples, int sampleRate, std::int64_t blockSamples);

    // The largest magnitude among samples [first, last), widened to the whole blocks they
    // touch: never below the exact peak, and taking in at most blockSamples − 1 samples more
    // at either end. 0 where there are no samples.
    float peakOver(std::int64_t first, std::int64_t last) const;
};

// Blocks an outline stays within when its file tells its length truly.
inline constexpr std::int64_t kEnvelopeBlocks = std::int64_t{1} << 20;

struct EnvelopeReading {
    // 0: the smallest block that keeps the outline within kEnvelopeBlocks.
    std::int64_t blockSamples = 0;
    // Stretches of the file decoded side by side, each on a thread and a decoder of its own;
    // 0: by the length (two minutes of sound at least per stretch) and the cores.
    int stretches = 0;
};

// Decodes the first audio track of the file into its outline, lined up with time zero as
// samplesFromTimeZero lines up the samples. Throws MediaError naming the file when it
// cannot be opened, has no audio track or no sample rate, cannot be decoded, or when
// `cancellation` stops the reading.
AudioPeakEnvelope readAudioPeakEnvelope(const std::filesystem::path& path, std::stop_token cancellation,
                                        EnvelopeReading reading = {});

} // namespace tavren
