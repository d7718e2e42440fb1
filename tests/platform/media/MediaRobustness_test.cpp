#include "platform/media/AssetWriter.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioPeakEnvelope.h"
#include "platform/media/FrameImageGenerator.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieFrameReader.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/ReadInterrupt.h"
#include "platform/media/VideoDecoder.h"
#include "platform/FileIO.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

using namespace tavren;
using namespace tavren::test;

namespace {

constexpr const char* kChildPathVariable = "TAVREN_CRASH_WRITER_PATH";

// A screen recording in small: 160 x 120 at 10 frames a second, in one-second fragments.
TestMovie smallMovie(int frames)
{
    TestMovie movie = recordingMovie(160, 120, 10, frames);
    movie.fragmentInterval = MediaTime{1, 1};
    return movie;
}

} // namespace

// Runs only as the child of the crash test: records a movie in real time, as the screen
// recorder does, says when 12 s are written, and keeps going until it is killed.
TEST(MediaCrashChild, RecordsUntilKilled)
{
    const char* path = std::getenv(kChildPathVariable);
    if (!path) {
        GTEST_SKIP() << "runs as the crash test's child only";
    }
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    writer->setMovieFragmentInterval(MediaTime{10, 1});
    VideoSettings video;
    video.codec = VideoCodec::h264;
    video.liveSource = true;
    video.width = 320;
    video.height = 240;
    video.averageBitRate = 320 * 240 * 4;
    video.expectedFrameRate = 30;
    video.maxKeyFrameInterval = 30;
    const auto screen = writer->addInput(video);
    const auto audio = writer->addInput(AudioSettings{48000, 2, 320000});
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    // A sound-only file beside it, as the microphone's, cut into one-second fragments.
    auto microphone = makeAssetWriter(std::filesystem::path(path).replace_filename("microphone.m4a"),
                                      MediaFileType::appleM4A);
    microphone->setMovieFragmentInterval(MediaTime{1, 1});
    const auto voice = microphone->addInput(AudioSettings{48000, 1, 64000});
    ASSERT_TRUE(microphone->startWriting());
    microphone->startSession(MediaTime::zero());
    const std::vector<float> mono(1600, 0.25f);
    const std::vector<float> tone(1600 * 2, 0.25f);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0;; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1'000'000 / 30));
        if (writer->isReadyForMoreMediaData(screen)) {
            writer->appendVideoFrame(screen, indexedFrame(320, 240, i % 256), MediaTime{i, 30});
        }
        writer->appendAudio(audio, AudioSamples{tone.data(), 1600, 2, 48000}, MediaTime{i * 1600, 48000});
        microphone->appendAudio(voice, AudioSamples{mono.data(), 1600, 1, 48000}, MediaTime{i * 1600, 48000});
        if (i == 12 * 30) {
            std::cout << "recorded 12 s" << std::endl;
        }
    }
}

// A recording whose process dies after 12 s still plays its first 10 s: the first movie
// fragment was complete on disk when the process was killed. Its sound-only companion,
// cut every second, keeps as much.
TEST(MediaCrash, MovieOfAKilledWriterPlaysItsFirstTenSeconds)
{
    TempDir dir;
    const auto path = dir / "screen.mov";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildPathVariable, QString::fromStdString(path.string()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MediaCrashChild.RecordsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    std::string output;
    while (output.find("recorded 12 s") == std::string::npos) {
        ASSERT_TRUE(child.waitForReadyRead(30'000)) << "the child stopped: " << output;
        output += child.readAllStandardOutput().toStdString();
    }
    // On a loaded machine the encoder may trail the 12 s of frames by a moment: kill the
    // child once the first fragment, complete at 10 s, has reached the file, as it would
    // have on an idle machine by now. The child keeps recording meanwhile.
    for (int wait = 0; wait < 1200 && (!std::filesystem::exists(path) || std::filesystem::file_size(path) == 0); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const MovieInfo info = probeMovie(path);
    EXPECT_GE(info.duration.seconds(), 10.0);
    // The sound-only file lost at most its last two seconds.
    const MovieInfo microphone = probeMovie(dir / "microphone.m4a");
    ASSERT_EQ(microphone.audioTracks.size(), 1u);
    EXPECT_GE(microphone.audioTracks[0].range.duration.seconds(), 10.0);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    EXPECT_EQ(info.audioTracks.size(), 1u);

    MovieFrameReader reader(path, MediaTime::zero(), std::nullopt);
    int frames = 0;
    MediaTime last;
    while (auto frame = reader.nextFrame()) {
        // A busy machine may drop frames as a real recording would; the ones written
        // show the picture of their time.
        const auto index = static_cast<int>(std::lround(frame->time.seconds() * 30));
        EXPECT_EQ(frameIndexOf(frame->image), index % 256) << "frame at " << frame->time.seconds();
        last = frame->time;
        ++frames;
    }
    EXPECT_GE(frames, 250);
    EXPECT_GE(last.seconds(), 9.9);
    // And in the other readers: the exact lookup and ffprobe.
    FrameImageGenerator generator(path, std::nullopt, true);
    EXPECT_EQ(frameIndexOf(generator.imageAt(MediaTime{95, 10})), 285 % 256);
    EXPECT_GE(std::stod(runFfprobe("-show_entries format=duration -of csv=p=0", path)), 10.0);
}

// Damaged files, as a crash, a bad disk or a hostile download leave them, give a clear
// MediaError or a readable result, never a crash (the sanitizers watch every read).
TEST(MediaRobustness, MutatedFilesFailCleanly)
{
    TempDir dir;
    const auto original = dir / "good.mov";
    TestMovie movie = smallMovie(30);
    movie.audio = true;
    movie.audioSettings = AudioSettings{48000, 1, 0};
    writeTestMovie(original, movie);
    const std::string bytes = readFile(original, 50'000'000);

    std::vector<std::pair<std::string, std::string>> variants{
        {"empty", ""},
        {"text", "this is not a movie\n"},
        {"header only", bytes.substr(0, 64)},
        {"truncated to a third", bytes.substr(0, bytes.size() / 3)},
        {"truncated by one byte", bytes.substr(0, bytes.size() - 1)},
    };
    std::mt19937 random(6);
    for (int round = 0; round < 12; ++round) {
        std::string mutated = bytes;
        // Flip bytes in the headers in early rounds, anywhere in later ones.
        const std::size_t range = round < 6 ? std::min<std::size_t>(mutated.size(), 2048) : mutated.size();
        for (int flip = 0; flip < 8; ++flip) {
            mutated[random() % range] = static_cast<char>(random());
        }
        variants.emplace_back("flipped bytes, round " + std::to_string(round), mutated);
    }
    std::string zeroed = bytes;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(zeroed.size() / 2),
              zeroed.begin() + static_cast<std::ptrdiff_t>(zeroed.size() / 2 + 4096), '\0');
    variants.emplace_back("zeroed block", zeroed);

    for (const auto& [name, content] : variants) {
        SCOPED_TRACE(name);
        const auto path = dir / "mutated.mov";
        writeFile(path, content);
        // How long the damaged file says it lasts, when it says.
        double claimedSeconds = 0;
        try {
            const MovieInfo info = probeMovie(path);
            claimedSeconds = info.duration.seconds();
            for (const auto& track : info.videoTracks) {
                EXPECT_GT(track.width, 0);
            }
        } catch (const MediaError& error) {
            EXPECT_NE(std::string(error.what()).find("mutated.mov"), std::string::npos) << error.what();
        }
        try {
            MovieFrameReader reader(path, MediaTime::zero(), QSize(80, 60));
            int frames = 0;
            while (reader.nextFrame()) {
                ++frames;
            }
            EXPECT_LE(frames, 30);
        } catch (const MediaError&) {
        }
        try {
            FrameImageGenerator generator(path, std::nullopt, true);
            EXPECT_FALSE(generator.imageAt(MediaTime{15, 10}).isNull());
        } catch (const MediaError&) {
        }
        try {
            EXPECT_LE(readFirstAudioChannel(path).samples.size(), 48000u * 4);
        } catch (const MediaError&) {
        }
        // The outline follows the sound's time stamps: a damaged one may claim a later time
        // (a fragment's start time flipped), but never beyond what the file says it lasts.
        try {
            EXPECT_LE(readAudioPeakEnvelope(path, {}, {1, 3}).sampleCount, 48000 * std::max(4.0, claimedSeconds + 1));
        } catch (const MediaError&) {
        }
    }
}

// A job's interrupt reaches the reads of every file opened on its thread: once it asks, the
// next read ends with an error instead of going on; outside the scope reads are untouched.
TEST(MediaRobustness, AnInterruptedReadEndsWithAnError)
{
    TempDir dir;
    const auto path = dir / "screen.mov";
    writeTestMovie(path, smallMovie(40));

    std::atomic<bool> stop{false};
    {
        const media::ReadInterruptScope scope([&stop] { return stop.load(); });
        media::VideoDecoder decoder(path.string());
        ASSERT_TRUE(decoder.next());
        stop = true;
        EXPECT_THROW(
            {
                while (decoder.next()) {
                }
            },
            MediaError);
        EXPECT_THROW(probeMovie(path), MediaError);
    }
    EXPECT_EQ(probeMovie(path).videoTracks.size(), 1U);
}
