#pragma once
// The microphone waveform the timeline draws under the slices: peak levels of the kept
// audio, about twenty per second of it but no fewer than 500 and no more than 12000 (the
// whole-sample run length and the short run that ends each kept piece add a few), and one
// per sample below 500 samples; normalised to 0...1.

#include "models/TimeRange.h"

#include <vector>

namespace tavren {

// Peaks of the first channel `samples` at `sampleRate` over `keptRanges` (recording-time
// seconds, in playing order; parts past the end of the samples count for nothing). Each
// value is the largest magnitude of one run of samples; runs never cross from one kept
// piece into the next, and a NaN sample never wins. Empty when less than one sample is
// kept; all zero for silence.
std::vector<float> waveformPeaks(const std::vector<float>& samples, int sampleRate,
                                 const std::vector<TimeRange>& keptRanges);

} // namespace tavren
