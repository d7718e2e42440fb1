// Whole microphone recordings from sources of the test sound server into microphone.m4a,
// read back with the media layer's probe and audio reader.
#include "capture/MicrophoneCaptureService.h"
#include "capture/MovieCaptureWriter.h"
#include "platform/HostClock.h"
#include "platform/audio/PulseAudioInput.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MovieProbe.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <future>
#include <thread>

using namespace tavren;
using namespace tavren::test;

namespace {

std::string pactl(const std::string& arguments)
{
    std::string output;
    if (FILE* pipe = popen(("pactl " + arguments + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

// A source module of the test server, unloaded when it goes (unless already unloaded).
class TestSource {
public:
    TestSource(const std::string& name, const std::string& module, const std::string& arguments)
        : name_(name), index_(pactl("load-module " + module + " source_name=" + name + " " + arguments))
    {
    }
    ~TestSource() { unload(); }
    void unload()
    {
        if (!index_.empty()) {
            pactl("unload-module " + index_);
            index_.clear();
        }
    }
    const std::string& name() const { return name_; }
    bool loaded() const { return !index_.empty(); }

private:
    std::string name_;
    std::string index_;
};

class MicrophoneRecordingTest : public ::testing::Test {
protected:
    MicrophoneRecordingTest()
        : service({&backend, makeAudioFileCaptureWriter})
    {
    }

    // Starts, waits for the ready notice, and then, as the recording's countdown does, lets
    // the stream run before the reference: a fresh sound server hands a new record stream
    // its first blocks in bursts, stamped as they arrive until the server's first timing
    // report places them.
    HostTime begin(const std::string& source)
    {
        bool ready = false;
        service.startCapture(folder / "microphone.m4a", source, [&] { ready = true; });
        EXPECT_TRUE(spinUntil([&] { return ready; }));
        runFor(3.0);
        const HostTime reference = hostTimeNow();
        service.beginSynchronizedRecording(reference);
        return reference;
    }

    std::optional<std::filesystem::path> stop()
    {
        auto stopped = std::async(std::launch::async, [&] { return service.stopCapture(); });
        EXPECT_TRUE(spinUntil([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return stopped.get();
    }

    static void runFor(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        spinUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    PulseAudioInput backend;
    MicrophoneCaptureService service;
    TempDir folder;
};

TEST_F(MicrophoneRecordingTest, SineSourcesBecomeMonoAacAtTheirRateFromTheReference)
{
    for (const int rate : {44100, 48000}) {
        TestSource source("tavren_test_sine_" + std::to_string(rate), "module-sine-source",
                          "rate=" + std::to_string(rate) + " frequency=440");
        ASSERT_TRUE(source.loaded());
        const auto devices = service.availableMicrophones();
        EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.uniqueID == source.name(); }));
        EXPECT_TRUE(std::none_of(devices.begin(), devices.end(),
                                 [](const auto& d) { return d.uniqueID.ends_with(".monitor"); }));

        begin(source.name());
        // A fresh sound server hands a new record stream its blocks in bursts up to about
        // 2 s apart; run long enough that blocks after the reference surely arrive.
        runFor(3.0);
        EXPECT_GT(service.audioLevel(), 0.5f);
        const std::optional<std::filesystem::path> file = stop();
        ASSERT_TRUE(file) << rate;

        const MovieInfo info = probeMovie(*file);
        ASSERT_EQ(info.audioTracks.size(), 1u);
        EXPECT_EQ(info.audioTracks[0].codec, "aac");
        EXPECT_EQ(info.audioTracks[0].channels, 1);
        EXPECT_EQ(info.audioTracks[0].sampleRate, rate);
        const double nominal = std::stod(runFfprobe("-select_streams a:0 -show_entries stream=bit_rate -of csv=p=0", *file));
        EXPECT_NEAR(nominal, rate * 128000.0 / 48000.0, rate * 128000.0 / 48000.0 * 0.15);

        // The tone starts within one block of time zero.
        const AudioChannelSamples samples = readFirstAudioChannel(*file);
        ASSERT_EQ(samples.sampleRate, rate);
        const auto loud = std::find_if(samples.samples.begin(), samples.samples.end(),
                                       [](float v) { return std::abs(v) > 0.2f; });
        ASSERT_NE(loud, samples.samples.end());
        EXPECT_LT(std::distance(samples.samples.begin(), loud), 4096 + 1024);
    }
}

TEST_F(MicrophoneRecordingTest, MeterReadsSilenceAsZero)
{
    TestSource silent("tavren_test_silence", "module-null-source", "rate=48000 channels=1");
    ASSERT_TRUE(silent.loaded());
    service.startMonitoring(silent.name());
    ASSERT_TRUE(service.isMonitoring());
    runFor(3.0);
    EXPECT_EQ(service.audioLevel(), 0.0f);
    service.stopMonitoring();
}

TEST_F(MicrophoneRecordingTest, UnloadingTheSourceReportsTheLossAndKeepsWhatWasWritten)
{
    TestSource source("tavren_test_unplugged", "module-sine-source", "rate=48000 frequency=440");
    ASSERT_TRUE(source.loaded());
    int failures = 0;
    service.setOnDeviceFailed([&] { ++failures; });
    begin(source.name());
    runFor(2.0);
    source.unload();
    EXPECT_TRUE(spinUntil([&] { return failures > 0; }, std::chrono::seconds(5)));
    EXPECT_TRUE(service.isCapturing());
    const std::optional<std::filesystem::path> file = stop();
    ASSERT_TRUE(file);
    const MovieInfo info = probeMovie(*file);
    ASSERT_EQ(info.audioTracks.size(), 1u);
    // What arrived before the loss is in the file (the sine source delivers in bursts, so
    // how much arrived varies).
    EXPECT_GT(info.duration.seconds(), 0.05);
}

TEST_F(MicrophoneRecordingTest, AnUnknownMicrophoneIsNotReplacedByTheDefault)
{
    EXPECT_THROW(service.startCapture(folder / "microphone.m4a", "tavren_no_such_source", {}), MicrophoneError);
    EXPECT_FALSE(service.isCapturing());
}

} // namespace
