#include "export/AudioMerger.h"

#include "export/ExportError.h"
#include "export/ExportTimelineCalculator.h"
#include "platform/AppResources.h"
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "platform/Uuid.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AudioMixWriter.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/PassthroughMovieWriter.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavren {
namespace {

using test::MonoSound;
using test::Span;

constexpr double kEdge = 0.015; // seconds a measured tone edge may be off (10 ms windows)

// Source recordings and silent videos made by the ffmpeg command line, and the merge
// run in a private temporary folder so that leftovers show.
class AudioMergerTest : public ::testing::Test {
protected:
    AudioMergerTest() { std::filesystem::create_directories(tmp_); }

    // A sound file of `seconds` holding a sine of `hz` at `amplitude` during the `on`
    // spans of its own time line and silence elsewhere.
    std::filesystem::path toneFile(const std::string& name, double hz, double seconds, const std::vector<Span>& on,
                                   double amplitude = 0.5)
    {
        std::ostringstream gate;
        for (const Span& span : on) {
            gate << (gate.tellp() > 0 ? "+" : "") << "between(t," << span.start << "," << span.end << ")";
        }
        std::ostringstream arguments;
        arguments << "-f lavfi -i \"aevalsrc='" << amplitude << "*sin(2*PI*" << hz << "*t)*(" << gate.str() << ")':s=48000:d="
                  << seconds << "\" -c:a aac -b:a 192k '" << (dir_ / name).string() << "'";
        EXPECT_TRUE(test::runFfmpeg(arguments.str()));
        return dir_ / name;
    }

    std::filesystem::path silentVideo(double seconds)
    {
        const auto path = dir_ / "temp_video.mp4";
        std::ostringstream arguments;
        arguments << "-f lavfi -i testsrc2=s=160x90:r=30:d=" << seconds
                  << " -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" << path.string() << "'";
        EXPECT_TRUE(test::runFfmpeg(arguments.str()));
        return path;
    }

    std::filesystem::path merge(const std::filesystem::path& video, const std::filesystem::path& system,
                                const std::optional<std::filesystem::path>& microphone,
                                const std::vector<ExportSourceRange>& ranges,
                                const std::optional<AudioMerger::ClickSound>& clicks = std::nullopt)
    {
        ExportTimelineCalculator timeline({}, {}, 30);
        timeline.sourceRanges = ranges;
        AudioMerger merger;
        return merger.mergeAudio(video, system, microphone, clicks, timeline, output(), {});
    }

    std::filesystem::path output() const { return dir_ / "staged.mp4"; }

    static MonoSound soundOf(const std::filesystem::path& file)
    {
        AudioChannelSamples samples = readFirstAudioChannel(file);
        return {samples.sampleRate, std::move(samples.samples)};
    }

    static double streamDuration(const std::filesystem::path& file, const char* stream)
    {
        return std::stod(test::runFfprobe(std::string("-select_streams ") + stream +
                                              " -show_entries stream=duration -of csv=p=0",
                                          file));
    }

    // What the merge left in the temporary folder.
    std::vector<std::filesystem::path> leftovers() const
    {
        return {std::filesystem::directory_iterator(tmp_), std::filesystem::directory_iterator()};
    }

    test::TempDir dir_;
    std::filesystem::path tmp_ = dir_ / "tmp";
    test::ScopedEnvironment tmpdir_{"TMPDIR", tmp_.c_str()};
};

void expectSpans(const std::vector<Span>& measured, const std::vector<Span>& expected, double tolerance = kEdge)
{
    ASSERT_EQ(measured.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(measured[i].start, expected[i].start, tolerance) << "span " << i;
        EXPECT_NEAR(measured[i].end, expected[i].end, tolerance) << "span " << i;
    }
}

// Recording time 6...8 is cut out and 14...22 plays at 2x, so the last slice takes
// output 12...16. Each tone has to show up where its recording time lands.
TEST_F(AudioMergerTest, SystemAudioAndMicrophoneLandAtTheirOutputTimes)
{
    const auto system = toneFile("screen.mov", 1000, 24, {{2, 4}, {10, 12}, {16, 20}});
    const auto microphone = toneFile("microphone.m4a", 440, 24, {{4, 5}, {12.5, 13.5}, {20, 21}});
    const auto video = silentVideo(16);
    const auto out = merge(video, system, microphone,
                           {{0, 6, 0, 1, 1}, {8, 14, 6, 1, 1}, {14, 22, 12, 2, 1}});
    EXPECT_EQ(out, output());

    const MonoSound sound = soundOf(out);
    expectSpans(test::toneSpans(sound, 1000, 0.2), {{2, 4}, {8, 10}, {13, 15}});
    expectSpans(test::toneSpans(sound, 440, 0.2), {{4, 5}, {10.5, 11.5}, {15, 15.5}});
    EXPECT_NEAR(streamDuration(out, "a:0"), streamDuration(out, "v:0"), 0.001);
    // The video is copied, not encoded again.
    const std::string packets = "-select_streams v:0 -show_entries packet=size,flags -of csv=p=0";
    EXPECT_EQ(test::runFfprobe(packets, out), test::runFfprobe(packets, video));
    // Twice as fast at the same pitch: nothing moved up an octave.
    EXPECT_GT(test::toneLevel(sound, 1000, 13.1, 1.8), 0.3);
    EXPECT_LT(test::toneLevel(sound, 2000, 13.1, 1.8), 0.02);
    EXPECT_LT(test::toneLevel(sound, 880, 15.05, 0.4), 0.02);
    EXPECT_TRUE(leftovers().empty());
}

struct SpeedCase {
    const char* name;
    float speed;
    // Retiming at the recorded pitch works on overlapping windows of some 40 ms, which
    // blur an edge; the more so the further the speed is from 1.
    double edge;
};

class AudioMergerSpeedTest : public AudioMergerTest, public ::testing::WithParamInterface<SpeedCase> {};

// A recording 2...6 s played from output second 1 at each speed, the tone on from 3 to 5:
// it lasts 2 / speed seconds, starts 1 / speed after the slice and keeps its pitch, also
// at speeds that take several retiming stages.
TEST_P(AudioMergerSpeedTest, RetimedSliceKeepsItsPitchAndTakesLengthOverSpeed)
{
    const double speed = GetParam().speed;
    const auto system = toneFile("screen.mov", 1000, 8, {{3, 5}});
    const double end = 1 + 4 / speed;
    const auto video = silentVideo(std::ceil(end) + 1);
    const MonoSound sound = soundOf(merge(video, system, std::nullopt, {{2, 6, 1, GetParam().speed, 1}}));

    expectSpans(test::toneSpans(sound, 1000, 0.2), {{1 + 1 / speed, 1 + 3 / speed}}, GetParam().edge);
    const double middle = 1 + 2 / speed;
    const double length = std::min(0.5, 1 / speed);
    EXPECT_GT(test::toneLevel(sound, 1000, middle - length / 2, length), 0.3);
    EXPECT_LT(test::toneLevel(sound, 1000 * speed, middle - length / 2, length), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AudioMergerSpeedTest,
                         ::testing::Values(SpeedCase{"half", 0.5F, 0.045}, SpeedCase{"x1_2", 1.2F, kEdge},
                                           SpeedCase{"double", 2.0F, kEdge}, SpeedCase{"x3", 3.0F, 0.02},
                                           SpeedCase{"x24", 24.0F, 0.035}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording whose tone rises steadily in pitch, so that the pitch heard at any moment of
// an export tells which recording time plays there.
constexpr double kSweepBase = 300; // Hz at recording time 0
constexpr double kSweepRise = 50;  // Hz per second

struct JoinCase {
    const char* name;
    PausePeriod pause;
    std::vector<VideoSegment> slices; // content time
    double tolerance; // seconds of recording time the heard pitch may be off (retiming blurs it)
};

VideoSegment slice(double start, double end, SegmentSpeed speed = SegmentSpeed::x1)
{
    return VideoSegment{Uuid::random(), start, end, speed};
}

class AudioMergerJoinTest : public AudioMergerTest, public ::testing::WithParamInterface<JoinCase> {};

// Around a pause the recording's sound is cut and joined again: past a jump long enough to
// seek, past one short enough to decode through, and inside a faster slice next to a cut
// and a change of speed. The sound runs on across every join with no silent stretch, and
// each moment plays the recording time the ranges give it: nothing repeated, nothing skipped.
TEST_P(AudioMergerJoinTest, SoundRunsOnAcrossEveryJoin)
{
    const auto recording = dir_ / "screen.mov";
    std::ostringstream arguments;
    arguments << "-f lavfi -i testsrc2=s=160x90:r=30:d=12 -f lavfi -i \"aevalsrc='0.5*sin(2*PI*(" << kSweepBase
              << "*t+" << kSweepRise / 2 << "*t*t))':s=48000:d=12\" -c:v libx264 -preset ultrafast -pix_fmt yuv420p"
              << " -c:a aac -b:a 192k '" << recording.string() << "'";
    ASSERT_TRUE(test::runFfmpeg(arguments.str()));
    PauseTimeline pauses;
    pauses.pauses = {GetParam().pause};
    ExportTimelineCalculator timeline(GetParam().slices, pauses, 30);
    AudioMerger merger;
    const MonoSound sound =
        soundOf(merger.mergeAudio(silentVideo(static_cast<double>(timeline.totalFrames) / 30), recording, std::nullopt,
                                  std::nullopt, timeline, output(), {}));

    constexpr double step = 0.01;
    const ExportSourceRange& last = timeline.sourceRanges.back();
    const double end = last.outputStart + (last.sourceEnd - last.sourceStart) / static_cast<double>(last.speed);
    double quietest = 1;
    double quietestAt = 0;
    for (double t = 0.05; t + step <= end - 0.05; t += step) {
        if (const double level = test::rmsLevel(sound, t, step); level < quietest) {
            quietest = level;
            quietestAt = t;
        }
    }
    EXPECT_GT(quietest, 0.2) << "output " << quietestAt << " s"; // the sweep's own level is 0.35
    for (const ExportSourceRange& range : timeline.sourceRanges) {
        const double speed = static_cast<double>(range.speed);
        const double rangeEnd = range.outputStart + (range.sourceEnd - range.sourceStart) / speed;
        // Windows of two steps, kept clear of the joins, where two recording times meet.
        for (double t = range.outputStart + 3 * step; t + 5 * step <= rangeEnd; t += step) {
            const double heard = (test::toneFrequency(sound, t, 2 * step) - kSweepBase) / kSweepRise;
            const double played = range.sourceStart + (t + step - range.outputStart) * speed;
            ASSERT_NEAR(heard, played, GetParam().tolerance) << "output " << t << " s";
        }
    }
}

// Pauses of recording time 3...5 s (content time after it runs 2 s behind) and 3...3.05 s;
// in the last case the 2x slice starts before the pause and runs on after it.
INSTANTIATE_TEST_SUITE_P(
    Joins, AudioMergerJoinTest,
    ::testing::Values(JoinCase{"pause", {3, 5}, {slice(0, 10)}, 0.01},
                      JoinCase{"shortPause", {3, 3.05}, {slice(0, 11.9)}, 0.01},
                      JoinCase{"pauseCutAndSpeedChange",
                               {3, 5},
                               {slice(0, 2), slice(2.5, 6, SegmentSpeed::x2), slice(6, 9)},
                               0.025}),
    [](const auto& info) { return std::string(info.param.name); });

// Slices at microphone volume 1.0, 0.4 and muted: the microphone steps with them, the
// system audio stays at full level throughout.
TEST_F(AudioMergerTest, MicrophoneVolumeStepsPerSliceAndLeavesSystemAudioAlone)
{
    // Quiet enough that the sum stays well clear of full scale.
    const auto system = toneFile("screen.mov", 1000, 12, {{0, 12}}, 0.25);
    const auto microphone = toneFile("microphone.m4a", 440, 12, {{0, 12}}, 0.25);
    const auto video = silentVideo(12);
    const MonoSound sound =
        soundOf(merge(video, system, microphone, {{0, 4, 0, 1, 1.0F}, {4, 8, 4, 1, 0.4F}, {8, 12, 8, 1, 0.0F}}));

    // Both recordings are mono: each plays at its own level on both sides of the mix.
    const double full = test::toneLevel(sound, 440, 0.5, 3);
    EXPECT_NEAR(full, 0.25, 0.01);
    EXPECT_NEAR(test::toneLevel(sound, 440, 4.5, 3) / full, 0.4, 0.02);
    EXPECT_LT(test::toneLevel(sound, 440, 8.5, 3), 0.001);
    const double system1 = test::toneLevel(sound, 1000, 0.5, 3);
    EXPECT_NEAR(system1, 0.25, 0.01);
    EXPECT_NEAR(test::toneLevel(sound, 1000, 4.5, 3), system1, 0.005);
    EXPECT_NEAR(test::toneLevel(sound, 1000, 8.5, 3), system1, 0.005);
    // Where the step falls: the quieter level begins at the second slice's output start.
    EXPECT_NEAR(test::toneLevel(sound, 440, 3.9, 0.1) / full, 1.0, 0.05);
    EXPECT_NEAR(test::toneLevel(sound, 440, 4.0, 0.1) / full, 0.4, 0.03);
}

// Clicks map through the ranges: one in the cut-out part makes no sound and one at the
// video's end is dropped; the rest start at their output times at the chosen volume.
TEST_F(AudioMergerTest, ClickSoundsPlayAtTheirOutputTimesAndVolume)
{
    const auto click = applicationResource("magic-mouse", "mp3");
    ASSERT_TRUE(click);
    const auto video = silentVideo(10);
    const std::vector<ExportSourceRange> ranges{{0, 5, 0, 1, 1}, {7, 12, 5, 1, 1}};
    const std::vector<double> times{1.0, 3.0, 6.0, 8.0, 11.9, 12.0};

    const MonoSound loud = soundOf(merge(video, video, std::nullopt, ranges, AudioMerger::ClickSound{*click, times, 1.0F}));
    const std::vector<double> starts = test::burstStarts(loud, 0.02, 0.2);
    const std::vector<double> expected{1.0, 3.0, 6.0, 9.9};
    ASSERT_EQ(starts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(starts[i], expected[i], 0.005) << "click " << i;
    }

    const MonoSound quiet = soundOf(merge(silentVideo(10), video, std::nullopt, ranges,
                                          AudioMerger::ClickSound{*click, times, 0.25F}));
    EXPECT_NEAR(test::rmsLevel(quiet, 2.99, 0.1) / test::rmsLevel(loud, 2.99, 0.1), 0.25, 0.01);
}

// A click sound that cannot be placed leaves the click track out entirely, with one log
// line, and the export goes on with the rest of its sound.
TEST_F(AudioMergerTest, UnplaceableClickSoundLeavesOnlyTheClicksOut)
{
    const auto system = toneFile("screen.mov", 1000, 4, {{0, 4}});
    const auto broken = dir_ / "broken.mp3";
    writeFile(broken, "not a sound");
    DebugLogCapture log;
    const MonoSound sound = soundOf(merge(silentVideo(4), system, std::nullopt, {{0, 4, 0, 1, 1}},
                                          AudioMerger::ClickSound{broken, {1.0, 2.0}, 0.1F}));
    EXPECT_GT(test::toneLevel(sound, 1000, 0.5, 3), 0.3);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("[AudioMerger] Failed to add click sounds: ");
                            }),
              1);
}

struct LengthCase {
    const char* name;
    double recordingEnd; // the one range plays recording 0 ... this at 1x
    double audioSeconds; // expected length of the output's sound
};

class AudioMergerLengthTest : public AudioMergerTest, public ::testing::WithParamInterface<LengthCase> {};

// The movie's sound is cut at the end of its video; shorter sound simply ends early.
TEST_P(AudioMergerLengthTest, SoundNeverOutlastsTheVideo)
{
    const auto system = toneFile("screen.mov", 1000, 20, {{0, 20}});
    const auto out = merge(silentVideo(10), system, std::nullopt, {{0, GetParam().recordingEnd, 0, 1, 1}});
    EXPECT_NEAR(streamDuration(out, "v:0"), 10.0, 0.001);
    EXPECT_NEAR(streamDuration(out, "a:0"), GetParam().audioSeconds, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AudioMergerLengthTest,
                         ::testing::Values(LengthCase{"longer", 20, 10}, LengthCase{"equal", 10, 10},
                                           LengthCase{"shorter", 5.5, 5.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording's sound written from the file's start: its encoder's priming lies before
// time zero, and a movie written in fragments keeps it there for readers to drop. Each
// click lands in the export at the time it was recorded, for a piece read from the file's
// start and for one read from inside it.
TEST_F(AudioMergerTest, ARecordingsSoundFromItsFirstSampleKeepsItsTimes)
{
    const auto recorded = dir_ / "microphone.m4a";
    {
        auto writer = makeAssetWriter(recorded, MediaFileType::appleM4A);
        writer->setMovieFragmentInterval(MediaTime{1, 2});
        const auto input = writer->addInput(AudioSettings{48000, 1, 0});
        ASSERT_TRUE(writer->startWriting()) << writer->error();
        writer->startSession(MediaTime::zero());
        std::vector<float> clicks(4 * 48000, 0.0F);
        for (const int at : {24000, 3 * 48000}) { // 0.5 s and 3 s
            std::fill(clicks.begin() + at, clicks.begin() + at + 480, 0.5F);
        }
        ASSERT_TRUE(writer->appendAudio(input, AudioSamples{clicks.data(), static_cast<int>(clicks.size()), 1, 48000},
                                        MediaTime::zero()));
        ASSERT_TRUE(writer->finishWriting()) << writer->error();
    }
    const auto out = merge(silentVideo(2), recorded, std::nullopt, {{0, 1, 0, 1, 1}, {2.5, 3.5, 1, 1, 1}});

    const std::vector<float> sound = samplesFromTimeZero(readFirstAudioChannel(out));
    std::vector<double> clickTimes;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / 48000;
        if (std::abs(sound[i]) > 0.25F && (clickTimes.empty() || t > clickTimes.back() + 0.1)) {
            clickTimes.push_back(t);
        }
    }
    ASSERT_EQ(clickTimes.size(), 2u);
    EXPECT_NEAR(clickTimes[0], 0.5, 0.002);
    EXPECT_NEAR(clickTimes[1], 1.5, 0.002);
}

// Without any sound the silent movie itself becomes the output, replacing a file there,
// and no temporary sound file is made.
TEST_F(AudioMergerTest, WithoutSoundTheVideoIsMovedIntoPlace)
{
    const auto video = silentVideo(2);
    const std::string bytes = readFile(video, 1 << 24);
    writeFile(output(), "an older export");
    merge(video, video, std::nullopt, {{0, 2, 0, 1, 1}},
          AudioMerger::ClickSound{*applicationResource("mx-master", "mp3"), {3.0}, 1.0F});
    EXPECT_FALSE(std::filesystem::exists(video));
    EXPECT_EQ(readFile(output(), 1 << 24), bytes);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(AudioMergerTest, ExistingOutputIsReplaced)
{
    const auto system = toneFile("screen.mov", 1000, 2, {{0, 2}});
    writeFile(output(), "an older export");
    merge(silentVideo(2), system, std::nullopt, {{0, 2, 0, 1, 1}});
    EXPECT_EQ(probeMovie(output()).audioTracks.size(), 1u);
}

// An unreadable sound file is skipped with a log line naming it; a file without a video
// track cannot be given sound.
TEST_F(AudioMergerTest, UnreadableSoundIsSkippedAndAMovieWithoutVideoFails)
{
    const auto junk = dir_ / "junk.mov";
    writeFile(junk, "not a movie");
    DebugLogCapture log;
    EXPECT_FALSE(AudioMerger::addAudioTrack(junk, AudioMerger::systemAudioTrackID, {{0, 2, 0, 1, 1}}));
    EXPECT_TRUE(log.contains("[AudioMerger] Skipping unreadable audio junk.mov: "));

    const auto soundOnly = toneFile("microphone.m4a", 440, 2, {{0, 2}});
    try {
        merge(soundOnly, soundOnly, std::nullopt, {{0, 2, 0, 1, 1}});
        ADD_FAILURE() << "merged without a video track";
    } catch (const ExportError& error) {
        EXPECT_EQ(error, ExportError::encodingFailed("No video track found"));
    }
}

// A microphone file that ends 2 s before the screen recording: the piece across its end
// is cut short and the piece beyond it left out; a later start moves the piece along.
TEST_F(AudioMergerTest, PiecesKeepToTheSoundFilesOwnTimeRange)
{
    const auto microphone = toneFile("microphone.m4a", 440, 8, {{0, 8}});
    const auto track = AudioMerger::addAudioTrack(microphone, AudioMerger::microphoneTrackID,
                                                  {{0, 4, 0, 1, 1}, {6, 9, 4, 2, 1}, {9, 10, 5.5, 1, 1}});
    ASSERT_TRUE(track);
    EXPECT_EQ(track->trackID, AudioMerger::microphoneTrackID);
    ASSERT_EQ(track->pieces.size(), 2u);
    const AudioMixPiece& cut = track->pieces[1];
    EXPECT_EQ(cut.sourceStart, (MediaTime{6, 1}));
    EXPECT_NEAR(cut.sourceDuration.seconds(), 2.0, 0.001);
    EXPECT_EQ(cut.targetStart, (MediaTime{4, 1}));
    EXPECT_NEAR(cut.targetDuration.seconds(), 1.0, 0.001);
    EXPECT_EQ(cut.targetDuration.timescale, 48000);
}

// A pause can leave a sliver of a slice, shorter than one mixed sample on one side of
// its retiming: the sliver plays nothing and the rest mixes as usual.
TEST_F(AudioMergerTest, SliversTooShortForASampleAreLeftOut)
{
    const auto system = toneFile("screen.mov", 1000, 4, {{0, 4}});
    // 15 us at 2x: one source sample, no mixed one; 8 us at half speed: the other way round.
    for (const auto& [length, speed] : {std::pair{15e-6, 2.0F}, std::pair{8e-6, 0.5F}}) {
        const std::vector<ExportSourceRange> ranges{{0, 2, 0, 1, 1}, {2, 2 + length, 2, speed, 1}, {3, 4, 2, 1, 1}};
        const auto track = AudioMerger::addAudioTrack(system, AudioMerger::systemAudioTrackID, ranges);
        ASSERT_TRUE(track);
        ASSERT_EQ(track->pieces.size(), 2u) << speed;
        ASSERT_TRUE(writeAudioMix(AudioMix{{*track}}, dir_ / "mix.m4a", {}));
        EXPECT_GT(test::toneLevel(soundOf(dir_ / "mix.m4a"), 1000, 1.5, 1), 0.3);
    }
}

// Cancelling before a stage ends the merge as cancelled; a stage that sees the request
// while it runs stops and leaves no partial file.
TEST_F(AudioMergerTest, CancellationLeavesNoFilesBehind)
{
    const auto system = toneFile("screen.mov", 1000, 4, {{0, 4}});
    const auto video = silentVideo(4);
    ExportTimelineCalculator timeline({}, {}, 30);
    timeline.sourceRanges = {{0, 4, 0, 1, 1}};
    std::stop_source cancellation;
    cancellation.request_stop();
    AudioMerger merger;
    try {
        merger.mergeAudio(video, system, std::nullopt, std::nullopt, timeline, output(), cancellation.get_token());
        ADD_FAILURE() << "a cancelled merge completed";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), ExportError::Case::cancelled);
    }
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(std::filesystem::exists(output()));

    const auto track = AudioMerger::addAudioTrack(system, 1, timeline.sourceRanges);
    EXPECT_FALSE(writeAudioMix(AudioMix{{*track}}, dir_ / "mix.m4a", cancellation.get_token()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "mix.m4a"));
    EXPECT_FALSE(writePassthroughMovie(video, system, MediaTime{4, 1}, output(), cancellation.get_token()));
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// The click sounds the application ships: short, and loud from their first moment, so a
// click is heard when the pointer clicks.
TEST(ClickSoundResources, BothSoundsAreShortClicksThatStartAtOnce)
{
    for (const char* name : {"magic-mouse", "mx-master"}) {
        const auto file = applicationResource(name, "mp3");
        ASSERT_TRUE(file) << name;
        const AudioChannelSamples samples = readFirstAudioChannel(*file);
        const MonoSound sound{samples.sampleRate, samples.samples};
        const double length = static_cast<double>(sound.samples.size()) / sound.sampleRate;
        EXPECT_GT(length, 0.05) << name;
        EXPECT_LT(length, 0.3) << name;
        EXPECT_GT(test::rmsLevel(sound, 0, 0.005), 0.1) << name;
        EXPECT_LT(test::rmsLevel(sound, length - 0.01, 0.01), 0.01) << name;
    }
    EXPECT_FALSE(applicationResource("magic-mouse", "wav"));
}

} // namespace
} // namespace tavren
