#pragma once
// Measures sound in tests: how strong one frequency is over a window of samples (a
// Goertzel filter), which frequency a sine has there, and where a tone or a burst of
// sound begins and ends.

#include <optional>
#include <vector>

namespace tavren::test {

struct MonoSound {
    int sampleRate = 48000;
    std::vector<float> samples;
};

// Amplitude of the sine at `hz` in [start, start + length) seconds: 0.5 for a sine of
// amplitude 0.5, near 0 for silence or other frequencies. 0 outside the samples.
double toneLevel(const MonoSound& sound, double hz, double start, double length);

// Frequency in Hz of the sine in [start, start + length) seconds, from the spacing of its
// rising zero crossings (interpolated between samples); 0 without two crossings.
double toneFrequency(const MonoSound& sound, double start, double length);

// Root mean square of the samples in [start, start + length) seconds.
double rmsLevel(const MonoSound& sound, double start, double length);

// The tone at `hz` as the spans, in seconds, where its level over consecutive 10 ms
// windows reaches `threshold`; spans apart by less than a window are joined.
struct Span {
    double start = 0;
    double end = 0;
};
std::vector<Span> toneSpans(const MonoSound& sound, double hz, double threshold);

// Starts of the bursts of sound (clicks): the first 1 ms windows whose RMS reaches
// `threshold` after at least `quiet` seconds below it.
std::vector<double> burstStarts(const MonoSound& sound, double threshold, double quiet);

} // namespace tavren::test
