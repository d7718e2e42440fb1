/*
 * Takes the root mean square of a block's first channel and places it on the decibel scale.
 */
#include "capture/AudioLevel.h"

#include <cmath>

namespace tavren {

float audioLevelOfRms(float rms)
{
    const float decibels = 20.0f * std::log10(rms);
    // An rms of 0 gives minus infinity, caught here. An rms of 0.1 is -20 dB, so the level is 60 /
    // 80 = 0.75.
    if (!std::isfinite(decibels) || decibels < -80.0f) {
        return 0.0f;
    }
    if (decibels >= 0.0f) {
        return 1.0f;
    }
    return (decibels + 80.0f) / 80.0f;
}

float audioLevel(const AudioSample& block)
{
    const std::int64_t frames = block.frameCount();
    if (frames <= 0) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (std::int64_t i = 0; i < frames; ++i) {
        const float value = block.samples[static_cast<std::size_t>(i * block.channelCount)];
        sum += value * value;
    }
    return audioLevelOfRms(std::sqrt(sum / static_cast<float>(frames)));
}

} // namespace tavren
