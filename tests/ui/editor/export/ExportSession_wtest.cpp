// An export sheet's session without the sheet, on real exports of a fake recording: what
// each run of presses and export outcomes leaves (the face, whether the sheet is dismissed
// and may go, the file), a new destination chosen while the failed export's road still
// ends, and the usage signal of a cancel.

#include "ui/editor/export/ExportSession.h"

#include "export/ExportFrameFixtures.h"
#include "models/AnalyticsService.h"
#include "platform/Uuid.h"
#include "support/KeptSignals.h"
#include "support/ScopedEnvironment.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tavren;
using namespace tavren::test;
using namespace tavren::testing;
using namespace std::chrono_literals;

namespace {

// The recording's track, its solid picture and the project's video size all take these two
// numbers, so an export at the source size has nothing to rescale and stays quick.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Holds the recording's reads while `held`, so that an export stays on its progress face
// until released or cancelled.
struct HeldReads {
    // Atomic because the test's thread sets it while the export's reads poll it from another
    // thread. Were the reads on the test's own thread, a held one would block the test before it
    // could release or cancel.
    std::atomic<bool> held{false};

    void operator()(int, const media::ReadInterrupt& interrupt) const
    {
        // The interrupt may be an empty function, so it is tested before it is called.
        const auto stopped = [&] { return interrupt && interrupt(); };
        while (held && !stopped()) {
            std::this_thread::sleep_for(1ms);
        }
        // The loop ends on a release as well as on a stop, so the stop is asked for again here. A
        // stopped read throws instead of returning, which also holds for a read that was never
        // held.
        if (stopped()) {
            throw MediaError("the read was stopped");
        }
    }
};

ExportProject twoSeconds()
{
    ExportProject project;
    project.videoURL = "screen.mov";
    project.videoSize = QSizeF(kWidth, kHeight);
    project.aspectRatio = static_cast<double>(kWidth) / kHeight;
    // One slice from 0.0 to 2.0, which is about 60 output frames at the 30 fps of the settings
    // below.
    project.slices = {VideoSegment{Uuid::random(), 0.0, 2.0}};
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.backgroundSettings.backgroundType = BackgroundType::color;
    });
    return project;
}

ExportSettings mp4()
{
    // The format stays at its default, which the tests here take to be MP4; the one that needs a
    // GIF sets it on the result.
    ExportSettings settings;
    settings.mp4OutputSize = MP4OutputSize::source;
    settings.mp4FrameRate = ExportFrameRate::fps30;
    return settings;
}

struct ExportSessionTest : ::testing::Test {
    ExportSessionTest()
    {
        std::filesystem::create_directories(dir / "tmp");
        recording->trackSize = QSizeF(kWidth, kHeight);
        recording->picture = solidPicture({kWidth, kHeight}, QColor(40, 120, 200));
        // The hook holds its own copy of the shared pointer: the atomic makes the struct itself
        // impossible to copy into a function, and the flag stays alive for as long as the
        // recording can still be read.
        recording->beforeRead = [reads = reads](int read, const media::ReadInterrupt& interrupt) {
            (*reads)(read, interrupt);
        };
        QObject::connect(&session, &ExportSession::finished, [this] { ++finished; });
    }
    ~ExportSessionTest() override
    {
        // Released first, since a test that stopped at a failed assertion may leave the reads
        // held, and the wait below would then run its full minute. The body runs before the
        // members are destroyed, so roads end while the recording, the signals and the folder
        // still exist.
        reads->held = false;
        EXPECT_TRUE(ExportService::waitForEveryRoad(60s)) << "a road did not end";
    }

    ExportServiceOptions options()
    {
        ExportServiceOptions o;
        o.analytics = &analytics;
        o.recordings = fakeOpener({{"screen.mov", recording}});
        return o;
    }

    bool roadEnded()
    {
        return spinUntil([&] { return !session.isRunning(); }, 60s);
    }

    // The order of these members matters. The folder comes before the paths built from it and
    // before TMPDIR, and the signals and the recording come before the session, whose initialiser
    // calls options() and uses both.
    TempDir dir;
    ScopedEnvironment temporary{"TMPDIR", (dir / "tmp").c_str()};
    const std::filesystem::path destination = dir / "out.mp4";
    // Nothing creates the folder "missing", so an export to this path fails.
    const std::filesystem::path unreachable = dir / "missing" / "out.mp4";
    KeptSignals analytics;
    std::shared_ptr<HeldReads> reads = std::make_shared<HeldReads>();
    std::shared_ptr<FakeRecording> recording = std::make_shared<FakeRecording>();
    ExportSession session{options()};
    int finished = 0;
};

// The moves a run is made of. Presses return at once, while completes and fails block until their
// face shows, so a press listed straight after start arrives in mid-export.
enum class Step {
    hold,             // the recording's reads wait
    release,          // and go on
    start,            // a destination chosen on the form
    startUnreachable, // one in a folder that does not exist
    completes,        // waits for the completion face
    fails,            // waits for the failure face
    cancel,
    tryAgain,
    dismiss,
    escape,
    projectGone,
};

// One row: the steps, then what must hold once no road runs any more. The last field defaults to
// false because a single row expects the signal of a cancel.
struct Case {
    const char* name;
    std::vector<Step> steps;
    ExportSheetFace face;
    bool dismissed;
    bool fileWritten;
    bool cancelSignalled = false;
};

TEST_F(ExportSessionTest, EachRunOfPressesAndOutcomesLeavesTheSheetAsItShould)
{
    using S = Step;
    using F = ExportSheetFace;
    // Rows that need a press to land in mid-export hold the reads first, or two seconds of video
    // might be finished before it. Such a row must release them before it waits for completion,
    // else that wait runs out.
    const Case cases[] = {
        {"an export runs to its completion under the sheet", {S::start, S::completes}, F::completion, false, true},
        {"Done on the completion face", {S::start, S::completes, S::dismiss}, F::completion, true, true},
        {"Escape while exporting is ignored",
         {S::hold, S::start, S::escape, S::release, S::completes}, F::completion, false, true},
        {"Cancel while exporting stops it and dismisses",
         {S::hold, S::start, S::cancel}, F::form, true, false, true},
        {"Cancel on the form does nothing", {S::cancel}, F::form, false, false},
        {"Escape on the form", {S::escape}, F::form, true, false},
        {"Try Again after a failure is the form again",
         {S::startUnreachable, S::fails, S::tryAgain}, F::form, false, false},
        {"Escape on the failure face", {S::startUnreachable, S::fails, S::escape}, F::failure, true, false},
        {"a destination chosen after dismissal starts nothing", {S::dismiss, S::start}, F::form, true, false},
        {"the project goes while the form shows", {S::projectGone}, F::form, true, false},
        {"the project goes while exporting: the export runs on to its end",
         {S::hold, S::start, S::projectGone, S::release, S::completes}, F::completion, false, true},
        {"the project goes while exporting, which fails: Try Again dismisses",
         {S::startUnreachable, S::projectGone, S::fails, S::tryAgain}, F::failure, true, false},
        {"nothing starts once the project has gone", {S::projectGone, S::start}, F::form, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that a file written by one row cannot satisfy or spoil the
        // check of the next.
        TempDir folder;
        const std::filesystem::path file = folder / "out.mp4";
        KeptSignals usage;
        ExportServiceOptions options = this->options();
        // Signals are kept per row too. They are declared before the session that holds a pointer
        // to them, and so outlive it.
        options.analytics = &usage;
        ExportSession run(options);
        int finishedCount = 0;
        QObject::connect(&run, &ExportSession::finished, [&] { ++finishedCount; });
        // A failed ASSERT leaves just this lambda: the failure is noted with the phase's message,
        // and the row's remaining steps still run.
        const auto waitForFace = [&](ExportSheetFace face) {
            ASSERT_TRUE(spinUntil([&] { return run.face() == face; }, 120s)) << run.progress().phase().message();
        };
        for (const Step step : c.steps) {
            switch (step) {
            case S::hold: reads->held = true; break;
            case S::release: reads->held = false; break;
            case S::start: run.start(twoSeconds(), mp4(), file); break;
            case S::startUnreachable: run.start(twoSeconds(), mp4(), folder / "missing" / "out.mp4"); break;
            case S::completes: waitForFace(F::completion); break;
            case S::fails: waitForFace(F::failure); break;
            case S::cancel: run.cancel(); break;
            case S::tryAgain: run.tryAgain(); break;
            case S::dismiss: run.dismiss(); break;
            case S::escape: run.escape(); break;
            case S::projectGone: run.projectGone(); break;
            }
        }
        // The cancel row ends with the reads still held; the flag is shared by all rows, so it is
        // cleared before the next one starts.
        reads->held = false;
        ASSERT_TRUE(spinUntil([&] { return !run.isRunning(); }, 60s)) << "the road did not end";
        EXPECT_EQ(run.face(), c.face);
        EXPECT_EQ(run.isDismissed(), c.dismissed);
        // A dismissed sheet may go once no road runs, and hears so once.
        EXPECT_EQ(finishedCount, c.dismissed ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(file), c.fileWritten);
        const bool cancelSignalled = std::any_of(usage.sent.begin(), usage.sent.end(), [](const auto& sent) {
            return sent.first == AnalyticsEvent::exportCancelled;
        });
        EXPECT_EQ(cancelSignalled, c.cancelSignalled);
    }
}

// Try Again and a new destination the moment the failure shows, while the failed export's
// road still tears down: the new export waits for that road, then runs to its end.
TEST_F(ExportSessionTest, ADestinationChosenWhileTheOldRoadEndsStartsOnceItHasEnded)
{
    bool retried = false;
    bool oldRoadRunning = false;
    QObject::connect(&session, &ExportSession::changed, [&] {
        if (!retried && session.face() == ExportSheetFace::failure) {
            // Set before the calls below, which change the session and may bring this handler in
            // again while it is still running.
            retried = true;
            // Read before the new start, after which a running road could be the new export's.
            oldRoadRunning = session.isRunning();
            session.tryAgain();
            session.start(twoSeconds(), mp4(), destination);
        }
    });
    session.start(twoSeconds(), mp4(), unreachable);
    ASSERT_TRUE(spinUntil([&] { return retried; }, 120s));
    EXPECT_TRUE(oldRoadRunning) << "the retry came after the old road ended";
    ASSERT_TRUE(spinUntil([&] { return session.face() == ExportSheetFace::completion; }, 120s))
        << session.progress().phase().message();
    EXPECT_TRUE(std::filesystem::exists(destination));

    // A sheet dismissed before its road ends goes only once it has.
    session.dismiss();
    EXPECT_TRUE(roadEnded());
    // Counted since the fixture was built: the failed export's road ended without the signal,
    // because the sheet was not dismissed then.
    EXPECT_EQ(finished, 1);
}

TEST_F(ExportSessionTest, CancelSignalsTheRunningExportsFormat)
{
    reads->held = true;
    ExportSettings gif = mp4();
    gif.format = ExportFormat::gif;
    session.start(twoSeconds(), gif, dir / "out.gif");
    // Checked without waiting: start() has moved the session to its progress face by the time it
    // returns.
    ASSERT_EQ(session.face(), ExportSheetFace::progress);
    session.cancel();
    // The signal is sent within cancel() itself, so nothing is waited for. The assertion guards
    // back(), which is undefined on an empty list.
    ASSERT_FALSE(analytics.sent.empty());
    EXPECT_EQ(analytics.sent.back().first, AnalyticsEvent::exportCancelled);
    EXPECT_EQ(analytics.sent.back().second, makeSignalParameters({{"format", "GIF"}}));
    // The reads are still held here, so the road can end only because the cancel interrupts the
    // waiting read.
    EXPECT_TRUE(roadEnded());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.gif"));
}

} // namespace
