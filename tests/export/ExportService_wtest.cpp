#include "export/ExportService.h"

#include "export/ExportError.h"
#include "export/ExportFrameFixtures.h"
#include "export/ExportStaging.h"
#include "models/AnalyticsService.h"
#include "platform/FileIO.h"
#include "platform/MainThread.h"
#include "platform/Uuid.h"
#include "platform/media/MovieProbe.h"
#include "support/ScopedEnvironment.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

using namespace tavren;
using namespace tavren::test;
using namespace tavren::testing;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr std::int64_t kFrames = 60; // two seconds at 30 frames per second

struct Signal {
    std::string name;
    SignalParameters parameters;
};

class RecordingAnalytics final : public AnalyticsClient {
public:
    void configure(std::string) override {}
    void signal(std::string_view eventName, SignalParameters parameters) override
    {
        sent.push_back({std::string(eventName), std::move(parameters)});
    }
    bool has(std::string_view name) const
    {
        return std::any_of(sent.begin(), sent.end(), [&](const Signal& s) { return s.name == name; });
    }
    std::vector<Signal> sent;
};

// Reads of the screen recording can be slowed down, or one of them held until released.
// Reads that ask for interrupts do so as the media layer's reads do, before they start and
// between the steps of a held read, and end with a read error when asked to.
struct ScreenReads {
    std::atomic<int> delayMs{0};
    std::atomic<int> holdAtRead{0}; // 1-based; 0: none
    std::atomic<bool> asksForInterrupts{false};
    std::atomic<bool> released{false};
    std::atomic<int> count{0};

    void operator()(int read, const media::ReadInterrupt& interrupt)
    {
        count = read;
        const auto stopped = [&] { return asksForInterrupts && interrupt && interrupt(); };
        while (read == holdAtRead && !released && !stopped()) {
            std::this_thread::sleep_for(1ms);
        }
        if (stopped()) {
            throw MediaError("the read was stopped");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
    }
};

// Blocks until a stop of `cancellation` is requested.
void waitForStop(const std::stop_token& cancellation)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait(lock, cancellation, [] { return false; });
}

// Stays in the audio step until the export is cancelled, as a long mix would, then fails
// the way a cancelled mix does.
class StallingMergeStep final : public AudioMergeStep {
public:
    explicit StallingMergeStep(std::atomic<bool>& entered) : entered_(entered) {}
    std::filesystem::path mergeAudio(const std::filesystem::path&, const std::filesystem::path&,
                                     const std::optional<std::filesystem::path>&, const std::optional<ClickSound>&,
                                     const ExportTimelineCalculator&, const std::filesystem::path&,
                                     std::stop_token cancellation) override
    {
        entered_ = true;
        waitForStop(cancellation);
        throw ExportError::encodingFailed("Export did not complete");
    }

private:
    std::atomic<bool>& entered_;
};

// Writes the output, and the user cancels just as it returns: before the file moves.
class CancelledOnReturnMergeStep final : public AudioMergeStep {
public:
    explicit CancelledOnReturnMergeStep(ExportService& service) : service_(service) {}
    std::filesystem::path mergeAudio(const std::filesystem::path& video, const std::filesystem::path&,
                                     const std::optional<std::filesystem::path>&, const std::optional<ClickSound>&,
                                     const ExportTimelineCalculator&, const std::filesystem::path& output,
                                     std::stop_token cancellation) override
    {
        moveIntoPlace(video, output);
        postToMain([service = &service_] { service->cancelExport(); });
        waitForStop(cancellation);
        return output;
    }

private:
    ExportService& service_;
};

ExportProject project()
{
    ExportProject p;
    p.videoURL = "screen.mov"; // read through the fake recordings
    p.videoSize = QSizeF(kWidth, kHeight);
    p.aspectRatio = static_cast<double>(kWidth) / kHeight;
    p.slices = {VideoSegment{Uuid::random(), 0.0, 2.0}};
    p.changeEdits([](EditorStateSnapshot& edits) {
        edits.backgroundSettings.backgroundType = BackgroundType::color; // no wallpaper to load and blur
    });
    return p;
}

ExportSettings settings()
{
    ExportSettings s;
    s.mp4OutputSize = MP4OutputSize::source;
    s.mp4FrameRate = ExportFrameRate::fps30;
    return s;
}

std::string errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

class ExportServiceTest : public ::testing::Test {
protected:
    ExportServiceTest() : temporary_("TMPDIR", (dir / "tmp").c_str())
    {
        recording->trackSize = QSizeF(kWidth, kHeight);
        recording->picture = solidPicture({kWidth, kHeight}, QColor(40, 120, 200));
        recording->beforeRead = [reads = screen](int read, const media::ReadInterrupt& interrupt) {
            (*reads)(read, interrupt);
        };
        std::filesystem::create_directories(dir / "tmp");
        writeFile(destination, "old contents");
    }

    // A road that outlives its service still tears down its writers after its files are
    // gone; it must be over before the next test, or the process, goes on.
    ~ExportServiceTest() override
    {
        screen->released = true;
        EXPECT_TRUE(ExportService::waitForEveryRoad(60s)) << "a road did not end";
    }

    ExportService::Options options()
    {
        ExportService::Options o;
        o.analytics = &analytics;
        o.recordings = fakeOpener({{"screen.mov", recording}});
        return o;
    }

    void start(ExportService& service, ExportProject p = project())
    {
        result.reset();
        service.exportProject(std::move(p), settings(), destination, [this](const ExportResult& r) { result = r; });
    }

    // Waits for the completion and for the road to end.
    void finish(ExportService& service)
    {
        ASSERT_TRUE(spinUntil([&] { return result.has_value() && !service.isRunning(); }, 60s));
    }

    // Nothing of the export is left beside the destination or in the temporary folder.
    void expectNoLeftovers()
    {
        EXPECT_TRUE(ExportService::runningOutputs().empty());
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "tmp" || name == "out.mp4") << name;
        }
    }

    TempDir dir;
    ScopedEnvironment temporary_;
    const std::filesystem::path destination = dir / "out.mp4";
    RecordingAnalytics analytics;
    std::shared_ptr<ScreenReads> screen = std::make_shared<ScreenReads>();
    std::shared_ptr<FakeRecording> recording = std::make_shared<FakeRecording>();
    std::optional<ExportResult> result;
};

} // namespace

// A whole export: the phases in order, the staged output registered while it runs, the
// old destination replaced by the finished movie, both usage sent, nothing left over;
// a second export meanwhile is refused and the first goes on; a new one may follow at once.
TEST_F(ExportServiceTest, ExportsAndReplacesTheDestination)
{
    ExportService service(options());
    std::vector<ExportPhase::Case> phases;
    QObject::connect(&service.progress(), &ExportProgress::phaseChanged, [&] {
        const auto c = service.progress().phase().phaseCase();
        if (phases.empty() || phases.back() != c) {
            phases.push_back(c);
        }
    });
    screen->delayMs = 5;
    start(service);
    EXPECT_EQ(ExportService::runningOutputs().size(), 1u);
    EXPECT_EQ(ExportService::runningOutputs().begin()->filename(), "out.mp4");
    try {
        service.exportProject(project(), settings(), dir / "second.mp4", [](const ExportResult&) { FAIL(); });
        ADD_FAILURE() << "a second export started";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()), "Unknown error: Export already in progress");
    }
    finish(service);

    ASSERT_TRUE(result->succeeded()) << errorText(result->error);
    EXPECT_EQ(result->destination, destination);
    using C = ExportPhase::Case;
    EXPECT_EQ(phases, (std::vector<C>{C::preparing, C::encoding, C::finalizing, C::completed}));
    EXPECT_EQ(service.progress().phase(), ExportPhase::completed(destination));
    EXPECT_EQ(service.progress().processedFrames(), kFrames);
    const MovieInfo info = probeMovie(destination);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    EXPECT_EQ(info.videoTracks[0].frameCount, kFrames);
    EXPECT_EQ(info.videoTracks[0].width, kWidth);

    ASSERT_EQ(analytics.sent.size(), 2u);
    EXPECT_EQ(analytics.sent[0].name, AnalyticsEvent::exportStarted);
    EXPECT_EQ(analytics.sent[0].parameters,
              (SignalParameters{{"format", "MP4"}, {"resolution", "Source"}, {"frame_rate", "30"}}));
    EXPECT_EQ(analytics.sent[1].name, AnalyticsEvent::exportCompleted);
    EXPECT_EQ(analytics.sent[1].parameters, (SignalParameters{{"format", "MP4"}, {"file_size_mb", "0"}}));
    expectNoLeftovers();

    screen->delayMs = 0;
    start(service);
    finish(service);
    EXPECT_TRUE(result->succeeded()) << errorText(result->error);
}

enum class Stage { preparing, encoding, finalizing, movingIntoPlace };

std::string stageName(Stage stage)
{
    static const char* const names[] = {"preparing", "encoding", "finalizing", "movingIntoPlace"};
    return names[static_cast<int>(stage)];
}

class ExportServiceCancel : public ExportServiceTest, public ::testing::WithParamInterface<Stage> {};

// Whenever the user cancels, the export ends as cancelled: no file at the destination
// changes, no failure is reported, nothing is left over, and the next export may start.
TEST_P(ExportServiceCancel, CancelWinsAndLeavesTheDestinationAlone)
{
    std::atomic<bool> inAudioStep{false};
    ExportService* self = nullptr;
    ExportService::Options o = options();
    const Stage stage = GetParam();
    if (stage == Stage::finalizing) {
        o.audioMerger = [&] { return std::make_unique<StallingMergeStep>(inAudioStep); };
    } else if (stage == Stage::movingIntoPlace) {
        o.audioMerger = [&] { return std::make_unique<CancelledOnReturnMergeStep>(*self); };
    }
    ExportService service(o);
    self = &service;
    screen->delayMs = 10;
    if (stage == Stage::encoding) {
        QObject::connect(&service.progress(), &ExportProgress::processedFramesChanged, [&] {
            if (service.progress().processedFrames() == 2) {
                service.cancelExport();
            }
        });
    }
    start(service);
    if (stage == Stage::preparing) {
        service.cancelExport();
    } else if (stage == Stage::finalizing) {
        ASSERT_TRUE(spinUntil([&] { return inAudioStep.load(); }, 60s));
        service.cancelExport();
    }
    finish(service);

    ASSERT_FALSE(result->succeeded());
    EXPECT_EQ(errorText(result->error), "Export was cancelled");
    EXPECT_EQ(service.progress().phase(), ExportPhase::cancelled());
    EXPECT_TRUE(service.progress().isCancelled());
    EXPECT_EQ(readFile(destination, 100), "old contents");
    EXPECT_FALSE(analytics.has(AnalyticsEvent::exportFailed));
    EXPECT_FALSE(analytics.has(AnalyticsEvent::exportCompleted));
    if (stage == Stage::encoding) {
        EXPECT_LT(screen->count, kFrames) << "the frame loop went on after the cancel";
    }
    expectNoLeftovers();

    screen->delayMs = 0;
    start(service);
    if (stage == Stage::finalizing) {
        ASSERT_TRUE(spinUntil([&] { return inAudioStep.load(); }, 60s));
        service.cancelExport();
    }
    finish(service);
    EXPECT_TRUE(result.has_value());
}

INSTANTIATE_TEST_SUITE_P(, ExportServiceCancel,
                         ::testing::Values(Stage::preparing, Stage::encoding, Stage::finalizing,
                                           Stage::movingIntoPlace),
                         [](const auto& info) { return stageName(info.param); });

// A frame that never arrives fails the export after the time-out, once, with the usage
// signal; the export still counts as running until that frame's task has ended, so no
// second export can reach the compositor it uses.
TEST_F(ExportServiceTest, FailureIsReportedAtOnceButTheRoadEndsLater)
{
    ExportService::Options o = options();
    o.writerLimits.frameTimeout = 2s;
    ExportService service(o);
    screen->holdAtRead = 4;
    start(service);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 60s));
    EXPECT_EQ(errorText(result->error), "Encoding failed: Frame generation timeout");
    EXPECT_EQ(service.progress().phase(), ExportPhase::failed("Encoding failed: Frame generation timeout"));
    ASSERT_TRUE(analytics.has(AnalyticsEvent::exportFailed));
    EXPECT_EQ(analytics.sent.back().parameters,
              (SignalParameters{{"format", "MP4"}, {"error", "Tavren.ExportError:5"}}));
    EXPECT_EQ(readFile(destination, 100), "old contents");

    spinUntil([] { return false; }, 1s);
    EXPECT_TRUE(service.isRunning());
    EXPECT_THROW(start(service), ExportError);

    screen->released = true;
    ASSERT_TRUE(spinUntil([&] { return !service.isRunning(); }, 60s));
    expectNoLeftovers();
    screen->holdAtRead = 0;
    start(service);
    finish(service);
    EXPECT_TRUE(result->succeeded()) << errorText(result->error);
}

// A cancel ends the export at once even while a read of the recording is held up (a
// stalled file system): the caller hears "cancelled" and nothing changes at the
// destination; the road ends, and cleans up, once the read returns.
TEST_F(ExportServiceTest, CancelEndsTheExportWhileAReadIsHeldUp)
{
    ExportService service(options());
    screen->holdAtRead = 4;
    start(service);
    ASSERT_TRUE(spinUntil([&] { return screen->count == 4; }, 60s));
    service.cancelExport();
    ASSERT_TRUE(result.has_value()) << "the cancel waited for the held read";
    EXPECT_EQ(errorText(result->error), "Export was cancelled");
    EXPECT_EQ(service.progress().phase(), ExportPhase::cancelled());
    EXPECT_TRUE(service.isRunning());
    EXPECT_EQ(readFile(destination, 100), "old contents");

    result.reset();
    screen->released = true;
    ASSERT_TRUE(spinUntil([&] { return !service.isRunning(); }, 60s));
    EXPECT_FALSE(result.has_value()) << "the completion ran twice";
    EXPECT_EQ(service.progress().phase(), ExportPhase::cancelled());
    EXPECT_FALSE(analytics.has(AnalyticsEvent::exportFailed));
    expectNoLeftovers();
}

// Closing the editor during an export whose read the file system holds up returns at once:
// the service goes while the read is still held, and the road ends on its own once the read
// returns, leaving nothing behind.
TEST_F(ExportServiceTest, DestroyingTheServiceDoesNotWaitForAHeldRead)
{
    auto service = std::make_unique<ExportService>(options());
    screen->holdAtRead = 4;
    start(*service);
    ASSERT_TRUE(spinUntil([&] { return screen->count == 4; }, 60s));
    service.reset();
    EXPECT_EQ(screen->count, 4) << "the read was not held while the service went";
    EXPECT_TRUE(ExportService::runningOutputs().empty());

    screen->released = true;
    const auto onlyTheDestinationLeft = [&] {
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            ++entries;
        }
        return entries == 2 && std::filesystem::is_empty(dir / "tmp");
    };
    ASSERT_TRUE(spinUntil(onlyTheDestinationLeft, 60s));
    EXPECT_FALSE(result.has_value()) << "a gone service reported";
    EXPECT_EQ(readFile(destination, 100), "old contents");
}

// The export's token reaches the reads of its recordings: a held read that asks for
// interrupts ends with the cancel, so the road ends without the read ever being released.
// The token is the export's own: the same service then exports in full, its reads
// untouched by the cancelled export's stop.
TEST_F(ExportServiceTest, CancelStopsAHeldReadAndTheNextExportReadsInFull)
{
    ExportService service(options());
    screen->holdAtRead = 4;
    screen->asksForInterrupts = true;
    start(service);
    ASSERT_TRUE(spinUntil([&] { return screen->count == 4; }, 60s));
    service.cancelExport();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(errorText(result->error), "Export was cancelled");
    ASSERT_TRUE(spinUntil([&] { return !service.isRunning(); }, 60s)) << "the road waited for the held read";
    EXPECT_EQ(screen->count, 4) << "the frame loop read on after the cancel";
    expectNoLeftovers();

    screen->holdAtRead = 0;
    start(service);
    finish(service);
    ASSERT_TRUE(result->succeeded()) << errorText(result->error);
    EXPECT_EQ(probeMovie(destination).videoTracks.at(0).frameCount, kFrames);
    EXPECT_FALSE(analytics.has(AnalyticsEvent::exportFailed));
}

// Failures before any frame: the failed phase carries the message and the signal the code.
// Slices that keep less than a frame of the recording fail before anything is encoded,
// and say so.
TEST_F(ExportServiceTest, SlicesThatLeaveNoFrameSaySo)
{
    ExportService service(options());
    ExportProject p = project();
    p.slices = {VideoSegment{Uuid::random(), 0.5, 0.51}};
    start(service, p);
    finish(service);
    EXPECT_EQ(errorText(result->error), "Encoding failed: " + std::string(noFrameToExportMessage));
    EXPECT_EQ(readFile(destination, 100), "old contents");
    expectNoLeftovers();
}

TEST_F(ExportServiceTest, ProjectWithoutScreenVideoFails)
{
    ExportService service(options());
    ExportProject p = project();
    p.videoURL.reset();
    start(service, p);
    finish(service);
    EXPECT_EQ(errorText(result->error), "No video source available");
    EXPECT_EQ(service.progress().phase(), ExportPhase::failed("No video source available"));
    EXPECT_EQ(analytics.sent.back().name, AnalyticsEvent::exportFailed);
    EXPECT_EQ(analytics.sent.back().parameters,
              (SignalParameters{{"format", "MP4"}, {"error", "Tavren.ExportError:8"}}));
    EXPECT_EQ(readFile(destination, 100), "old contents");
    expectNoLeftovers();
}
