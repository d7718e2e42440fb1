// Whole recordings of the test display and sound server into screen.mov, read back with
// the media layer's probe, frame lookup and audio reader.
#include "capture/MovieCaptureWriter.h"
#include "capture/ScreenCaptureService.h"
#include "platform/PreferencesStore.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/FrameImageGenerator.h"
#include "platform/media/MovieProbe.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11ShareableContent.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "support/TonePlayer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <future>
#include <thread>

using namespace tavren;
using namespace tavren::test;
using Config = ScreenCaptureService::CaptureConfiguration;

namespace {

constexpr int frameRate = 30;
constexpr const char* ownApplication = "TavrenUnderTest";

std::uint32_t displayID()
{
    XConnection x;
    return listDisplays(x).at(0).displayID;
}

struct Recording {
    std::optional<std::filesystem::path> file;
    HostTime reference = 0;
    HostTime stop = 0;
    double seconds() const { return hostTimeToSeconds(stop - reference); }
};

class ScreenRecordingTest : public ::testing::Test {
protected:
    // Records like the recording session does with this one recorder: start, wait for the
    // ready notice, take the first frame's time as the reference, record, stop. `each` runs
    // on the main thread about every 20 ms with the seconds since the reference.
    Recording record(const Config& config, double seconds, const std::function<void(double)>& each = {})
    {
        Recording result;
        ScreenCaptureService::Dependencies dependencies;
        dependencies.backend = &backend;
        dependencies.makeWriter = makeMovieCaptureWriter;
        dependencies.preferences = &preferences;
        dependencies.ownApplication = ownApplication;
        dependencies.clock = [&result] { return result.stop = hostTimeNow(); };
        ScreenCaptureService service(std::move(dependencies));

        bool ready = false;
        auto started = std::async(std::launch::async, [&] { service.startCapture(config, folder / "screen.mov", [&] { ready = true; }); });
        EXPECT_TRUE(spinUntil([&] { return ready; }));
        started.get();
        result.reference = service.firstFrameTime();
        service.beginSynchronizedRecording(result.reference);
        const auto begin = std::chrono::steady_clock::now();
        spinUntil([&] {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (each) {
                each(elapsed);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            return elapsed >= seconds;
        });
        auto stopped = std::async(std::launch::async, [&] { return service.stopCapture(); });
        EXPECT_TRUE(spinUntil([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        result.file = stopped.get();
        return result;
    }

    static void expectRecordedMovie(const Recording& recording, int width, int height, bool withAudio)
    {
        ASSERT_TRUE(recording.file);
        const MovieInfo info = probeMovie(*recording.file);
        ASSERT_EQ(info.videoTracks.size(), 1u);
        EXPECT_EQ(info.videoTracks[0].codec, "h264");
        // The writer pads odd sides by one pixel.
        EXPECT_EQ(info.videoTracks[0].width, (width + 1) / 2 * 2);
        EXPECT_EQ(info.videoTracks[0].height, (height + 1) / 2 * 2);
        // The video track runs from the reference to the stop request. (The audio track may
        // end up to one AAC frame later: its last chunk is not cut at the session's end.)
        const double videoSeconds = std::stod(
            runFfprobe("-select_streams v:0 -show_entries stream=duration -of csv=p=0", *recording.file));
        EXPECT_NEAR(videoSeconds, recording.seconds(), 1.0 / frameRate);
        EXPECT_EQ(info.audioTracks.size(), withAudio ? 1u : 0u);
        if (withAudio && !info.audioTracks.empty()) {
            EXPECT_EQ(info.audioTracks[0].codec, "aac");
            EXPECT_EQ(info.audioTracks[0].sampleRate, 48000);
            EXPECT_EQ(info.audioTracks[0].channels, 2);
        }
    }

    X11ScreenCapture backend;
    InMemoryPreferencesStore preferences;
    TempDir folder;
};

bool isGreen(QRgb pixel)
{
    return qGreen(pixel) > 150 && qRed(pixel) < 100 && qBlue(pixel) < 100;
}
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

// Mean column of the green pixels on one row, or -1.
double greenColumn(const QImage& image, int row)
{
    double sum = 0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (isGreen(image.pixel(x, row))) {
            sum += x;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

} // namespace

TEST_F(ScreenRecordingTest, DisplayWithSystemAudioAndAMovingWindow)
{
    TonePlayer tone(1000);
    TestWindow window({.x = 100, .y = 500, .width = 80, .height = 80, .rgb = 0x00ff00});
    const Config config{.displayID = displayID(), .width = 1920, .height = 1080, .frameRate = frameRate};
    const Recording recording = record(config, 3.0, [&](double t) { window.moveTo(100 + static_cast<int>(t * 500), 500); });
    expectRecordedMovie(recording, 1920, 1080, true);
    ASSERT_TRUE(recording.file);

    FrameImageGenerator frames(*recording.file, std::nullopt, true);
    const double early = greenColumn(frames.imageAt(MediaTime::fromSeconds(0.3)), 540);
    const double late = greenColumn(frames.imageAt(MediaTime::fromSeconds(2.5)), 540);
    EXPECT_GT(early, 0);
    EXPECT_GT(late, early + 500);

    // The tone reaches the file. A loaded sound server can lose stretches of the monitor
    // (the recorder keeps them as silence, in place), so the pitch is measured over the
    // 10 ms blocks that carry the tone.
    const AudioChannelSamples audio = readFirstAudioChannel(*recording.file);
    ASSERT_EQ(audio.sampleRate, 48000);
    constexpr std::size_t block = 480;
    int loudBlocks = 0;
    int crossings = 0;
    for (std::size_t start = 0; start + block <= audio.samples.size(); start += block) {
        double energy = 0;
        int blockCrossings = 0;
        for (std::size_t i = start; i < start + block; ++i) {
            energy += audio.samples[i] * audio.samples[i];
            blockCrossings += i > start && (audio.samples[i - 1] < 0) != (audio.samples[i] < 0);
        }
        // A sine of amplitude 0.5 has an RMS of 0.35.
        if (std::sqrt(energy / block) > 0.3) {
            ++loudBlocks;
            crossings += blockCrossings;
        }
    }
    ASSERT_GE(loudBlocks, 20) << "less than 0.2 s of the tone was recorded";
    // A 1 kHz sine crosses zero 2000 times a second (one crossing per block is lost at its edge).
    EXPECT_NEAR(crossings / (loudBlocks * 0.01), 2000, 150);
}

TEST_F(ScreenRecordingTest, AreasOfEvenAndOddSizesWithoutAudio)
{
    preferences.set("systemAudioMode", std::string("none"));
    TestWindow window({.x = 320, .y = 220, .width = 100, .height = 100, .rgb = 0xff0000});
    for (const auto& [width, height] : {std::pair{400, 300}, std::pair{401, 301}}) {
        SCOPED_TRACE(width);
        // Top-left (300, 200) on a display 1080 points high, given from its lower-left corner.
        const Config config{.displayID = displayID(), .cropRect = SourceRect{300, 1080.0 - 200 - height, double(width), double(height)},
                            .width = width, .height = height, .frameRate = frameRate};
        const Recording recording = record(config, 3.0);
        expectRecordedMovie(recording, width, height, false);
        ASSERT_TRUE(recording.file);
        const QImage frame = FrameImageGenerator(*recording.file, std::nullopt, true).imageAt(MediaTime::fromSeconds(1));
        EXPECT_TRUE(isRed(frame.pixel(70, 70)));
        EXPECT_FALSE(isRed(frame.pixel(200, 200)));
    }
}

TEST_F(ScreenRecordingTest, OurOwnWindowsStayOutOfDisplayRecordings)
{
    preferences.set("systemAudioMode", std::string("none"));
    TestWindow below({.x = 600, .y = 300, .width = 300, .height = 300, .rgb = 0xff0000});
    TestWindow panel({.x = 650, .y = 350, .width = 120, .height = 120, .rgb = 0x00ff00, .application = ownApplication});
    const Config config{.displayID = displayID(), .width = 1920, .height = 1080, .frameRate = frameRate};
    const Recording recording = record(config, 1.5);
    ASSERT_TRUE(recording.file);
    const QImage frame = FrameImageGenerator(*recording.file, std::nullopt, true).imageAt(MediaTime::fromSeconds(0.5));
    EXPECT_TRUE(isRed(frame.pixel(710, 410)));
    EXPECT_TRUE(isRed(frame.pixel(850, 550)));
}
