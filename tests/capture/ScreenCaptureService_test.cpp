// The screen recorder's state machine against a fake stream, writer and clock.
#include "capture/RecordingQuality.h"
#include "capture/ScreenCaptureService.h"
#include "platform/DebugLog.h"
#include "CaptureFakes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tavren;
using namespace tavren::test;
using Config = ScreenCaptureService::CaptureConfiguration;
using std::chrono::milliseconds;

namespace {

// Runs ScreenCaptureService through whole captures: startCapture(), scripted frames and audio,
// beginSynchronizedRecording() with a reference time, then stopCapture(). The fixture supplies the
// backend, writer, preferences and clock, so a test sets a condition, lets the service act and
// reads back what reached the writer. Written times are host times minus the reference. Callbacks
// for the main thread show up only after processMainEvents(), and backend.drain() goes between a
// synchronised start and a look at the writer. A capture has to be stopped before the same service
// accepts another start.
constexpr std::uint32_t displayID = 41;
constexpr std::uint32_t otherWindow = 7;
constexpr std::uint32_t ownWindow = 8;

// Makes three passes, so that an event posted while another is being handled is delivered too. It
// doesn't wait for other threads: work they post later is missed, so a test has to join them
// first.
void processMainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// Returns which CaptureError the action threw. Another exception type passes through, and an
// action that returns normally ends in the throw below, which lies outside the try block; either
// way the test fails instead of comparing a made-up case.
CaptureError::Case caseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CaptureError& error) {
        return error.which();
    }
    throw std::runtime_error("no CaptureError");
}

class ScreenCaptureServiceTest : public ::testing::Test {
protected:
    ScreenCaptureServiceTest()
    {
        backend.content.displays = {{displayID, "screen", {0, 0, 1920, 1080}, 60}};
        // Window 9 differs by its final false, which makes it unusable as a source, and window 10
        // has no owner name. The listing test and the bad-source test rely on both.
        backend.content.windows = {{otherWindow, "Editor", "Other", 11, {10, 10, 300, 200}, true},
                                   {ownWindow, "Panel", "Tavren", 12, {0, 0, 50, 50}, true},
                                   {9, "Hidden", "Other", 11, {0, 0, 50, 50}, false},
                                   {10, "Bare", std::nullopt, std::nullopt, {0, 0, 50, 50}, true}};
        service = makeService("Tavren");
        // Errors are turned into text on arrival, so tests can compare messages without
        // rethrowing.
        service->setOnInterrupted([this](std::exception_ptr error) { interruptions.push_back(describeError(error)); });
    }

    // Builds a service on the fixture's shared backend, preferences and clock. `own` is the
    // application name whose windows are left out; nullopt stands for a service that doesn't know
    // its own name.
    std::unique_ptr<ScreenCaptureService> makeService(std::optional<std::string> own)
    {
        ScreenCaptureService::Dependencies dependencies;
        dependencies.backend = &backend;
        dependencies.makeWriter = [this](const std::filesystem::path& path) -> std::unique_ptr<CaptureWriter> {
            // Thrown before a record is made, so `writer` keeps its earlier value; a test that
            // needs null here has to reset it first.
            if (writerError) {
                std::rethrow_exception(writerError);
            }
            // Each capture gets a new record, held by both the fixture and the FakeWriter, so it
            // can still be read when the service has let go of its writer. The refuse flags are
            // copied here, so they have to be set before start(); changing them later doesn't
            // touch the current capture.
            writer = std::make_shared<WriterRecord>();
            writer->path = path;
            writer->refuseVideo = refuseVideo;
            writer->refuseAudio = refuseAudio;
            writer->refuseStart = refuseStart;
            return std::make_unique<FakeWriter>(writer);
        };
        dependencies.preferences = &preferences;
        dependencies.ownApplication = std::move(own);
        // Reads `now` at the time of the call, so a test sets the stop time by assigning `now`
        // just before stopCapture().
        dependencies.clock = [this] { return now; };
        return std::make_unique<ScreenCaptureService>(std::move(dependencies));
    }

    void start(const Config& config = Config{.displayID = displayID, .width = 1920, .height = 1080, .frameRate = 60})
    {
        service->startCapture(config, "/tmp/tavren-capture-test/screen.mov", [this] { ++readyNotices; });
    }

    FakeBackend backend;
    InMemoryPreferencesStore preferences;
    std::shared_ptr<WriterRecord> writer;
    std::exception_ptr writerError;
    bool refuseVideo = false;
    bool refuseAudio = false;
    bool refuseStart = false;
    HostTime now = 0;
    int readyNotices = 0;
    std::vector<std::string> interruptions;
    // Declared last so that it is destroyed first: its callbacks capture the fixture and it points
    // at the backend and preferences above, which must outlive it.
    std::unique_ptr<ScreenCaptureService> service;
};

} // namespace

TEST(RecordingQuality, StoredTextAndBitRates)
{
    EXPECT_EQ(allCases<RecordingQuality>(),
              (std::vector{RecordingQuality::standard, RecordingQuality::high, RecordingQuality::maximum}));
    struct Case {
        std::optional<std::string> stored;
        std::int64_t width;
        std::int64_t height;
        std::int64_t bitRate;
    };
    // The rate is width times height times 4, 8 or 12: 1920 x 1080 = 2073600 gives 8294400,
    // 16588800 and 24883200. Missing text and the lowercase "high" fall back to standard, so
    // matching is case-sensitive. The 100000 x 100000 row needs 120000000000, which a 32-bit
    // product could not hold.
    const Case cases[] = {
        {std::nullopt, 1920, 1080, 8294400}, {"Standard", 1920, 1080, 8294400}, {"High", 1920, 1080, 16588800},
        {"Maximum", 1920, 1080, 24883200},   {"high", 1920, 1080, 8294400},     {"Maximum", 2560, 1440, 44236800},
        {"Maximum", 100000, 100000, 120000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)"));
        EXPECT_EQ(averageVideoBitRate(recordingQualityFromStored(c.stored), c.width, c.height), c.bitRate);
    }
}

TEST_F(ScreenCaptureServiceTest, SourceDecidesFilterAndStreamConfiguration)
{
    struct Case {
        const char* name;
        Config config;
        ContentFilter filter;
        bool scalesToFit;
        std::optional<SourceRect> sourceRect;
    };
    // A display capture leaves out our own application, while a window capture names just the
    // window, drops the display and scales to fit. The crop's y is counted from the bottom of the
    // display and the stream's from the top: 1080 - 50 - 300 = 730.
    const Case cases[] = {
        {"display", {.displayID = displayID, .width = 1920, .height = 1080, .frameRate = 30, .showsCursor = true},
         {.displayID = displayID, .excludedApplications = {"Tavren"}}, false, std::nullopt},
        {"window wins over display", {.displayID = displayID, .windowID = otherWindow, .width = 300, .height = 200},
         {.windowID = otherWindow}, true, std::nullopt},
        {"area turned to top-left", {.displayID = displayID, .cropRect = SourceRect{100, 50, 400, 300}, .width = 400,
                                     .height = 300},
         {.displayID = displayID, .excludedApplications = {"Tavren"}}, false, SourceRect{100, 730, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.config);
        EXPECT_EQ(backend.lastFilter, c.filter);
        const ScreenStreamConfiguration& stream = *backend.lastConfiguration;
        EXPECT_EQ(stream.width, c.config.width);
        EXPECT_EQ(stream.height, c.config.height);
        EXPECT_EQ(stream.frameRate, c.config.frameRate);
        EXPECT_EQ(stream.showsCursor, c.config.showsCursor);
        EXPECT_EQ(stream.queueDepth, 5);
        EXPECT_EQ(stream.scalesToFit, c.scalesToFit);
        EXPECT_EQ(stream.sourceRect, c.sourceRect);
        EXPECT_EQ(stream.sampleRate, 48000);
        EXPECT_EQ(stream.channelCount, 2);
        EXPECT_TRUE(service->isCapturing());
        // No synchronised start was made, so there is no file to return; the stop is still needed
        // to let the next case start.
        EXPECT_EQ(service->stopCapture(), std::nullopt);
    }
}

TEST_F(ScreenCaptureServiceTest, BadSourcesFailBeforeAnythingStarts)
{
    struct Case {
        Config config;
        CaptureError::Case expected;
    };
    // In order: a crop area without a display, an unknown window, a listed window that is hidden,
    // and an unknown display.
    const Case cases[] = {
        {{.cropRect = SourceRect{0, 0, 10, 10}, .width = 10, .height = 10}, CaptureError::Case::invalidConfiguration},
        {{.windowID = 99, .width = 10, .height = 10}, CaptureError::Case::windowNotFound},
        {{.windowID = 9, .width = 10, .height = 10}, CaptureError::Case::windowNotFound},
        {{.displayID = 5, .width = 10, .height = 10}, CaptureError::Case::displayNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(caseOf([&] { start(c.config); }), c.expected);
        EXPECT_FALSE(service->isCapturing());
        // Holds through the whole loop because the source is checked before a writer is asked for.
        EXPECT_EQ(writer, nullptr);
    }
    EXPECT_EQ(CaptureError(CaptureError::Case::windowNotFound).what(), std::string("The specified window was not found"));
}

TEST_F(ScreenCaptureServiceTest, SystemAudioModeAndQualityShapeTheWriter)
{
    struct Case {
        std::optional<std::string> audioMode;
        std::optional<std::string> quality;
        bool audio;
        std::int64_t bitRate;
    };
    // Just the exact text "none" turns system audio off; "None" and a missing value leave it on.
    // Quality is read the same strict way, so "high" gives the standard rate.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, 8294400}, {"all", "High", true, 16588800},
        {"None", "Maximum", true, 24883200},         {"none", "high", false, 8294400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audioMode.value_or("(missing)"));
        // Without this a nullopt case would see the value stored by the case before it.
        preferences.removeAll();
        if (c.audioMode) {
            preferences.set("systemAudioMode", *c.audioMode);
        }
        if (c.quality) {
            preferences.set("recordingQuality", *c.quality);
        }
        start();
        EXPECT_EQ(backend.lastConfiguration->capturesAudio, c.audio);
        // Without audio the stream gets no audio callback at all, in step with the writer having
        // no audio input.
        EXPECT_EQ(static_cast<bool>(backend.lastOutputs->onAudio), c.audio);
        EXPECT_EQ(writer->audio.has_value(), c.audio);
        if (c.audio) {
            EXPECT_EQ(*writer->audio, (CaptureAudioSettings{48000, 2, 320000}));
        }
        EXPECT_EQ(*writer->video, (CaptureVideoSettings{1920, 1080, c.bitRate, 60, 60, 1.0}));
        EXPECT_EQ(writer->fragmentInterval, OutputTime(std::chrono::milliseconds(500)));
        EXPECT_EQ(writer->path, "/tmp/tavren-capture-test/screen.mov");
        service->stopCapture();
    }
}

TEST_F(ScreenCaptureServiceTest, WritingFollowsTheSynchronisedStart)
{
    DebugLogCapture log;
    start();
    backend.frame(1, ms(100));
    backend.frame(2, ms(200));
    backend.audio(ms(150));
    EXPECT_TRUE(service->isReady());
    // The first frame's time stays at 100 although a second frame came at 200.
    EXPECT_EQ(service->firstFrameTime(), ms(100));
    processMainEvents();
    EXPECT_EQ(readyNotices, 1);
    // Frames and audio that arrive before the synchronised start don't reach the writer; the
    // latest frame is kept back for the start.
    EXPECT_TRUE(writer->writtenFrames().empty());
    EXPECT_FALSE(writer->sessionStart);

    // The reference 250 becomes output time zero. Frame 2, the latest one held, is written there,
    // so the file has a picture from its very start.
    service->beginSynchronizedRecording(ms(250));
    backend.drain();
    EXPECT_EQ(writer->sessionStart, OutputTime(0));
    backend.frame(3, ms(240));       // before the reference
    backend.frame(4, ms(250));       // at zero again
    backend.frame(5, ms(300));
    backend.frame(6, ms(300));       // repeats the last time
    backend.frame(7, ms(320));
    backend.audio(ms(249));          // before the reference
    backend.audio(ms(260));
    processMainEvents();
    // The ready callback ran for the first frame and isn't repeated by later frames or by the
    // synchronised start.
    EXPECT_EQ(readyNotices, 1);

    now = ms(1000);
    EXPECT_EQ(service->stopCapture(), std::filesystem::path("/tmp/tavren-capture-test/screen.mov"));
    // Frame 4 falls on 250 - 250 = 0, already taken by frame 2, and frame 6 repeats 50, so both
    // are dropped: written times must rise strictly. The stop at 1000 repeats the last picture,
    // frame 7, at 750 so that it lasts until the end of the session.
    EXPECT_EQ(writer->writtenFrames(), (std::vector<WrittenFrame>{{2, milliseconds(0)},
                                                                  {5, milliseconds(50)},
                                                                  {7, milliseconds(70)},
                                                                  {7, milliseconds(750)}}));
    // Of the three audio buffers, those at 150 and 249 lie before the reference; 260 - 250 leaves
    // 10.
    EXPECT_EQ(writer->audioTimes, (std::vector<OutputTime>{milliseconds(10)}));
    EXPECT_EQ(writer->sessionEnd, OutputTime(milliseconds(750)));
    EXPECT_TRUE(writer->videoFinished);
    EXPECT_TRUE(writer->audioFinished);
    EXPECT_EQ(writer->currentStatus(), WriterStatus::completed);
    EXPECT_FALSE(service->isCapturing());
    // The count is 3 although four frames were written: the repeated closing frame isn't counted.
    EXPECT_TRUE(log.contains("[ScreenCaptureService] Finalized, URL: /tmp/tavren-capture-test/screen.mov, frames: 3"));
}

TEST_F(ScreenCaptureServiceTest, FirstFrameAfterAnEmptyStartIsWrittenAtZero)
{
    start();
    service->beginSynchronizedRecording(ms(100));
    // No frame was held at the synchronised start, so this one goes to zero instead of 400 - 100 =
    // 300. Later frames keep their true offset: 450 - 100 = 350.
    backend.frame(1, ms(400));
    backend.frame(2, ms(450));
    now = ms(300);   // the stop lies before the last frame: the session ends at that frame
    EXPECT_TRUE(service->stopCapture());
    // The stop gives 300 - 100 = 200, which is before 350, so no closing frame is added.
    EXPECT_EQ(writer->writtenFrames(),
              (std::vector<WrittenFrame>{{1, milliseconds(0)}, {2, milliseconds(350)}}));
    EXPECT_EQ(writer->sessionEnd, OutputTime(milliseconds(350)));
}

TEST_F(ScreenCaptureServiceTest, TrailingFrameIsSkippedWhenTheInputStaysBusy)
{
    start();
    backend.frame(1, ms(10));
    service->beginSynchronizedRecording(ms(20));
    // The held frame has to be written before the input turns busy on the next line, or the test
    // could lose that frame as well.
    backend.drain();
    writer->videoReady = false;
    now = ms(500);
    EXPECT_TRUE(service->stopCapture());
    EXPECT_EQ(writer->writtenFrames(), (std::vector<WrittenFrame>{{1, milliseconds(0)}}));
    // The end still follows the stop time, 500 - 20 = 480, even though no picture could be written
    // there.
    EXPECT_EQ(writer->sessionEnd, OutputTime(milliseconds(480)));
}

TEST_F(ScreenCaptureServiceTest, StopsThatYieldNoFile)
{
    DebugLogCapture log;
    // Without a synchronised start.
    start();
    backend.frame(1, ms(10));
    EXPECT_EQ(service->stopCapture(), std::nullopt);
    EXPECT_EQ(writer->currentStatus(), WriterStatus::cancelled);
    // A second stop is harmless: it gives no file and logs the warning checked below.
    EXPECT_EQ(service->stopCapture(), std::nullopt);
    EXPECT_TRUE(log.contains("[ScreenCaptureService] WARNING: Not capturing, returning nil"));

    // With a start but no frame at all.
    start();
    service->beginSynchronizedRecording(ms(10));
    EXPECT_EQ(service->stopCapture(), std::nullopt);
    EXPECT_EQ(writer->currentStatus(), WriterStatus::cancelled);

    // Finishing fails.
    start();
    backend.frame(1, ms(10));
    service->beginSynchronizedRecording(ms(10));
    // Gets the frame written first, so that the stop goes on to finish the file instead of
    // cancelling it for want of frames.
    backend.drain();
    writer->failFinish = true;
    writer->error = std::make_exception_ptr(std::runtime_error("disk full"));
    EXPECT_EQ(service->stopCapture(), std::nullopt);
    EXPECT_TRUE(log.contains("[ScreenCaptureService] AssetWriter failed: disk full"));
}

TEST_F(ScreenCaptureServiceTest, InterruptionsAreReportedOncePerCapture)
{
    // The second pass also shows that a new start allows a new report. Without an error from the
    // writer, the service reports its own "Failed to write video file".
    for (const bool withError : {true, false}) {
        start();
        service->beginSynchronizedRecording(ms(0));
        backend.frame(1, ms(10));
        writer->failAppends = true;
        writer->failureError = withError ? std::make_exception_ptr(std::runtime_error("encoder gone")) : nullptr;
        // This failed append is the one reported. The next frame and the stream error belong to
        // the same capture and add nothing, which is why "stream gone" is not in the expected
        // list.
        backend.frame(2, ms(20));
        backend.frame(3, ms(30));
        backend.streamFails(std::make_exception_ptr(std::runtime_error("stream gone")));
        processMainEvents();
        EXPECT_EQ(service->stopCapture(), std::nullopt);
    }
    EXPECT_EQ(interruptions, (std::vector<std::string>{"encoder gone", "Failed to write video file"}));

    // A stream error after finalisation began is not reported.
    interruptions.clear();
    start();
    service->stopCapture();
    backend.streamFails(std::make_exception_ptr(std::runtime_error("late")));
    processMainEvents();
    EXPECT_TRUE(interruptions.empty());
}

TEST_F(ScreenCaptureServiceTest, FailedStartsCleanUpAndAllowTheNextStart)
{
    DebugLogCapture log;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
        // True just where writing had already begun when the start failed, so there is a writer to
        // cancel. In the first two cases no writer was ever made.
        bool writerCancelled;
    };
    const auto platformError = std::make_exception_ptr(std::runtime_error("platform said no"));
    const Case cases[] = {
        {"listing fails", [&] { backend.contentError = platformError; }, "platform said no", false},
        {"writer creation fails", [&] { writerError = platformError; }, "platform said no", false},
        {"video input refused", [&] { refuseVideo = true; }, "Failed to write video file", false},
        {"writing cannot start", [&] { refuseStart = true; }, "Failed to write video file", false},
        {"stream cannot start", [&] { backend.streamStartError = platformError; }, "platform said no", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the record of the previous case's successful capture, so its status can't be
        // mistaken for this one's.
        writer.reset();
        c.arrange();
        try {
            start();
            ADD_FAILURE() << "start succeeded";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_FALSE(service->isCapturing());
        if (c.writerCancelled) {
            EXPECT_EQ(writer->currentStatus(), WriterStatus::cancelled);
        }
        // Clears every condition a case may have set, then starts the same service again: a failed
        // start must not leave it marked as capturing.
        backend.contentError = nullptr;
        backend.streamStartError = nullptr;
        writerError = nullptr;
        refuseVideo = refuseStart = false;
        start();
        EXPECT_TRUE(service->isCapturing());
        service->stopCapture();
    }
    EXPECT_TRUE(log.contains("[ScreenCaptureService] Failed to start writing: nil"));

    // An audio input the writer refuses only leaves the audio out.
    refuseAudio = true;
    start();
    service->beginSynchronizedRecording(ms(0));
    backend.audio(ms(5));
    // The start went through and the synchronised start was made, so a missing audio input is the
    // one reason for the empty list.
    EXPECT_TRUE(writer->audioTimes.empty());
    service->stopCapture();
}

TEST_F(ScreenCaptureServiceTest, SecondStartIsRefusedFromTheMomentTheFirstBegins)
{
    std::promise<void> listing;
    std::promise<void> release;
    auto released = release.get_future().share();
    bool firstListing = true;
    backend.whileListing = [&] {
        // Blocks just the first listing. A later one passes straight through, since a second
        // set_value() on the promise would throw.
        if (std::exchange(firstListing, false)) {
            listing.set_value();
            released.wait();
        }
    };
    auto first = std::async(std::launch::async, [this] { start(); });
    // Makes sure the first start is inside its listing, before isCapturing() could have become
    // true, when the second start is tried.
    listing.get_future().wait();
    EXPECT_EQ(caseOf([&] { start(); }), CaptureError::Case::alreadyCapturing);
    release.set_value();
    // Must follow release.set_value(), or both threads would wait forever; it also rethrows an
    // error from the first start.
    first.get();
    EXPECT_TRUE(service->isCapturing());

    // The running capture is untouched by another refused start.
    service->beginSynchronizedRecording(ms(0));
    backend.frame(1, ms(5));
    EXPECT_EQ(caseOf([&] { start(); }), CaptureError::Case::alreadyCapturing);
    backend.frame(2, ms(10));
    now = ms(10);
    EXPECT_TRUE(service->stopCapture());
    // Exactly two: the stop falls at 10, the time of frame 2, so no closing frame is added.
    EXPECT_EQ(writer->writtenFrames().size(), 2u);
}

TEST_F(ScreenCaptureServiceTest, ListingsLeaveOutOurOwnAndHiddenWindows)
{
    const auto ids = [](const std::vector<ShareableWindow>& windows) {
        std::vector<std::uint32_t> result;
        for (const auto& w : windows) {
            result.push_back(w.windowID);
        }
        return result;
    };
    EXPECT_EQ(ids(service->availableWindows()), (std::vector<std::uint32_t>{otherWindow, 10}));
    // With no own name, window 8 is listed, while window 10, which has no owner name either, is
    // left out. The hidden window 9 is missing from both lists.
    EXPECT_EQ(ids(makeService(std::nullopt)->availableWindows()), (std::vector<std::uint32_t>{otherWindow, ownWindow}));
    EXPECT_EQ(service->availableDisplays().size(), 1u);
    backend.contentError = std::make_exception_ptr(std::runtime_error("no display"));
    // A listing error reaches the caller as it was thrown, not wrapped in a CaptureError.
    EXPECT_THROW(service->availableDisplays(), std::runtime_error);
}

TEST_F(ScreenCaptureServiceTest, CapturingChangesAreAnnouncedOnTheMainThread)
{
    std::vector<bool> announced;
    QObject::connect(service.get(), &ScreenCaptureService::isCapturingChanged,
                     [&](bool capturing) { announced.push_back(capturing); });
    // Both calls have ended before the main thread handles events, so the two changes must arrive
    // separately and in order, not as one final state.
    std::async(std::launch::async, [this] { start(); }).get();
    std::async(std::launch::async, [this] { service->stopCapture(); }).get();
    processMainEvents();
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}
