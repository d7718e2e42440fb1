#pragma once
// The microphone meter: the loudness of one block as a level from 0 to 1, a straight line
// in decibels from -80 dB (0) to full scale (1).

#include "platform/screen/ScreenStream.h"

namespace tavren {

// From the block's first channel only; silence (and an empty block) is 0.
float audioLevel(const AudioSample& block);

// The level of an rms value (1.0 = full scale).
float audioLevelOfRms(float rms);

} // namespace tavren
