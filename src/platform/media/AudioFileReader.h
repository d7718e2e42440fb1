#pragma once
// Decodes the first audio track of a file completely into 32-bit float samples of its
// first channel, at the file's own sample rate (the microphone waveform reads recordings
// this way, the audio merger its click sounds).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavren {

struct AudioChannelSamples {
    int sampleRate = 0;
    std::vector<float> samples; // the first channel only; other channels are not mixed in
    // File time of the first sample. A recording's sound starts with its first buffer after
    // the common start, a little after the file; a compressed sound's encoder delay shows
    // as a few milliseconds here too.
    double startSeconds = 0;
};

// Longest audio read in one piece: 2^30 samples, over six hours at 48 kHz.
inline constexpr std::int64_t kMaxAudioFileSamples = std::int64_t{1} << 30;

// Throws MediaError naming the file when it cannot be opened, has no audio track, cannot
// be decoded or holds more than kMaxAudioFileSamples samples.
AudioChannelSamples readFirstAudioChannel(const std::filesystem::path& path);

// The samples on the file's time line from zero: led in by silence (a minute at most) when
// the sound starts late, cut when it starts before zero.
std::vector<float> samplesFromTimeZero(const AudioChannelSamples& audio);
// Where a sound whose first sample lies at `startSeconds` of its file starts on the time
// line from zero, in samples (the lead-in is a minute at most either way).
std::int64_t timeZeroIndex(double startSeconds, int sampleRate);

} // namespace tavren
