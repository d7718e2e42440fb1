// The microphone recorder's rules on a scripted input and the fake writer: AAC settings,
// the meter, the synchronised start and what is dropped, the stop, and the error texts.
#include "capture/AudioLevel.h"
#include "capture/CameraError.h"
#include "capture/MicrophoneCaptureService.h"
#include "platform/audio/PulseConnection.h"
#include "CaptureFakes.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <fstream>

using namespace tavren;
using namespace tavren::test;

namespace {

// Stands in for an audio engine: it keeps the tap and handler the service installs, and the tests
// call them by hand. Blocks thus arrive on the test's own thread, with the times it chooses.
class ScriptedEngine final : public AudioInputEngine {
public:
    explicit ScriptedEngine(AudioInputFormat format) : format_(format) {}
    AudioInputFormat inputFormat() const override { return format_; }
    std::string deviceDescription() const override { return "Scripted (scripted)"; }
    void installTap(int frames, Tap tap) override
    {
        framesPerBuffer = frames;
        tap_ = std::move(tap);
    }
    void start() override
    {
        // Thrown before running is set, so an engine that failed to start also reports that it is
        // not running.
        if (startError) {
            std::rethrow_exception(startError);
        }
        running = true;
    }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    void setConfigurationChangeHandler(std::function<void()> handler) override { onChange = std::move(handler); }

    // A block of `frames` frames whose first channel holds `value` and the others 9.
    void deliver(HostTime time, float value = 0.5f, int frames = 4096)
    {
        // Samples are interleaved, so the block holds frames times channels values. The 9 in the
        // other channels is far above full scale and would show if the wrong channel were read.
        AudioSample block{std::vector<float>(static_cast<std::size_t>(frames) * format_.channelCount, 9.0f),
                          format_.channelCount, format_.sampleRate, time};
        for (int i = 0; i < frames; ++i) {
            // Steps by whole frames: with two channels, frame 3 starts at sample 6.
            block.samples[static_cast<std::size_t>(i * format_.channelCount)] = value;
        }
        // Runs the service's tap before returning; what the service posts to the event loop still
        // needs settle().
        tap_(block);
    }

    AudioInputFormat format_;
    Tap tap_;
    int framesPerBuffer = 0;
    bool running = false;
    std::exception_ptr startError;
    std::function<void()> onChange;
};

// Hands out scripted engines and keeps a pointer to the latest, so tests can reach the engine that
// the service owns.
class ScriptedBackend final : public AudioInputBackend {
public:
    AudioInputFormat format{48000, 2};
    // Not owning: it may be used only while the service still holds that engine.
    ScriptedEngine* engine = nullptr;
    std::exception_ptr startError;

    std::vector<AudioInputDevice> devices() override { return {{"mic-1", "Desk Microphone"}}; }
    std::unique_ptr<AudioInputEngine> makeEngine(const std::optional<std::string>& id) override
    {
        // No identifier means the default input and gets an engine. An unknown one gets null,
        // which the service has to report as a missing device instead of using the default.
        if (id && *id != "mic-1") {
            return nullptr;
        }
        auto made = std::make_unique<ScriptedEngine>(format);
        // Copied when the engine is made, so a test has to set the error before it calls start().
        made->startError = startError;
        engine = made.get();
        return made;
    }
};

class MicrophoneServiceTest : public ::testing::Test {
protected:
    MicrophoneServiceTest()
    {
        MicrophoneCaptureService::Dependencies dependencies;
        dependencies.backend = &backend;
        // The writer goes to the service, but its record is shared with the fixture, so a test can
        // see what was written or cancelled after the writer is gone.
        dependencies.makeWriter = [this](const std::filesystem::path& path) {
            record->path = path;
            return std::make_unique<FakeWriter>(record);
        };
        service = std::make_unique<MicrophoneCaptureService>(std::move(dependencies));
    }

    void start(const std::optional<std::string>& id = std::nullopt)
    {
        // Counts the notices instead of setting a flag, so that a second one would be noticed.
        service->startCapture(folder / "microphone.m4a", id, [this] { ++readyNotices; });
    }

    // Ready notices, meter levels and device failures reach the test through the Qt event queue,
    // so it has to be run before they are checked.
    static void settle() { QCoreApplication::processEvents(); }

    ScriptedBackend backend;
    // One record serves all writers made within a test; a later capture reports into the same
    // place as an earlier one.
    std::shared_ptr<WriterRecord> record = std::make_shared<WriterRecord>();
    std::unique_ptr<MicrophoneCaptureService> service;
    TempDir folder;
    int readyNotices = 0;
};

TEST(MicrophoneAacSettings, RateAndBitRateFollowTheInputRate)
{
    struct Case {
        double inputRate;
        bool refuseBitRate;
        CaptureAudioSettings expected;
    };
    // The rate is that of the input but at most 48000, and the bit rate is 128000 scaled by rate /
    // 48000. For 44100 that is 117600; for 16000 it is 42666.67, cut to 42666. A bit rate of 0
    // means none was set.
    const Case cases[] = {
        {44100, false, {44100, 1, 117600}},
        {48000, false, {48000, 1, 128000}},
        {96000, false, {48000, 1, 128000}},
        {16000, false, {16000, 1, 42666}},   // truncated, not rounded
        {44100, true, {44100, 1, 0}},        // the encoder's own bit rate
    };
    for (const Case& c : cases) {
        auto record = std::make_shared<WriterRecord>();
        // The fake turns down settings with a bit rate, so addAacInput has to try again without
        // one.
        record->refuseAudioBitRate = c.refuseBitRate;
        FakeWriter writer(record);
        EXPECT_EQ(MicrophoneCaptureService::addAacInput(writer, c.inputRate), c.expected) << c.inputRate;
        // What is returned must be what the writer accepted, not the settings of a first refused
        // try.
        EXPECT_EQ(record->audio, c.expected);
    }
}

TEST(MicrophoneMeter, MapsDecibelsOntoZeroToOne)
{
    struct Case {
        float value;   // constant magnitude of the first channel
        float level;
    };
    // The level is (dB + 80) / 80, held between 0 and 1. A magnitude of 0.1 is -20 dB and gives
    // 0.75; 0.01 is -40 dB and gives 0.5; 0.0001 is -80 dB, the floor. Below that it stays 0, and
    // 2.0, about +6 dB, stays 1. The sign does not matter.
    const Case cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}, {0.1f, 0.75f}, {0.01f, 0.5f},
                          {0.0001f, 0.0f}, {0.00001f, 0.0f}, {2.0f, 1.0f}};
    for (const Case& c : cases) {
        // Stereo: the second channel is loud and must not count.
        AudioSample block{{}, 2, 48000, 0};
        for (int i = 0; i < 1024; ++i) {
            block.samples.push_back(c.value);
            block.samples.push_back(1.0f);
        }
        EXPECT_NEAR(audioLevel(block), c.level, 1e-4) << c.value;
    }
    // A block without frames has nothing to measure and must read as silence, not as an invalid
    // number.
    EXPECT_EQ(audioLevel(AudioSample{{}, 1, 48000, 0}), 0.0f);
}

TEST(CaptureErrorTexts, AreTheOnesUsersSee)
{
    using M = MicrophoneError::Case;
    EXPECT_STREQ(MicrophoneError(M::alreadyCapturing).what(), "Microphone capture is already in progress");
    EXPECT_STREQ(MicrophoneError(M::assetWriterSetupFailed).what(), "Failed to setup audio file writer");
    EXPECT_STREQ(MicrophoneError(M::deviceNotFound).what(), "The selected microphone device was not found");
    using C = CameraError::Case;
    EXPECT_STREQ(CameraError(C::alreadyCapturing).what(), "Camera capture is already in progress");
    EXPECT_STREQ(CameraError(C::sessionCreationFailed).what(), "Failed to create capture session");
    EXPECT_STREQ(CameraError(C::inputCreationFailed).what(), "Failed to create camera input");
    EXPECT_STREQ(CameraError(C::outputCreationFailed).what(), "Failed to create camera output");
    EXPECT_STREQ(CameraError(C::noCamera).what(), "No camera available");
    EXPECT_STREQ(CameraError(C::assetWriterSetupFailed).what(), "Failed to setup video file writer");
}

TEST_F(MicrophoneServiceTest, WritesMonoBlocksFromTheReferenceOnAndDropsEarlierOnes)
{
    start();
    ASSERT_TRUE(service->isCapturing());
    EXPECT_EQ(backend.engine->framesPerBuffer, 4096);
    // Nothing is armed yet, so this block is not written. It still gives the ready notice and sets
    // the first host time.
    backend.engine->deliver(ms(1000));
    settle();
    EXPECT_EQ(readyNotices, 1);
    EXPECT_EQ(service->firstBufferHostTime(), ms(1000));

    const HostTime reference = ms(1100);
    service->beginSynchronizedRecording(reference);
    // The start of a block decides: this one reaches almost wholly past the reference but is
    // dropped, not trimmed, so no time before zero is written.
    backend.engine->deliver(reference - 1);        // begins one tick early: dropped whole
    backend.engine->deliver(reference);            // exactly at the reference: time zero
    // A block of 4096 frames at 48000 lasts about 85 ms, so this is roughly the next block in
    // line.
    backend.engine->deliver(reference + ms(85));
    settle();
    EXPECT_EQ(readyNotices, 1);
    // The session starts at zero, and block times are host times less the reference: 1185 - 1100 =
    // 85 ms.
    EXPECT_EQ(record->sessionStart, OutputTime(0));
    EXPECT_EQ(record->audioTimes, (std::vector<OutputTime>{OutputTime(0), std::chrono::milliseconds(85)}));
    // The input has two channels, so the service has reduced each block to one before writing.
    EXPECT_EQ(record->audioChannels, (std::vector<int>{1, 1}));

    EXPECT_EQ(service->stopCapture(), folder / "microphone.m4a");
    EXPECT_EQ(record->currentStatus(), WriterStatus::completed);
    EXPECT_FALSE(service->isCapturing());
    // The meter's return to zero also comes through the event queue.
    settle();
    EXPECT_EQ(service->audioLevel(), 0.0f);
}

TEST_F(MicrophoneServiceTest, ArmingBeforeTheFirstBlockReportsReadinessAndWritesInOnePass)
{
    start();
    // Armed before any block has arrived, so a single block has to do both jobs: report readiness
    // and be written at time zero.
    service->beginSynchronizedRecording(ms(500));
    backend.engine->deliver(ms(500), 1.0f);
    settle();
    EXPECT_EQ(readyNotices, 1);
    EXPECT_EQ(record->audioTimes, std::vector<OutputTime>{OutputTime(0)});
    EXPECT_EQ(service->audioLevel(), 1.0f);
}

TEST_F(MicrophoneServiceTest, NothingWrittenCancelsTheFileAndStopWithoutCaptureChangesNothing)
{
    EXPECT_EQ(service->stopCapture(), std::nullopt);
    start();
    backend.engine->deliver(ms(100));
    // The reference lies at 900 ms and the next block at 200 ms, so the capture ends with nothing
    // written. The writer is then cancelled and no path is returned, which spares callers an empty
    // file.
    service->beginSynchronizedRecording(ms(900));
    backend.engine->deliver(ms(200));              // before the reference
    EXPECT_EQ(service->stopCapture(), std::nullopt);
    EXPECT_EQ(record->currentStatus(), WriterStatus::cancelled);
}

TEST_F(MicrophoneServiceTest, StartFailuresLeaveNoCaptureAndNoFile)
{
    start();
    // The second start fails but must leave the running capture untouched, as the next line
    // checks.
    EXPECT_THROW(start(), MicrophoneError);
    EXPECT_TRUE(service->isCapturing());
    service->stopCapture();

    try {
        start("no-such-microphone");
        FAIL();
    } catch (const MicrophoneError& error) {
        EXPECT_EQ(error.which(), MicrophoneError::Case::deviceNotFound);
    }
    // An input with no rate and no channels cannot be recorded, so the start has to fail before
    // audio flows.
    backend.format = {0, 0};
    EXPECT_THROW(start(), MicrophoneError);
    // Back to a usable format, so that the next failure comes from the writer alone.
    backend.format = {48000, 1};

    // A writer that refuses every setting: no stale file at the path.
    std::ofstream(folder / "microphone.m4a") << "old";
    record->refuseAudio = true;
    try {
        start();
        FAIL();
    } catch (const MicrophoneError& error) {
        EXPECT_EQ(error.which(), MicrophoneError::Case::assetWriterSetupFailed);
    }
    // The old file is gone although no new one was made, so nobody can take it for the result of
    // this attempt.
    EXPECT_FALSE(std::filesystem::exists(folder / "microphone.m4a"));
    EXPECT_FALSE(service->isCapturing());

    record->refuseAudio = false;
    // Here the writer is accepted and the engine fails afterwards. The engine's own error reaches
    // the caller unchanged, and the writer set up before it has to be cancelled.
    backend.startError = std::make_exception_ptr(AudioError("busy"));
    EXPECT_THROW(start(), AudioError);
    EXPECT_EQ(record->currentStatus(), WriterStatus::cancelled);
    EXPECT_FALSE(service->isCapturing());
}

TEST_F(MicrophoneServiceTest, CaptureEndsMonitoringAndMonitoringWaitsForTheCapture)
{
    service->startMonitoring(std::nullopt);
    ASSERT_TRUE(service->isMonitoring());
    // Monitoring asks for blocks of 1024 frames against 4096 for a capture, so the meter is
    // updated more often.
    EXPECT_EQ(backend.engine->framesPerBuffer, 1024);
    backend.engine->deliver(0, 0.1f, 1024);
    settle();
    // A magnitude of 0.1 is -20 dB, a level of 0.75.
    EXPECT_NEAR(service->audioLevel(), 0.75f, 1e-4);

    start();
    EXPECT_FALSE(service->isMonitoring());
    // Checked without settle(): the level is reset within the start itself, so the meter does not
    // carry the monitoring value into the capture.
    EXPECT_EQ(service->audioLevel(), 0.0f);
    // Ignored without an error while a capture runs, so the capture keeps the input.
    service->startMonitoring(std::nullopt);
    EXPECT_FALSE(service->isMonitoring());
    service->stopCapture();
}

TEST_F(MicrophoneServiceTest, ALostInputIsReportedEachTimeButARunningOneIsNot)
{
    int failures = 0;
    service->setOnDeviceFailed([&] { ++failures; });
    start();
    // A configuration change alone is no failure; the service asks the engine whether it still
    // runs.
    backend.engine->onChange();          // still running
    settle();
    EXPECT_EQ(failures, 0);
    backend.engine->running = false;
    backend.engine->onChange();
    // The second change counts again: reports are neither merged nor limited to the first.
    backend.engine->onChange();
    settle();
    EXPECT_EQ(failures, 2);
    // A lost input does not end the capture. It stays open until stopCapture, which can still
    // finish what was written.
    EXPECT_TRUE(service->isCapturing());
    service->stopCapture();
}

} // namespace
