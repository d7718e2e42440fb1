// Peak levels of the kept microphone audio.

#include "editor/MicrophoneWaveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavren {
namespace {

constexpr int rate = 48000;

// The waveform of `samples` outlined in blocks of `block` samples.
std::vector<float> waveformPeaks(const std::vector<float>& samples, int sampleRate, const std::vector<TimeRange>& kept,
                                 std::int64_t block = 1)
{
    return tavren::waveformPeaks(AudioPeakEnvelope::of(samples, sampleRate, block), kept);
}

// `seconds` of samples whose magnitude rises by one step per sample, so that each run's
// peak is its last sample.
std::vector<float> ramp(double seconds, int sampleRate = rate)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (i % 2 == 0 ? 1.0F : -1.0F) * static_cast<float>(i + 1);
    }
    return samples;
}

TEST(MicrophoneWaveform, CountsFollowTheKeptLength)
{
    struct Case {
        const char* name;
        double recording;
        std::vector<TimeRange> kept;
        std::size_t values;
        int sampleRate = rate;
    };
    const Case cases[] = {
        {"60 s: twenty per second", 60, {{0, 60}}, 1200},
        {"10 s: at least 500", 10, {{0, 10}}, 500},
        {"10 s and 5 s: a short run ends each piece", 20, {{0, 10}, {12, 17}}, 334 + 167},
        {"0.005 s: one value per sample", 0.005, {{0, 0.005}}, 240},
        {"an hour: at most 12000", 3600, {{0, 3600}}, 12000, 1000},
        {"a piece past the end counts up to the end", 10, {{5, 30}}, 500},
        {"a piece after the end counts for nothing", 10, {{0, 10}, {11, 12}}, 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(waveformPeaks(ramp(c.recording, c.sampleRate), c.sampleRate, c.kept).size(), c.values) << c.name;
    }
}

TEST(MicrophoneWaveform, RunsStayInsideTheirPiece)
{
    // 10 s and 5 s: 1440 samples per run; the first piece ends with a run of 480 samples,
    // the second starts afresh at 12 s and ends with a run of 960.
    const std::vector<float> samples = ramp(20);
    const std::vector<float> peaks = waveformPeaks(samples, rate, {{0, 10}, {12, 17}});
    ASSERT_EQ(peaks.size(), 501U);
    const float loudest = 17 * rate;
    EXPECT_FLOAT_EQ(peaks[0], 1440 / loudest);
    EXPECT_FLOAT_EQ(peaks[332], 333 * 1440 / loudest);
    EXPECT_FLOAT_EQ(peaks[333], 10 * rate / loudest); // the short run ends with the piece
    EXPECT_FLOAT_EQ(peaks[334], (12 * rate + 1440) / loudest);
    EXPECT_FLOAT_EQ(peaks[500], 1.0F);
}

TEST(MicrophoneWaveform, WiderBlocksTakeInLessThanABlockBesideEachRun)
{
    // The ramp's peak over a run is its last sample, so each value shows where its run,
    // widened to whole blocks, ends. Blocks that divide the runs change nothing.
    const std::vector<float> samples = ramp(20);
    struct Case {
        std::int64_t block;
        float loudest, first, pieceEnd, secondStart;
    };
    const Case cases[] = {
        {1, 816000, 1440, 480000, 577440},
        {480, 816000, 1440, 480000, 577440},
        {7, 816004, 1442, 480004, 577444},
        {1000, 816000, 2000, 480000, 578000},
    };
    for (const Case& c : cases) {
        const std::vector<float> peaks = waveformPeaks(samples, rate, {{0, 10}, {12, 17}}, c.block);
        ASSERT_EQ(peaks.size(), 501U) << c.block;
        EXPECT_FLOAT_EQ(peaks[0], c.first / c.loudest) << c.block;
        EXPECT_FLOAT_EQ(peaks[333], c.pieceEnd / c.loudest) << c.block;
        EXPECT_FLOAT_EQ(peaks[334], c.secondStart / c.loudest) << c.block;
        EXPECT_FLOAT_EQ(peaks[500], 1.0F) << c.block;
    }
}

TEST(MicrophoneWaveform, EverySampleOfAShortRecordingIsAValue)
{
    std::vector<float> samples(240, 0.0F);
    samples[10] = -0.5F;
    samples[20] = 0.25F;
    const std::vector<float> peaks = waveformPeaks(samples, rate, {{0, 0.005}});
    ASSERT_EQ(peaks.size(), 240U);
    EXPECT_EQ(peaks[10], 1.0F);
    EXPECT_EQ(peaks[20], 0.5F);
    EXPECT_EQ(peaks[0], 0.0F);
}

TEST(MicrophoneWaveform, SilenceStaysZeroAndANaNNeverWins)
{
    const std::vector<float> silent(rate, 0.0F);
    const std::vector<float> quiet = waveformPeaks(silent, rate, {{0, 1}});
    ASSERT_EQ(quiet.size(), 500U);
    for (float value : quiet) {
        ASSERT_EQ(value, 0.0F);
    }

    std::vector<float> samples(rate, 0.5F);
    samples[0] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> peaks = waveformPeaks(samples, rate, {{0, 1}});
    ASSERT_EQ(peaks.size(), 500U);
    EXPECT_EQ(peaks[0], 1.0F);
}

TEST(MicrophoneWaveform, NothingKeptGivesNoValues)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        std::vector<TimeRange> kept;
    };
    const Case cases[] = {
        {"no ranges", ramp(1), {}},
        {"less than one sample", ramp(1), {{0.5, 0.50001}}},
        {"empty ranges", ramp(1), {{0.5, 0.5}}},
        {"no samples", {}, {{0, 1}}},
        {"a range that is not a number", ramp(1), {{std::nan(""), 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(waveformPeaks(c.samples, rate, c.kept).empty()) << c.name;
    }
}

} // namespace
} // namespace tavren
