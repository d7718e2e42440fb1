/*
 * Tests how face boxes become a centre point and a smoothed track over time, without depending on
 * real face recognition. Generated clips carry their frame index in the picture; a scripted
 * detector reads it, answers with the boxes chosen for that frame and logs what it was shown. The
 * tests then check the sampling times, the hold, dead band and averaging of the track, and its
 * behaviour on cancellation, unreadable files and a missing cascade. The last two run the same
 * tracking on a worker thread, where promises keep test and worker in step.
 */
#include "rendering/FaceDetector.h"

#include "platform/DebugLog.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <vector>

using namespace tavren;
using namespace tavren::test;

namespace {

using Boxes = std::vector<QRectF>;

// Answers with scripted boxes (bottom-left convention) for each frame of a generated clip,
// found by the index the frame carries, and remembers the indices it was shown.
class ScriptedDetector final : public FaceRectangleDetector {
public:
    using Script = std::function<Boxes(int frameIndex)>;
    // Shared with the fixture so that it outlives the detector, which the track helper creates as
    // a temporary. The detector writes under the lock; the tests read without it, so they must do
    // so after the tracking has ended.
    struct Log {
        std::mutex mutex;
        std::vector<int> frames;
        std::vector<int> niceness;
    };

    ScriptedDetector(Script script, std::shared_ptr<Log> log) : script_(std::move(script)), log_(std::move(log)) {}

    Boxes detectFaceRectangles(const QImage& image) override
    {
        const int index = frameIndexOf(image);
        {
            // The lock is released before the script runs, because a script may block, as the one
            // in the last test does. Logging first also means that a frame whose script requests
            // cancellation is still recorded.
            std::lock_guard lock(log_->mutex);
            log_->frames.push_back(index);
            // On Linux niceness belongs to a thread, so the thread id yields the value of the
            // thread running the detection.
            log_->niceness.push_back(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        }
        return script_(index);
    }

private:
    Script script_;
    std::shared_ptr<Log> log_;
};

// A box of side 0.2 whose centre, in top-left terms, is `centre`.
QRectF boxAround(QPointF centre)
{
    // QRectF takes the lower edge here because y counts from the bottom. A centre of (0.4, 0.4)
    // gives a box from y = 0.5 to 0.7, whose middle 0.6 is 0.4 from the top.
    return QRectF(centre.x() - 0.1, 1 - centre.y() - 0.1, 0.2, 0.2);
}

// Gives the same boxes for any picture, so the image needs no frame index. The log is private to
// the detector and is not looked at.
FaceDetector detectorAnswering(Boxes boxes)
{
    return FaceDetector(std::make_unique<ScriptedDetector>([boxes](int) { return boxes; },
                                                           std::make_shared<ScriptedDetector::Log>()));
}

constexpr int clipFrameRate = 40; // every sample time (k / 8 s) is exactly frame 5k

class FaceTrackingOnClip : public ::testing::Test {
protected:
    std::filesystem::path writeClip(int frames)
    {
        TestMovie movie;
        movie.video.width = 640;
        movie.video.height = 360;
        movie.video.expectedFrameRate = clipFrameRate;
        movie.frames = frames;
        // The frame count in the name keeps clips of different lengths apart within one test.
        const auto path = dir / ("camera-" + std::to_string(frames) + ".mp4");
        writeTestMovie(path, movie);
        return path;
    }

    FaceDetector scripted(ScriptedDetector::Script script)
    {
        // Detectors made by one fixture share its log, so the frames of several tracks in a test
        // add up in order.
        return FaceDetector(std::make_unique<ScriptedDetector>(std::move(script), log));
    }

    std::optional<FaceTrack> track(const std::filesystem::path& path, ScriptedDetector::Script script)
    {
        // An empty stop token can't be triggered, so these tracks run to the end of the clip.
        return scripted(std::move(script)).trackFaces(path, {});
    }

    static double seconds(int frameIndex) { return static_cast<double>(frameIndex) / clipFrameRate; }

    TempDir dir;
    std::shared_ptr<ScriptedDetector::Log> log = std::make_shared<ScriptedDetector::Log>();
};

} // namespace

TEST(FaceDetectorDetectFace, TakesTheLargestBoxAndFlipsItsCentre)
{
    struct Case {
        const char* name;
        Boxes boxes;
        std::optional<QPointF> expected;
    };
    // In the third case the areas are 0.01, 0.06 and 0.04, so the middle box wins; its centre
    // (0.75, 0.7) from the bottom becomes (0.75, 0.3) from the top. In the last case both areas
    // are 0.02, and the first box must not be replaced.
    const std::vector<Case> cases = {
        {"no face", {}, std::nullopt},
        {"a box centred at (0.3, 0.8) from the bottom left", {QRectF(0.2, 0.7, 0.2, 0.2)}, QPointF(0.3, 0.2)},
        {"the larger box wins wherever it is",
         {QRectF(0.0, 0.0, 0.1, 0.1), QRectF(0.6, 0.6, 0.3, 0.2), QRectF(0.1, 0.5, 0.2, 0.2)},
         QPointF(0.75, 0.3)},
        {"on equal areas the earlier box stays",
         {QRectF(0.0, 0.0, 0.2, 0.1), QRectF(0.5, 0.5, 0.1, 0.2)},
         QPointF(0.1, 0.95)},
    };
    for (const Case& c : cases) {
        const std::optional<QPointF> found = detectorAnswering(c.boxes).detectFace(QImage(64, 36, QImage::Format_ARGB32_Premultiplied));
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.name;
        if (found) {
            EXPECT_NEAR(found->x(), c.expected->x(), 1e-12) << c.name;
            EXPECT_NEAR(found->y(), c.expected->y(), 1e-12) << c.name;
        }
    }
}

TEST_F(FaceTrackingOnClip, SamplesEveryEighthOfASecondBelowTheDuration)
{
    const auto always = [](int) { return Boxes{boxAround(QPointF(0.4, 0.4))}; };
    // 40 frames last exactly 1 s. The sample at 1.0 s is not below the duration, which leaves
    // eight, the last at 0.875 s.
    const auto oneSecond = track(writeClip(40), always);
    ASSERT_TRUE(oneSecond);
    EXPECT_EQ(oneSecond->times, (std::vector<double>{0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}));
    EXPECT_EQ(log->frames, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35}));

    const auto longer = track(writeClip(42), always); // 1.05 s
    ASSERT_TRUE(longer);
    ASSERT_EQ(longer->times.size(), 9u);
    EXPECT_EQ(longer->times.back(), 1.0);
    // The log still holds the first clip's frames, so just the newest entry is checked: 1.0 s is
    // frame 40.
    EXPECT_EQ(log->frames.back(), 40);
}

TEST_F(FaceTrackingOnClip, HoldsAFaceSeenOnlyAtTheStartForTwoSeconds)
{
    // Sample 0 alone sees a face. The track holds it for 2 s and then falls back to the picture's
    // centre (0.5, 0.5), with averaging over 0.75 s to either side.
    const auto track4s = track(writeClip(160), [](int index) {
        return index == 0 ? Boxes{boxAround(QPointF(0.2, 0.3))} : Boxes{};
    });
    ASSERT_TRUE(track4s);
    ASSERT_EQ(track4s->times.size(), 32u);
    EXPECT_NEAR(track4s->point(1.25).x(), 0.2, 1e-9); // the whole window is still held
    EXPECT_NEAR(track4s->point(1.25).y(), 0.3, 1e-9);
    EXPECT_GT(track4s->point(2.0).x(), 0.2);          // the averaging spreads the end of the hold
    EXPECT_LT(track4s->point(2.0).x(), 0.5);
    EXPECT_NEAR(track4s->point(2.875).x(), 0.5, 1e-9); // past 2.0 + 0.75 s: the centre
    EXPECT_NEAR(track4s->point(3.875).y(), 0.5, 1e-9);
}

// Jitter of ±0.02 around a place never leaves the dead band, so the track stays exactly on
// the first face; a move of 0.2 at 2 s goes through.
TEST_F(FaceTrackingOnClip, IgnoresJitterInsideTheDeadBandButFollowsAMove)
{
    const auto result = track(writeClip(160), [](int index) {
        // Odd samples are shifted by 0.02 and even ones are not. Sample 0 and sample 16, the first
        // after the move at 2 s, are both even, so the track settles on exactly 0.3 and then
        // exactly 0.5.
        const double jitter = (index / 5) % 2 == 0 ? 0.0 : 0.02;
        const double x = seconds(index) < 2.0 ? 0.3 : 0.5;
        return Boxes{boxAround(QPointF(x + jitter, 0.4 - jitter))};
    });
    ASSERT_TRUE(result);
    for (double t : {0.0, 0.5, 1.0}) { // windows that end before the move
        EXPECT_NEAR(result->point(t).x(), 0.3, 1e-9) << t;
        EXPECT_NEAR(result->point(t).y(), 0.4, 1e-9) << t;
    }
    // From 2.75 s on, the averaging window begins at 2.0 s or later and holds no position from
    // before the move.
    for (double t : {2.75, 3.5, 3.875}) {
        EXPECT_NEAR(result->point(t).x(), 0.5, 1e-9) << t; // the first sample after the move
        EXPECT_NEAR(result->point(t).y(), 0.4, 1e-9) << t;
    }
}

TEST_F(FaceTrackingOnClip, GivesNoTrackWhenNoFaceIsFound)
{
    // A clip without a face yields no track at all, not one resting on the centre, although its
    // eight samples were examined.
    EXPECT_FALSE(track(writeClip(40), [](int) { return Boxes{}; }));
    EXPECT_EQ(log->frames.size(), 8u);
}

TEST_F(FaceTrackingOnClip, StopsAtTheNextSampleOnceCancelled)
{
    std::stop_source cancellation;
    const auto result = scripted([&](int index) {
                            if (index == 10) {
                                // The request arrives during the third sample. That detection
                                // still finishes, frame 15 is not shown to the detector, and the
                                // faces found so far are dropped with the track.
                                cancellation.request_stop();
                            }
                            return Boxes{boxAround(QPointF(0.4, 0.4))};
                        }).trackFaces(writeClip(40), cancellation.get_token());
    EXPECT_FALSE(result);
    EXPECT_EQ(log->frames, (std::vector<int>{0, 5, 10}));
}

TEST_F(FaceTrackingOnClip, UnreadableRecordingsAreLoggedFilesWithoutVideoAreNot)
{
    const auto garbage = dir / "camera.mov";
    {
        // The inner scope closes the stream, so the bytes are on disk before the file is opened
        // for tracking.
        std::ofstream out(garbage, std::ios::binary);
        out << std::string(4096, '\x5a');
    }
    TestMovie soundOnly;
    soundOnly.type = MediaFileType::mpeg4;
    soundOnly.audio = true;
    soundOnly.frames = 30;
    const auto audio = dir / "sound.m4a";
    writeTestMovie(audio, soundOnly);

    const auto always = [](int) { return Boxes{boxAround(QPointF(0.4, 0.4))}; };
    struct Case {
        std::filesystem::path path;
        bool logged;
    };
    for (const Case& c : {Case{garbage, true}, Case{dir / "missing.mov", true}, Case{audio, false}}) {
        // A fresh capture for each case keeps the line count from including earlier cases.
        DebugLogCapture capture;
        EXPECT_FALSE(track(c.path, always)) << c.path;
        EXPECT_EQ(capture.contains("[FaceDetector] Couldn't read the camera recording: "), c.logged) << c.path;
        EXPECT_EQ(capture.lines().size(), c.logged ? 1u : 0u) << c.path;
    }
    // None of the three files got as far as a detection.
    EXPECT_TRUE(log->frames.empty());
}

TEST_F(FaceTrackingOnClip, MissingCascadeIsReportedOnceAndFindsNothing)
{
    const auto clip = writeClip(40);
    // Capturing starts ahead of both constructors, so the single expected line covers two
    // detectors, one detection and one tracking run. The clip itself is readable and must add no
    // line of its own.
    DebugLogCapture capture;
    const FaceDetector first(dir / "no-such-cascade.xml");
    const FaceDetector second(std::optional<std::filesystem::path>{});
    EXPECT_FALSE(first.canDetectFaces());
    EXPECT_FALSE(second.canDetectFaces());
    EXPECT_FALSE(first.detectFace(indexedFrame(640, 360, 0)));
    EXPECT_FALSE(first.trackFaces(clip, {}));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("[FaceDetector] WARNING: No usable frontal-face cascade"));
}

TEST_F(FaceTrackingOnClip, RunsOnAThreadOfUtilityPriorityAndHandsTheResultOver)
{
    const auto clip = writeClip(40);
    const int callerNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::promise<std::pair<std::optional<FaceTrack>, bool>> handedOver;
    // The last argument builds the detector, which lets the test supply a scripted one in place of
    // the default.
    const auto task = FaceDetector::computeFaceTrack(
        clip,
        [&](const std::optional<FaceTrack>& result) {
            // The callback runs on a thread other than the application's, so a receiver that
            // touches main-thread objects has to switch over itself.
            handedOver.set_value({result, QThread::currentThread() == qApp->thread()});
        },
        [this] { return scripted([](int) { return Boxes{boxAround(QPointF(0.4, 0.4))}; }); });

    const auto [result, onMainThread] = handedOver.get_future().get();
    EXPECT_FALSE(onMainThread);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->times.size(), 8u);
    // Checked as soon as the callback has delivered, so the task must count as finished before it
    // calls back.
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(task->value(), result);
    for (int niceness : log->niceness) {
        EXPECT_GE(niceness, 10);
    }
    // The lowered priority must stay with the worker and not leak to the thread that started it.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), callerNiceness);
}

TEST_F(FaceTrackingOnClip, CancellingOnlyRequestsTheWorkerStopsAtItsNextSample)
{
    const auto clip = writeClip(40);
    std::promise<void> firstFrameSeen;
    std::promise<void> mayContinue;
    // The script is stored in a std::function, which needs copyable captures; a shared_future can
    // be copied, a plain future can't.
    auto resume = mayContinue.get_future().share();
    const auto task = FaceDetector::computeFaceTrack(clip, {}, [&, resume] {
        return scripted([&, resume](int index) {
            // The guard matters because setting a promise a second time throws.
            if (index == 0) {
                firstFrameSeen.set_value();
                resume.wait();
            }
            return Boxes{boxAround(QPointF(0.4, 0.4))};
        });
    });
    // The outcome is kept and asserted further down, after the worker has been released. Asserting
    // here could leave the test while the worker still waits. The time limit turns a worker that
    // never starts into a failure instead of a hang.
    const bool reached = firstFrameSeen.get_future().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    task->cancel();
    EXPECT_FALSE(task->isFinished()); // the worker is still in its detection
    mayContinue.set_value();
    ASSERT_TRUE(reached);
    // Taking the value waits for the worker, which makes the unlocked read of the log below
    // possible. The detection of frame 0 ran to its end, but frame 5 was not reached.
    EXPECT_FALSE(task->value());
    EXPECT_EQ(log->frames, (std::vector<int>{0}));
}
