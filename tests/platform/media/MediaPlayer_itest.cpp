// The player on generated media under the test sound server: compositions play their
// pieces in order, seeks land on exact frames, speed changes wall time, and sound stays
// with its picture.
#include "platform/HostClock.h"
#include "platform/media/MediaPlayer.h"
#include "support/MediaFixtures.h"
#include "support/MonitorRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace tavren {
namespace {

double hostSeconds()
{
    return hostTimeToSeconds(hostTimeNow());
}

// Runs the event loop until `done` holds; false after `timeoutSeconds`.
bool runUntil(const std::function<bool()>& done, double timeoutSeconds)
{
    const double until = hostSeconds() + timeoutSeconds;
    while (!done()) {
        if (hostSeconds() > until) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

bool waitReady(MediaPlayer& player)
{
    return runUntil([&] { return player.currentItem()->status() != PlayerItem::Status::unknown; }, 20) &&
           player.currentItem()->status() == PlayerItem::Status::readyToPlay;
}

constexpr int kFps = 30;

// Frames carrying their index, 30 per second, with a steady tone unless `sound` is false
// (a recording made with system audio off).
std::filesystem::path indexedMovie(const test::TempDir& dir, const std::string& name, int frames, VideoCodec codec,
                                   int keyInterval, bool sound = true)
{
    test::TestMovie movie;
    movie.type = codec == VideoCodec::hevc ? MediaFileType::quickTimeMovie : MediaFileType::mpeg4;
    movie.video.codec = codec;
    movie.video.width = 320;
    movie.video.height = 192;
    movie.video.expectedFrameRate = kFps;
    movie.video.maxKeyFrameInterval = keyInterval;
    movie.frames = frames;
    movie.audio = sound;
    const auto path = dir.path() / name;
    test::writeTestMovie(path, movie);
    return path;
}

struct Presented {
    double time;
    int index;
};

// Plays until the end, noting every new picture.
std::vector<Presented> playThrough(MediaPlayer& player, float rate)
{
    bool ended = false;
    QObject::connect(&player, &MediaPlayer::playedToEnd, [&] { ended = true; });
    std::vector<Presented> seen;
    player.setRate(rate);
    runUntil([&] {
        const MediaPlayer::VideoFrame frame = player.currentVideoFrame();
        if (!frame.image.isNull() && (seen.empty() || seen.back().time != frame.time)) {
            seen.push_back({frame.time, test::frameIndexOf(frame.image)});
        }
        return ended;
    }, 30);
    EXPECT_TRUE(ended);
    return seen;
}

// The test server's null sink plays in blocks of up to two seconds unless some client asks
// for low latency, as a sound card never does; recording its monitor makes it keep time
// finely, like a real output. The recording also lets tests hear what was played.
class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(monitor.waitForData(10)); }
    test::MonitorRecorder monitor;
};

TEST_F(MediaPlayerTest, CompositionOfThreeRangesPlaysTheirFramesInOrderAtTheirTargetTimes)
{
    test::TempDir dir;
    const auto file = indexedMovie(dir, "screen.mp4", 60, VideoCodec::h264, 0);
    // Source ranges (in frames) laid back to back: 30..44, 6..14, 51..59.
    const std::vector<std::pair<int, int>> ranges{{30, 45}, {6, 15}, {51, 60}};
    Composition composition;
    MediaTime cursor = MediaTime::zero();
    for (const auto& [from, to] : ranges) {
        for (const MediaKind kind : {MediaKind::video, MediaKind::audio}) {
            composition.pieces.push_back({file, kind, MediaTime{from, kFps}, MediaTime{to - from, kFps}, cursor});
        }
        cursor = cursor + MediaTime{to - from, kFps};
    }
    MediaPlayer player(std::make_shared<PlayerItem>(composition));
    ASSERT_TRUE(waitReady(player));
    EXPECT_EQ(player.currentItem()->duration(), (MediaTime{33, kFps}));

    const std::vector<Presented> seen = playThrough(player, 1);

    std::vector<Presented> expected;
    int target = 0;
    for (const auto& [from, to] : ranges) {
        for (int i = from; i < to; ++i, ++target) {
            expected.push_back({static_cast<double>(target) / kFps, i});
        }
    }
    // Every picture shown is the right one at its time, in order. A machine too busy to
    // decode in time may drop some (the benchmark measures that), but never at the start:
    // the clock waits for the first picture, so the ones after it are never passed over.
    ASSERT_GE(seen.size(), 3U);
    std::size_t next = 0;
    for (const Presented& picture : seen) {
        while (next < expected.size() && std::fabs(expected[next].time - picture.time) > 1e-6) {
            ++next;
        }
        ASSERT_LT(next, expected.size()) << "picture " << picture.index << " at " << picture.time << " out of order";
        EXPECT_EQ(picture.index, expected[next].index) << "at " << picture.time;
        ++next;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].index, expected[i].index) << "the start was skipped";
    }
    const MediaPlayer::Statistics statistics = player.statistics();
    EXPECT_EQ(statistics.framesPresented + statistics.framesSkipped, expected.size());
    RecordProperty("picturesDropped", std::to_string(statistics.framesSkipped));
    EXPECT_EQ(player.rate(), 0.0f);
    EXPECT_NEAR(player.currentTime().seconds(), 33.0 / kFps, 1e-6);
}

TEST_F(MediaPlayerTest, SeekLandsOnTheExactFrame)
{
    test::TempDir dir;
    // Key frames two seconds apart: most seeks decode forward from an earlier one.
    const auto file = indexedMovie(dir, "screen.mov", 90, VideoCodec::hevc, 60);
    MediaPlayer player(std::make_shared<PlayerItem>(file));
    ASSERT_TRUE(waitReady(player));
    struct Case {
        double time;
        int frame;
    };
    const Case cases[] = {
        {0.0, 0}, {1.0, 30}, {1.0 + 0.5 / kFps, 30}, {1.0 - 1e-3, 29}, {2.5, 75}, {0.2, 6}, {89.0 / kFps, 89},
        {3.0, 89}, // the end shows the last frame
    };
    for (const Case& c : cases) {
        bool finished = false;
        player.seek(MediaTime::fromSeconds(c.time, 1'000'000'000), [&](bool done) { finished = done; });
        ASSERT_TRUE(runUntil([&] { return finished; }, 10)) << c.time;
        EXPECT_EQ(test::frameIndexOf(player.currentVideoFrame().image), c.frame) << c.time;
        EXPECT_NEAR(player.currentTime().seconds(), c.time, 1e-6);
    }

    // A seek overtaken by the next one reports that it did not finish, and the next one
    // lands whichever way it goes: paused, it comes while the first is still finding its
    // picture, as when a scrub moves on or a zoomed view asks for a new picture size (which
    // shows the current time again) just before a seek.
    struct Pair {
        int first;
        int second;
    };
    const Pair pairs[] = {{10, 20}, {39, 30}, {75, 5}, {44, 44}, {62, 49}};
    for (const Pair& p : pairs) {
        std::vector<bool> outcomes;
        player.seek(MediaTime{p.first, kFps}, [&](bool done) { outcomes.push_back(done); });
        player.seek(MediaTime{p.second, kFps}, [&](bool done) { outcomes.push_back(done); });
        ASSERT_TRUE(runUntil([&] { return outcomes.size() == 2; }, 10)) << p.first << " then " << p.second;
        EXPECT_EQ(outcomes, (std::vector<bool>{false, true})) << p.first << " then " << p.second;
        EXPECT_EQ(test::frameIndexOf(player.currentVideoFrame().image), p.second) << p.first << " then " << p.second;
    }
}

TEST_F(MediaPlayerTest, PicturesCoverTheAskedSizeWithTheVideosShapeAndNeverExceedIt)
{
    test::TempDir dir;
    const auto file = indexedMovie(dir, "screen.mov", 60, VideoCodec::hevc, 30);
    MediaPlayer player(std::make_shared<PlayerItem>(file));
    ASSERT_TRUE(waitReady(player));
    struct Case {
        QSize asked;
        QSize shown;
        QRect area{};      // asked for
        QRect shownArea{}; // told with the picture
    };
    const Case cases[] = {
        {QSize(160, 96), QSize(160, 96)},  // half the 320x192 video
        {QSize(100, 20), QSize(100, 60)},  // covers the asked width, keeps the shape
        {QSize(20, 96), QSize(160, 96)},   // covers the asked height
        {QSize(101, 20), QSize(102, 62)},  // even sides, so that many threads share the work
        {QSize(640, 400), QSize(320, 192)}, // never larger than the video
        {QSize(), QSize(320, 192)},         // the video's own size
        // A part, as a zoomed view shows it: converted straight to the size asked.
        {QSize(80, 48), QSize(80, 48), QRect(160, 96, 160, 96), QRect(160, 96, 160, 96)},
        {QSize(640, 400), QSize(100, 60), QRect(20, 10, 100, 60), QRect(20, 10, 100, 60)}, // never larger than the part
        {QSize(), QSize(320, 192), QRect(0, 0, 320, 192), QRect()},          // a part that is all of it
        {QSize(80, 48), QSize(80, 96), QRect(240, 96, 160, 96), QRect(240, 96, 80, 96)}, // cut at the edge
        // A part within the video comes at exactly the size asked, its shape or not, so that
        // a view can copy it pixel for pixel: all of the video too.
        {QSize(82, 46), QSize(82, 46), QRect(160, 96, 160, 96), QRect(160, 96, 160, 96)},
        {QSize(202, 118), QSize(202, 118), QRect(0, 0, 320, 192), QRect()},
        {QSize(100, 80), QSize(100, 80), QRect(0, 0, 320, 192), QRect()},
    };
    double time = 0;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.asked.width()) + "x" + std::to_string(c.asked.height()) + " of " +
                                 std::to_string(c.area.x()) + "," + std::to_string(c.area.y()) + " " +
                                 std::to_string(c.area.width()) + "x" + std::to_string(c.area.height());
        player.setPictureSize(c.asked, c.area);
        // The last case ends at 1 s, where the rest of the test begins.
        time += 1.0 / std::size(cases);
        bool finished = false;
        player.seek(MediaTime::fromSeconds(time, 1'000'000'000), [&](bool done) { finished = done; });
        ASSERT_TRUE(runUntil([&] { return finished; }, 10)) << name;
        EXPECT_EQ(player.currentVideoFrame().image.size(), c.shown) << name;
        EXPECT_EQ(player.currentVideoFrame().area, c.shownArea) << name;
    }

    // Paused, a larger size shows the same picture again, sharp, without a seek of the caller's.
    player.setPictureSize(QSize(80, 48));
    player.seek(MediaTime{30, kFps});
    ASSERT_TRUE(runUntil([&] { return player.currentVideoFrame().image.size() == QSize(80, 48); }, 10));
    player.setPictureSize(QSize(320, 192));
    ASSERT_TRUE(runUntil([&] { return player.currentVideoFrame().image.size() == QSize(320, 192); }, 10));
    EXPECT_EQ(test::frameIndexOf(player.currentVideoFrame().image), 30);
    EXPECT_NEAR(player.currentTime().seconds(), 1.0, 1e-6);
    // And another part of the video shows that picture again, cut as asked.
    player.setPictureSize(QSize(160, 96), QRect(0, 96, 160, 96));
    ASSERT_TRUE(runUntil([&] { return player.currentVideoFrame().area == QRect(0, 96, 160, 96); }, 10));
    EXPECT_EQ(player.currentVideoFrame().image.size(), QSize(160, 96));
    EXPECT_NEAR(player.currentVideoFrame().time, 1.0, 1e-6);
}

TEST_F(MediaPlayerTest, ABurstOfSeeksDecodesAHandfulOfPicturesAndEndsOnTheLast)
{
    test::TempDir dir;
    // Every frame a key frame, so that each picture decoded is one the player asked for.
    const auto file = indexedMovie(dir, "screen.mp4", 150, VideoCodec::h264, 1);
    MediaPlayer player(std::make_shared<PlayerItem>(file));
    ASSERT_TRUE(waitReady(player));
    bool settled = false;
    player.seek(MediaTime::zero(), [&](bool done) { settled = done; });
    ASSERT_TRUE(runUntil([&] { return settled; }, 10));
    const MediaPlayer::Statistics before = player.statistics();

    // A scrub: 100 seeks back and forth over the movie, all well within 50 ms.
    int finished = 0;
    int overtaken = 0;
    const double started = hostSeconds();
    for (int i = 0; i < 100; ++i) {
        const int frame = (i * 37) % 149;
        player.seek(MediaTime{frame, kFps}, [&](bool done) { ++(done ? finished : overtaken); });
    }
    const double issuing = hostSeconds() - started;
    const int last = (99 * 37) % 149;
    ASSERT_TRUE(runUntil([&] { return finished + overtaken == 100; }, 10));

    EXPECT_EQ(finished, 1) << "only the last seek lands";
    EXPECT_EQ(test::frameIndexOf(player.currentVideoFrame().image), last);
    EXPECT_NEAR(player.currentTime().seconds(), double(last) / kFps, 1e-6);
    const std::uint64_t decoded = player.statistics().framesDecoded - before.framesDecoded;
    RecordProperty("picturesDecoded", std::to_string(decoded));
    RecordProperty("issuingMilliseconds", std::to_string(issuing * 1000));
    // Left alone, the first seek and the last, each with its picture and the next two, and
    // one the settling seek may still have had on its way: 7. On a busy machine the decoder
    // may start on a few of the seeks in between before the next arrives, so the bound sits
    // well above that and far below one picture per seek.
    EXPECT_LE(decoded, 25U) << "a scrub must not decode a picture per seek";
}

TEST_F(MediaPlayerTest, FailedItemCarriesItsError)
{
    test::TempDir dir;
    const auto path = dir.path() / "broken.mov";
    std::ofstream(path) << "not a movie";
    MediaPlayer player(std::make_shared<PlayerItem>(path));
    EXPECT_FALSE(waitReady(player));
    EXPECT_EQ(player.currentItem()->status(), PlayerItem::Status::failed);
    EXPECT_NE(player.currentItem()->error().find("broken.mov"), std::string::npos);
}

TEST_F(MediaPlayerTest, TimeObserverTicksSixtyTimesASecondWhilePlaying)
{
    test::TempDir dir;
    const auto file = indexedMovie(dir, "screen.mp4", 60, VideoCodec::h264, 0);
    MediaPlayer player(std::make_shared<PlayerItem>(file));
    ASSERT_TRUE(waitReady(player));
    std::vector<double> times;
    player.addPeriodicTimeObserver(MediaTime{1, 60}, [&](MediaTime t) { times.push_back(t.seconds()); });
    const double started = hostSeconds();
    player.play();
    runUntil([] { return false; }, 1.0);
    player.pause();
    const double elapsed = hostSeconds() - started;
    runUntil([] { return false; }, 0.2);
    const std::size_t afterPause = times.size();
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(times.size(), afterPause) << "no ticks while paused";
    EXPECT_NEAR(static_cast<double>(times.size()), elapsed * 60, 8);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

// Wall time from start to the end notice at each rate, on a movie with sound (the clock
// follows the sound, sped up without a change of pitch) and on one without (the clock
// follows the host's).
TEST_F(MediaPlayerTest, RateTwoHalvesTheWallTimeOfPlayback)
{
    test::TempDir dir;
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "with sound" : "without sound");
        const auto file = indexedMovie(dir, sound ? "sound.mp4" : "silent.mp4", 4 * kFps, VideoCodec::h264, 0, sound);
        const auto wallTime = [&](float rate) {
            MediaPlayer player(std::make_shared<PlayerItem>(file));
            EXPECT_TRUE(waitReady(player));
            bool ended = false;
            QObject::connect(&player, &MediaPlayer::playedToEnd, [&] { ended = true; });
            player.setRate(rate);
            // The movie's clock is read against the host's all through the play, from the
            // first quarter second of the movie on, past the sound's start-up: the line that
            // fits the readings gives the play's speed. A busy machine looks in late now and
            // then, but each reading pairs the two clocks at one moment.
            std::vector<std::pair<double, double>> readings; // host seconds, movie seconds
            EXPECT_TRUE(runUntil([&] {
                const double movie = player.currentTime().seconds();
                const double host = hostSeconds();
                if (movie >= 0.25 && !ended) {
                    readings.emplace_back(host, movie);
                }
                return ended;
            }, 20));
            EXPECT_GE(readings.size(), 10u);
            const double count = static_cast<double>(readings.size());
            double meanHost = 0;
            double meanMovie = 0;
            for (const auto& [host, movie] : readings) {
                meanHost += host / count;
                meanMovie += movie / count;
            }
            double covariance = 0;
            double variance = 0;
            for (const auto& [host, movie] : readings) {
                covariance += (host - meanHost) * (movie - meanMovie);
                variance += (host - meanHost) * (host - meanHost);
            }
            // Wall seconds that 3.75 s of the movie take.
            return variance > 0 && covariance > 0 ? 3.75 * variance / covariance : 0.0;
        };
        const double normal = wallTime(1);
        const double fast = wallTime(2);
        EXPECT_NEAR(normal, 3.75, 0.2);
        EXPECT_NEAR(fast / normal, 0.5, 0.025) << normal << " s at 1x, " << fast << " s at 2x";
        RecordProperty(sound ? "wallSecondsAtRate1" : "silentWallSecondsAtRate1", std::to_string(normal));
        RecordProperty(sound ? "wallSecondsAtRate2" : "silentWallSecondsAtRate2", std::to_string(fast));
    }
}

// Without sound the clock starts once the pictures after the first are decoded; it must
// start however the playback begins: from the start, after a pause, and from a run whose
// pictures are all shown already (the last one).
TEST_F(MediaPlayerTest, SoundlessMoviePlaysFromItsStartToItsEndAtEachRate)
{
    test::TempDir dir;
    constexpr int kFrames = 2 * kFps;
    const auto file = indexedMovie(dir, "silent.mov", kFrames, VideoCodec::hevc, kFps, false);
    for (const float rate : {1.0F, 2.0F}) {
        SCOPED_TRACE(rate);
        MediaPlayer player(std::make_shared<PlayerItem>(file));
        ASSERT_TRUE(waitReady(player));
        const std::vector<Presented> seen = playThrough(player, rate);
        ASSERT_GE(seen.size(), 3U);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(seen[i].index, i) << "the start was skipped";
        }
        // The end notice may come before a busy machine shows the last picture; it comes.
        const auto showsLast = [&] { return test::frameIndexOf(player.currentVideoFrame().image) == kFrames - 1; };
        EXPECT_TRUE(runUntil(showsLast, 10));
        EXPECT_EQ(player.rate(), 0.0f);
        EXPECT_NEAR(player.currentTime().seconds(), static_cast<double>(kFrames) / kFps, 1e-6);

        // Played again from half way, paused and played on: it ends at its end once more.
        bool landed = false;
        player.seek(MediaTime{kFrames / 2, kFps}, [&](bool done) { landed = done; });
        ASSERT_TRUE(runUntil([&] { return landed; }, 10));
        player.setRate(rate);
        ASSERT_TRUE(runUntil([&] { return player.currentTime().seconds() > 1.2; }, 10));
        player.pause();
        const double paused = player.currentTime().seconds();
        runUntil([] { return false; }, 0.2);
        EXPECT_EQ(player.currentTime().seconds(), paused) << "a paused clock stands still";
        playThrough(player, rate);
        EXPECT_TRUE(runUntil(showsLast, 10));

        // From the last picture there is nothing left to decode before the clock starts.
        landed = false;
        player.seek(MediaTime{kFrames - 1, kFps}, [&](bool done) { landed = done; });
        ASSERT_TRUE(runUntil([&] { return landed; }, 10));
        bool endedAgain = false;
        QObject::connect(&player, &MediaPlayer::playedToEnd, [&] { endedAgain = true; });
        player.setRate(rate);
        EXPECT_TRUE(runUntil([&] { return endedAgain; }, 10));
        EXPECT_NEAR(player.currentTime().seconds(), static_cast<double>(kFrames) / kFps, 1e-6);
    }
}

// The clock (and with it the sound) starts only once the pictures after the first are
// decoded, as many more as the rate is faster: a large recording's decoder takes a while to
// get going, and a clock that ran at once skipped the pictures it had not reached yet.
TEST_F(MediaPlayerTest, ClockStartsOnceThePicturesAheadAreDecoded)
{
    test::TempDir dir;
    constexpr int kRecordingFps = 60;
    for (const bool sound : {true, false}) {
        test::TestMovie movie = test::recordingMovie(1280, 800, kRecordingFps, kRecordingFps);
        movie.audio = sound;
        const auto file = dir.path() / (sound ? "sound.mov" : "silent.mov");
        test::writeTestMovie(file, movie);
        struct Case {
            float rate;
            std::uint64_t ahead; // pictures decoded after the first before the clock moves
        };
        for (const Case& c : {Case{1, 6}, Case{2, 12}}) {
            SCOPED_TRACE(std::string(sound ? "with sound" : "without sound") + " at rate " + std::to_string(c.rate));
            MediaPlayer player(std::make_shared<PlayerItem>(file));
            ASSERT_TRUE(waitReady(player));
            player.setRate(c.rate);
            ASSERT_TRUE(runUntil([&] { return player.currentTime().seconds() > 0; }, 30));
            EXPECT_GE(player.statistics().framesDecoded, 1 + c.ahead);
        }
    }
}

// A white picture and a tone burst start together half a second into every second (the
// picture at time zero is on screen before playback starts, so it cannot be timed). The
// burst is heard through the sound server's monitor; the picture is noted when the player
// shows it.
TEST_F(MediaPlayerTest, ToneStaysWithinOneFrameOfItsPictureForAMinute)
{
    test::TempDir dir;
    const auto file = dir.path() / "flashes.mp4";
    constexpr int kSeconds = 64;
    ASSERT_TRUE(test::runFfmpeg(
        "-f lavfi -i \"color=c=black:s=320x240:r=" + std::to_string(kFps) + ":d=" + std::to_string(kSeconds) +
        ",drawbox=w=iw:h=ih:c=white:t=fill:enable='between(mod(t\\,1)\\,0.5\\,0.6)'\" "
        "-f lavfi -i \"aevalsrc='if(between(mod(t\\,1)\\,0.5\\,0.6)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=" +
        std::to_string(kSeconds) + "\" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 128k '" +
        file.string() + "'"));

    MediaPlayer player(std::make_shared<PlayerItem>(file));
    ASSERT_TRUE(waitReady(player));

    // Host time at which each second's flash came on screen, by the second it belongs to.
    // On a busy machine the player may rightly drop a late picture, and the check below may
    // see a flash only from its second or third picture on: such a flash is placed back by
    // the pictures it is late, and a flash that was never seen is left out.
    std::map<int, double> flashes;
    const double frame = 1.0 / kFps;
    bool white = false;
    bool ended = false;
    QObject::connect(&player, &MediaPlayer::playedToEnd, [&] { ended = true; });
    player.play();
    runUntil([&] {
        const MediaPlayer::VideoFrame shown = player.currentVideoFrame();
        const bool nowWhite = !shown.image.isNull() && qGray(shown.image.pixel(160, 120)) > 128;
        if (nowWhite && !white) {
            const int second = static_cast<int>(std::floor(shown.time));
            const double late = std::round((shown.time - (second + 0.5)) / frame) * frame;
            flashes.emplace(second, hostSeconds() - late);
        }
        white = nowWhite;
        return ended;
    }, kSeconds + 20);
    ASSERT_TRUE(ended);
    runUntil([] { return false; }, 0.5);

    const auto onsets = monitor.onsets(0.05f, 0.5);
    ASSERT_GE(onsets.size(), flashes.size());
    // Each picture is paired with the nearest onset. The first ten seconds and the last ten
    // are compared, so that a drift over the minute shows; each by its median, since the
    // check above may look in a frame late now and then on a busy machine.
    const auto medianOffset = [&](int from, int to) {
        std::vector<double> offsets; // seconds the sound comes after its picture
        for (int second = from; second < to; ++second) {
            if (!flashes.count(second)) {
                continue;
            }
            double nearest = 1e9;
            for (const auto& onset : onsets) {
                if (std::fabs(onset.hostSeconds - flashes[second]) < std::fabs(nearest)) {
                    nearest = onset.hostSeconds - flashes[second];
                }
            }
            offsets.push_back(nearest);
        }
        EXPECT_GE(offsets.size(), 5u) << "seconds " << from << " to " << to << ": " << flashes.size() << " flashes seen";
        if (offsets.empty()) {
            return 1e9;
        }
        std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
        return offsets[offsets.size() / 2];
    };
    for (const auto& [from, to] : {std::pair{0, 10}, std::pair{kSeconds - 10, kSeconds}}) {
        const double offset = medianOffset(from, to);
        EXPECT_LE(std::fabs(offset), frame) << "seconds " << from << " to " << to << ": sound " << offset * 1000
                                            << " ms after picture";
        RecordProperty("seconds" + std::to_string(from) + "SoundAfterPictureMs", std::to_string(offset * 1000));
    }
}


// Random play, pause, seek, rate and destroy calls, with rates far outside what the editor
// offers: every call returns without waiting for the players' threads. The bound only
// catches a main thread held by a thread's work (a join once took over a minute); the
// typical block is measured in bench/.
TEST_F(MediaPlayerTest, RandomCallsAndDestroysNeverHoldTheMainThread)
{
    test::TempDir dir;
    const auto file = indexedMovie(dir, "screen.mov", 90, VideoCodec::hevc, 30);
    std::mt19937 random(29);
    const float rates[] = {0, 1, 2, 0.5F, 1e-30F, 1e30F, -1, 24, 192};
    double longest = 0;
    const auto timed = [&](const std::function<void()>& call) {
        const double start = hostSeconds();
        call();
        longest = std::max(longest, hostSeconds() - start);
    };
    for (int round = 0; round < 12; ++round) {
        auto player = std::make_unique<MediaPlayer>(std::make_shared<PlayerItem>(file));
        // Half the players die while loading, half after some play.
        if (round % 2 == 1) {
            ASSERT_TRUE(waitReady(*player));
        }
        const int calls = static_cast<int>(random() % 40);
        for (int i = 0; i < calls; ++i) {
            switch (random() % 4) {
            case 0:
                timed([&] { player->play(); });
                break;
            case 1:
                timed([&] { player->pause(); });
                break;
            case 2:
                timed([&] { player->seek(MediaTime::fromSeconds((random() % 400) / 100.0, 1000)); });
                break;
            default:
                timed([&] { player->setRate(rates[random() % std::size(rates)]); });
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(random() % 20));
        }
        timed([&] { player.reset(); });
    }
    EXPECT_LT(longest, 10.0) << "a call held the main thread";
}

} // namespace
} // namespace tavren
