/*
 * Checks the state an export reports as it runs: phase, frame counters, progress fraction, time
 * estimate and error values. The progress object reads a clock that the tests move by hand, so
 * elapsed time is chosen and no test waits. Starting, setting a phase and counting frames all act
 * on the same state: a frame phase hands its total to the counters, and later counts are written
 * back into that phase. Change signals are recorded by name, so that their order and their absence
 * can both be compared.
 */
#include "export/ExportError.h"
#include "export/ExportProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavren;

namespace {

using Case = ExportPhase::Case;

// A clock the test moves by hand.
struct ManualClock {
    double now = 1000;
    ExportProgress::Clock clock()
    {
        // Captures this object, not the reading, so later changes to now are seen; the clock must
        // stay in place for as long as the progress object may read it.
        return [this] { return Date{now}; };
    }
};

// The names of the change signals a progress object sends, in order.
class Announcements {
public:
    explicit Announcements(ExportProgress& progress)
    {
        const std::pair<const char*, void (ExportProgress::*)()> changes[] = {
            {"phase", &ExportProgress::phaseChanged},
            {"isCancelled", &ExportProgress::isCancelledChanged},
            {"startTime", &ExportProgress::startTimeChanged},
            {"processedFrames", &ExportProgress::processedFramesChanged},
            {"totalFrames", &ExportProgress::totalFramesChanged},
        };
        for (const auto& [name, signal] : changes) {
            // The slot holds a pointer to this recorder, so the recorder must not be copied or
            // moved while the progress object still sends signals.
            QObject::connect(&progress, signal, [this, name = std::string(name)] { names.push_back(name); });
        }
    }
    // Empties the list as it returns it, so each comparison sees only the signals sent since the
    // one before.
    std::vector<std::string> take() { return std::exchange(names, {}); }

    std::vector<std::string> names;
};

TEST(ExportPhase, ProgressFractionOfEveryPhase)
{
    // Counted phases spread their share over 0.05 to 0.95: 50 of 100 gives 0.5 * 0.9 + 0.05 = 0.5.
    // A total of zero or less cannot be divided by and gives a fixed 0.6. Failed and cancelled
    // fall back to 0.
    const struct {
        ExportPhase phase;
        double fraction;
    } cases[] = {
        {ExportPhase::idle(), 0},
        {ExportPhase::preparing(), 0.02},
        {ExportPhase::encoding(0, 0), 0.6},
        {ExportPhase::encoding(5, -1), 0.6},
        {ExportPhase::encoding(0, 100), 0.05},
        {ExportPhase::encoding(50, 100), 0.5},
        {ExportPhase::encoding(100, 100), 0.95},
        {ExportPhase::generatingGIF(0, 0), 0.6},
        {ExportPhase::generatingGIF(50, 100), 0.5},
        {ExportPhase::generatingGIF(100, 100), 0.95},
        {ExportPhase::finalizing(), 0.98},
        {ExportPhase::completed("/tmp/out.mp4"), 1.0},
        {ExportPhase::failed("disk full"), 0},
        {ExportPhase::cancelled(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.phase.progressFraction(), c.fraction) << static_cast<int>(c.phase.phaseCase());
    }
    // Multiplied before dividing, in double precision.
    EXPECT_EQ(ExportPhase::encoding(1, 3).progressFraction(), 1.0 * 0.9 / 3.0 + 0.05);
}

TEST(ExportPhase, EqualOnlyWithTheSameCaseAndPayload)
{
    EXPECT_EQ(ExportPhase::encoding(3, 10), ExportPhase::encoding(3, 10));
    EXPECT_NE(ExportPhase::encoding(3, 10), ExportPhase::encoding(3, 11));
    // Equal counters are not enough: the case has to match as well.
    EXPECT_NE(ExportPhase::encoding(3, 10), ExportPhase::generatingGIF(3, 10));
    EXPECT_NE(ExportPhase::completed("/a.mp4"), ExportPhase::completed("/b.mp4"));
    EXPECT_NE(ExportPhase::failed("x"), ExportPhase::failed("y"));
    EXPECT_EQ(ExportPhase::idle(), ExportPhase());
}

TEST(ExportProgress, StartsIdleAndStartResetsEverything)
{
    ManualClock clock;
    ExportProgress progress(clock.clock());
    EXPECT_EQ(progress.phase(), ExportPhase::idle());
    EXPECT_FALSE(progress.isCancelled());
    EXPECT_FALSE(progress.startTime());

    // Puts values other than the defaults in place first, so that the checks after start() show a
    // real reset.
    progress.setIsCancelled(true);
    progress.updateFrames(7, 9);
    progress.start();
    EXPECT_EQ(progress.phase(), ExportPhase::preparing());
    EXPECT_FALSE(progress.isCancelled());
    EXPECT_EQ(progress.startTime(), Date{1000});
    EXPECT_EQ(progress.processedFrames(), 0);
    EXPECT_EQ(progress.totalFrames(), 0);

    // This also sets the total to 40, which gives reset() something to clear.
    progress.setPhase(ExportPhase::encoding(0, 40));
    progress.reset();
    EXPECT_EQ(progress.phase(), ExportPhase::idle());
    EXPECT_FALSE(progress.startTime());
    EXPECT_EQ(progress.totalFrames(), 0);
}

TEST(ExportProgress, FramePhasesCarryTheCountersAndOthersLeavePhaseAlone)
{
    ManualClock clock;
    ExportProgress progress(clock.clock());
    progress.start();
    progress.updateFrames(4, 10); // still preparing: only the counters move
    EXPECT_EQ(progress.phase(), ExportPhase::preparing());
    EXPECT_EQ(progress.processedFrames(), 4);

    // Entering a frame phase takes over its total, here 120 in place of 10.
    progress.setPhase(ExportPhase::generatingGIF(0, 120));
    EXPECT_EQ(progress.totalFrames(), 120);
    EXPECT_EQ(progress.processedFrames(), 4); // setPhase keeps the processed count
    progress.updateFrames(30, 120);
    EXPECT_EQ(progress.phase(), ExportPhase::generatingGIF(30, 120));

    // Finalizing carries no counters, so the next count moves only the two numbers and must not
    // bring the GIF phase back.
    progress.setPhase(ExportPhase::finalizing());
    progress.updateFrames(120, 120);
    EXPECT_EQ(progress.phase(), ExportPhase::finalizing());
    EXPECT_EQ(progress.processedFrames(), 120);
    EXPECT_EQ(progress.totalFrames(), 120);
}

TEST(ExportProgress, AnnouncesOnlyRealChanges)
{
    ManualClock clock;
    ExportProgress progress(clock.clock());
    Announcements seen(progress);

    // The cancel flag and both counters already hold their starting values, so only two signals
    // are due.
    progress.start();
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"phase", "startTime"}));
    progress.setPhase(ExportPhase::encoding(0, 50));
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"phase", "totalFrames"}));
    progress.setPhase(ExportPhase::encoding(0, 50));
    EXPECT_EQ(seen.take(), std::vector<std::string>{});
    progress.updateFrames(1, 50);
    // The counter is announced before the phase that carries it; the total stays at 50 and is
    // silent.
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"processedFrames", "phase"}));
    progress.updateFrames(1, 50);
    EXPECT_EQ(seen.take(), std::vector<std::string>{});
    progress.setIsCancelled(true);
    progress.setIsCancelled(true);
    EXPECT_EQ(seen.take(), std::vector<std::string>{"isCancelled"});
    progress.start(); // same clock reading: the start time stays equal
    // The phase returns from encoding to preparing, the flag is cleared, and the counters drop
    // from 1 and 50 to 0, each sending its signal.
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"phase", "isCancelled", "processedFrames", "totalFrames"}));
}

TEST(ExportProgress, EstimatesFromTheAverageRateSinceTheStart)
{
    ManualClock clock;
    ExportProgress progress(clock.clock());
    EXPECT_FALSE(progress.estimatedTimeRemaining()) << "no start time";

    progress.start();
    progress.setPhase(ExportPhase::encoding(0, 600));
    // Time has passed but no frame is done, so there is no rate to estimate from.
    clock.now += 30;
    EXPECT_FALSE(progress.estimatedTimeRemaining()) << "no frame yet";

    progress.updateFrames(150, 600); // 5 frames per second, preparation included
    ASSERT_TRUE(progress.estimatedTimeRemaining());
    // 150 frames in 30 s is 5 per second, and the 450 left take 90 s.
    EXPECT_DOUBLE_EQ(*progress.estimatedTimeRemaining(), 90);
    EXPECT_EQ(ExportProgress::formatTimeRemaining(*progress.estimatedTimeRemaining()), "1:30");

    progress.updateFrames(600, 600);
    EXPECT_FALSE(progress.estimatedTimeRemaining()) << "every frame counted";

    // Back to a count that gave an estimate before, so only the clock can be the reason for having
    // none: it now reads 970, 30 s before the start.
    progress.updateFrames(150, 600);
    clock.now -= 60; // the wall clock stepped back before the start
    EXPECT_FALSE(progress.estimatedTimeRemaining());
}

TEST(ExportProgress, TimeRemainingTexts)
{
    // Fractions of a second are dropped, not rounded: 59.9 stays "59s". From 60 s the text is
    // minutes and two-digit seconds, and minutes run on past an hour, so 3600 is "60:00".
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0s"}, {42, "42s"}, {59.9, "59s"}, {60, "1:00"}, {90, "1:30"}, {125, "2:05"}, {3600, "60:00"}, {5999.99, "99:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportProgress::formatTimeRemaining(c.seconds), c.text) << c.seconds;
    }
}

TEST(ExportError, DescriptionsDomainAndCodes)
{
    // Codes are fixed numbers, not positions in this table: 2 and 9 do not occur in it.
    const struct {
        ExportError error;
        ExportError::Case errorCase;
        const char* description;
        int code;
    } cases[] = {
        {ExportError::failedToCreateAssetWriter("no muxer"), ExportError::Case::failedToCreateAssetWriter,
         "Failed to create asset writer: no muxer", 1},
        {ExportError::failedToWriteFrame(17), ExportError::Case::failedToWriteFrame, "Failed to write frame 17", 3},
        {ExportError::failedToCompositeFrame(120), ExportError::Case::failedToCompositeFrame,
         "Failed to composite frame 120", 4},
        {ExportError::encodingFailed("x264 refused"), ExportError::Case::encodingFailed, "Encoding failed: x264 refused", 5},
        {ExportError::gifGenerationFailed("disk full"), ExportError::Case::gifGenerationFailed,
         "GIF generation failed: disk full", 6},
        {ExportError::unknown("Export already in progress"), ExportError::Case::unknown,
         "Unknown error: Export already in progress", 7},
        {ExportError::noVideoSource(), ExportError::Case::noVideoSource, "No video source available", 8},
        {ExportError::cancelled(), ExportError::Case::cancelled, "Export was cancelled", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorCase(), c.errorCase);
        EXPECT_EQ(c.error.description(), c.description);
        // Code that catches a plain std::exception gets the same text as description().
        EXPECT_STREQ(c.error.what(), c.description);
        EXPECT_EQ(c.error.code(), c.code) << c.description;
    }
    EXPECT_EQ(ExportError::domain, "Tavren.ExportError");
    EXPECT_EQ(ExportError::failedToWriteFrame(2), ExportError::failedToWriteFrame(2));
    // The same frame number under another case is a different error.
    EXPECT_FALSE(ExportError::failedToWriteFrame(2) == ExportError::failedToCompositeFrame(2));
}

} // namespace
