#pragma once
// The microphone waveform the timeline draws under the slices: peak levels of the kept
// audio, about twenty per second of it but no fewer than 500 and no more than 12000 (the
// whole-sample run length and the short run that ends each kept piece add a few), and one
// per sample below 500 samples; normalised to 0...1. Drawn from the recording's outline,
// so that a cut redraws it without decoding the recording again.

#include "models/TimeRange.h"
#include "platform/media/AudioPeakEnvelope.h"

#include <vector>

namespace tavren {

// Peaks of the sound outlined by `envelope` over `keptRanges` (recording-time seconds, in
// playing order; parts past the end of the sound count for nothing). Each value is the
// largest magnitude of one run of samples; runs never cross from one kept piece into the
// next, and a NaN sample never wins. A run's edges widen to the outline's blocks, so a
// value may take in up to a block (a few milliseconds) of sound beside its run, also from
// beyond the edge of a kept piece; with blocks of one sample the peaks are exact. Empty when
// less than one sample is kept; all zero for silence.
std::vector<float> waveformPeaks(const AudioPeakEnvelope& envelope, const std::vector<TimeRange>& keptRanges);

} // namespace tavren
