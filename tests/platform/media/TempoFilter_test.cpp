// Pitch-preserving speed changes: length scales by the rate, the pitch stays.
#include "platform/media/TempoFilter.h"
#include "platform/media/MediaError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavren::media {
namespace {

// The product is checked because filters run one after another multiply their rates. With each
// stage held to 0.5 to 2.0, a rate of 8.0 takes at least three stages, and 0.1 at least four,
// since 0.5 cubed is still 0.125.
TEST(TempoFilter, StagesStayWithinTheFiltersGoodRangeAndMultiplyToTheRate)
{
    for (const double rate : {0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 8.0, 100.0}) {
        double product = 1;
        for (const double stage : tempoStages(rate)) {
            EXPECT_GE(stage, 0.5) << rate;
            EXPECT_LE(stage, 2.0) << rate;
            product *= stage;
        }
        EXPECT_NEAR(product, rate, rate * 1e-12);
    }
}

// Zero crossings per second of the first channel, halved: the frequency of a sine.
double frequencyOf(const std::vector<float>& interleaved, int channels, int sampleRate)
{
    int crossings = 0;
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 1; i < frames; ++i) {
        // Zero counts as positive, so a sample of exactly 0 on the way up or down gives one
        // crossing, not two.
        if ((interleaved[(i - 1) * channels] < 0) != (interleaved[i * channels] < 0)) {
            ++crossings;
        }
    }
    // A sine crosses zero twice a period: 880 crossings in one second make 440 Hz.
    return crossings / 2.0 / (static_cast<double>(frames) / sampleRate);
}

TEST(TempoFilter, ChangesLengthByTheRateAndKeepsThePitch)
{
    constexpr int kRate = 48000;
    constexpr int kChannels = 2;
    std::vector<float> tone;
    for (int i = 0; i < 4 * kRate; ++i) {
        const float value = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
        tone.push_back(value);
        tone.push_back(value);
    }
    for (const double rate : {0.25, 0.5, 1.0, 1.5, 2.0, 4.0}) {
        TempoFilter filter(kRate, kChannels, rate);
        std::vector<float> out;
        for (std::size_t at = 0; at < tone.size(); at += 2048) {
            // A block is 2048 floats, or 1024 stereo frames, so no frame is split; the tone's
            // 384000 floats leave a last block of 1024.
            filter.process(std::span(tone).subspan(at, std::min<std::size_t>(2048, tone.size() - at)), out);
        }
        // One more call without input, so that whatever the filter still adds to the output counts
        // in the length measured next.
        filter.process({}, out);
        const double seconds = static_cast<double>(out.size()) / kChannels / kRate;
        EXPECT_NEAR(seconds, 4.0 / rate, 0.02 * 4.0 / rate) << "rate " << rate;
        EXPECT_NEAR(frequencyOf(out, kChannels, kRate), 440.0, 440.0 * 0.02) << "rate " << rate;
    }
}

TEST(TempoFilter, RefusesAStoppedOrReversedSpeed)
{
    EXPECT_THROW(TempoFilter(48000, 2, 0.0), MediaError);
    EXPECT_THROW(TempoFilter(48000, 2, -1.0), MediaError);
}

} // namespace
} // namespace tavren::media
