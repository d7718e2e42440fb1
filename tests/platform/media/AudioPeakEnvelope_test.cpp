// The loudness outline of a recording, read in stretches side by side, against the samples
// the whole file decodes to. The stretches are read by the worker pool: the process makes
// no thread for them.

#include "platform/media/AudioPeakEnvelope.h"

#include "platform/WorkerPool.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

namespace tavren::test {
namespace {

TEST(AudioPeakEnvelope, StretchesReadSideBySideOutlineTheWholeDecodedSound)
{
    TempDir dir;
    // The microphone's file as the recorder writes it: AAC, mono, 48 kHz, in fragments of a second.
    TestMovie recorded;
    recorded.type = MediaFileType::appleM4A;
    recorded.audio = true;
    recorded.audioSettings.channels = 1;
    recorded.video.expectedFrameRate = 10;
    recorded.frames = 120;
    recorded.fragmentInterval = MediaTime{1, 1};
    writeTestMovie(dir / "recorded.m4a", recorded);
    // A level that swells and fades, at 96 kHz: long enough for blocks of two samples.
    ASSERT_TRUE(runFfmpeg("-f lavfi -i \"sine=frequency=300:sample_rate=96000:duration=12,volume='0.2+0.7*abs(sin(t))':eval=frame\" "
                          "-ac 1 -c:a aac '" + (dir / "swelling.m4a").string() + "'"));
    // Interleaved 16-bit stereo, which is converted rather than taken as it is.
    ASSERT_TRUE(runFfmpeg("-f lavfi -i \"sine=frequency=500:duration=12\" -ac 2 -c:a pcm_s16le '" +
                          (dir / "stereo.mov").string() + "'"));

    struct Case {
        const char* file;
        EnvelopeReading reading;
        std::int64_t block; // expected
    };
    const Case cases[] = {
        {"recorded.m4a", {1, 1}, 1},   {"recorded.m4a", {1, 3}, 1},   {"recorded.m4a", {100, 7}, 100},
        {"swelling.m4a", {1, 5}, 1},   {"swelling.m4a", {0, 4}, 2},   {"swelling.m4a", {0, 0}, 2},
        {"stereo.mov", {1, 1}, 1},     {"stereo.mov", {64, 6}, 64},
    };
    // The thread count is watched all along the readings, from a thread made before the
    // first count.
    (void)WorkerPool::shared();
    std::atomic<bool> watching = true;
    std::atomic<int> most = 0;
    std::thread watcher([&] {
        while (watching) {
            most = std::max(most.load(), processThreadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int before = processThreadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + std::to_string(c.reading.stretches) + " stretches");
        const AudioChannelSamples decoded = readFirstAudioChannel(dir / c.file);
        const AudioPeakEnvelope expected = AudioPeakEnvelope::of(samplesFromTimeZero(decoded), decoded.sampleRate, c.block);
        const AudioPeakEnvelope read = readAudioPeakEnvelope(dir / c.file, {}, c.reading);
        EXPECT_EQ(read.sampleRate, decoded.sampleRate);
        EXPECT_EQ(read.blockSamples, c.block);
        EXPECT_EQ(read.sampleCount, expected.sampleCount);
        if (c.reading.blockSamples == 0) {
            EXPECT_LE(read.peaks.size(), static_cast<std::size_t>(kEnvelopeBlocks));
        }
        // AAC fills some quiet bands with noise from a generator that starts afresh with each
        // stretch: alike to a thousandth of full scale, not to the bit. A stretch placed one
        // sample off differs by tens of times that on the recorded tone.
        ASSERT_EQ(read.peaks.size(), expected.peaks.size());
        std::size_t unlike = 0;
        for (std::size_t i = 0; i < read.peaks.size(); ++i) {
            unlike += std::fabs(read.peaks[i] - expected.peaks[i]) > 1e-3F ? 1 : 0;
        }
        EXPECT_EQ(unlike, 0U);
    }
    watching = false;
    watcher.join();
    EXPECT_LE(most, before);
}

TEST(AudioPeakEnvelope, PeaksWidenToWholeBlocksAndANaNNeverCounts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AudioPeakEnvelope envelope = AudioPeakEnvelope::of({0.1F, -0.2F, nan, 0.3F, 0.0F, -0.9F, 0.5F}, 10, 3);
    EXPECT_EQ(envelope.sampleCount, 7);
    EXPECT_EQ(envelope.peaks, (std::vector<float>{0.2F, 0.9F, 0.5F}));
    struct Case {
        std::int64_t first, last;
        float peak;
    };
    const Case cases[] = {
        {0, 1, 0.2F}, {2, 4, 0.9F}, {3, 6, 0.9F}, {6, 7, 0.5F}, {6, 100, 0.5F}, {7, 9, 0.5F}, {9, 12, 0.0F}, {-5, 1, 0.2F}, {4, 4, 0.0F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(envelope.peakOver(c.first, c.last), c.peak) << c.first << "..." << c.last;
    }
}

TEST(AudioPeakEnvelope, FilesWithoutReadableSoundAndStoppedReadingsFail)
{
    TempDir dir;
    writeTestMovie(dir / "silent.mov", recordingMovie(160, 90, 10, 10));
    std::ofstream(dir / "text.m4a") << "no sound";
    TestMovie sound;
    sound.type = MediaFileType::appleM4A;
    sound.audio = true;
    sound.video.expectedFrameRate = 10;
    sound.frames = 20;
    writeTestMovie(dir / "sound.m4a", sound);
    std::stop_source stopped;
    stopped.request_stop();
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::stop_token cancellation;
    };
    const Case cases[] = {
        {"missing", dir / "missing.m4a", {}},
        {"not media", dir / "text.m4a", {}},
        {"no audio track", dir / "silent.mov", {}},
        {"stopped", dir / "sound.m4a", stopped.get_token()},
    };
    for (const Case& c : cases) {
        try {
            readAudioPeakEnvelope(c.file, c.cancellation);
            ADD_FAILURE() << c.name << ": read";
        } catch (const MediaError& error) {
            EXPECT_NE(std::string(error.what()).find(c.file.filename().string()), std::string::npos) << c.name;
        }
    }
    EXPECT_GT(readAudioPeakEnvelope(dir / "sound.m4a", {}).sampleCount, 0);
}

} // namespace
} // namespace tavren::test
