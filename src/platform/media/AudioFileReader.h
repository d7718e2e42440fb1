#pragma once
// Decodes the first audio track of a file completely into 32-bit float samples of its
// first channel, at the file's own sample rate, from the file's time zero (the microphone
// waveform reads recordings this way, the audio merger its click sounds).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavren {

struct AudioChannelSamples {
    int sampleRate = 0;
    std::vector<float> samples; // the first channel only; other channels are not mixed in
};

// Longest audio read in one piece: 2^30 samples, over six hours at 48 kHz.
inline constexpr std::int64_t kMaxAudioFileSamples = std::int64_t{1} << 30;

// Throws MediaError naming the file when it cannot be opened, has no audio track, cannot
// be decoded or holds more than kMaxAudioFileSamples samples.
AudioChannelSamples readFirstAudioChannel(const std::filesystem::path& path);

} // namespace tavren
