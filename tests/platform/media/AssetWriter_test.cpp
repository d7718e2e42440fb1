#include "platform/media/AssetWriter.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieBoxes.h"
#include "platform/media/MovieFrameReader.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/RenderDevices.h"
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "support/FileSizeLimit.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <thread>

using namespace tavren;
using namespace tavren::test;

namespace {

VideoSettings videoSettings(VideoCodec codec, int width, int height, int fps)
{
    VideoSettings s;
    s.codec = codec;
    s.width = width;
    s.height = height;
    s.expectedFrameRate = fps;
    s.maxKeyFrameInterval = fps;
    s.averageBitRate = std::int64_t{width} * height * 4;
    return s;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty()) {
            result.push_back(line);
        }
    }
    return result;
}

// Every frame of the first video track, read forwards from the start.
std::vector<DecodedFrame> readAllFrames(const std::filesystem::path& path)
{
    MovieFrameReader reader(path, MediaTime::zero(), std::nullopt);
    std::vector<DecodedFrame> frames;
    while (auto frame = reader.nextFrame()) {
        frames.push_back(std::move(*frame));
    }
    EXPECT_EQ(reader.status(), MovieFrameReader::Status::completed) << reader.error();
    return frames;
}

} // namespace

struct WriterCase {
    const char* name;
    MediaFileType type;
    VideoCodec codec;
    const char* codecName;
    const char* tag;
    const char* profile;
    bool audio;
    AudioSettings audioSettings;
    bool liveSource = false;
};

void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssetWriterFiles : public ::testing::TestWithParam<WriterCase> {};

// Files written by the writer read back with the codec, profile, size, frame count, time
// stamps, key-frame interval and audio format that were asked for, in our readers and in ffprobe.
TEST_P(AssetWriterFiles, ReadBackAsRequested)
{
    const WriterCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "out.file";
    TestMovie movie;
    movie.type = c.type;
    movie.frames = 45;
    movie.video = videoSettings(c.codec, 320, 240, 15);
    movie.video.liveSource = c.liveSource;
    movie.audio = c.audio;
    movie.audioSettings = c.audioSettings;
    if (c.type == MediaFileType::quickTimeMovie) {
        movie.fragmentInterval = MediaTime{1, 1};
    }
    writeTestMovie(path, movie);

    const MovieInfo info = probeMovie(path);
    EXPECT_NEAR(info.duration.seconds(), 3.0, 0.05);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    const VideoTrackInfo& video = info.videoTracks[0];
    EXPECT_EQ(video.codec, c.codecName);
    EXPECT_EQ(video.codecTag, c.tag);
    EXPECT_EQ(video.profile, c.profile);
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    EXPECT_NEAR(video.frameRate, 15.0, 0.01);
    EXPECT_TRUE(video.transform.isIdentity());

    const auto frames = readAllFrames(path);
    ASSERT_EQ(frames.size(), 45u);
    for (int i = 0; i < 45; ++i) {
        EXPECT_NEAR(frames[i].time.seconds(), i / 15.0, 1e-4) << "frame " << i;
        EXPECT_EQ(frameIndexOf(frames[i].image), i) << "frame " << i;
    }

    // One key frame per second of video (every 15 frames) and nothing lost at the end.
    const auto packets = lines(runFfprobe("-select_streams v -show_entries packet=pts_time,flags -of csv=p=0", path));
    ASSERT_EQ(packets.size(), 45u);
    std::vector<double> keyTimes;
    for (const auto& packet : packets) {
        if (packet.find(",K") != std::string::npos) {
            keyTimes.push_back(std::stod(packet));
        }
    }
    EXPECT_EQ(keyTimes, (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_NEAR(std::stod(runFfprobe("-select_streams v -show_entries stream=duration -of csv=p=0", path)), 3.0, 1e-3);

    if (c.audio) {
        ASSERT_EQ(info.audioTracks.size(), 1u);
        EXPECT_EQ(info.audioTracks[0].codec, "aac");
        EXPECT_EQ(info.audioTracks[0].sampleRate, c.audioSettings.sampleRate);
        EXPECT_EQ(info.audioTracks[0].channels, c.audioSettings.channels);
    } else {
        EXPECT_TRUE(info.audioTracks.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, AssetWriterFiles,
    ::testing::Values(WriterCase{"recording", MediaFileType::quickTimeMovie, VideoCodec::h264, "h264", "avc1", "High",
                                 true, AudioSettings{48000, 2, 320000}, true},
                      WriterCase{"hevcMovie", MediaFileType::quickTimeMovie, VideoCodec::hevc, "hevc", "hvc1", "Main",
                                 true, AudioSettings{48000, 2, 320000}},
                      WriterCase{"mpeg4", MediaFileType::mpeg4, VideoCodec::h264, "h264", "avc1", "High", false, {}},
                      WriterCase{"mpeg4WithAudio", MediaFileType::mpeg4, VideoCodec::h264, "h264", "avc1", "High", true,
                                 AudioSettings{44100, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetWriter, M4AHoldsOneAacTrackWithTheToneAtTheFilesRate)
{
    TempDir dir;
    const auto path = dir / "microphone.m4a";
    TestMovie movie;
    movie.type = MediaFileType::appleM4A;
    movie.frames = 60; // two seconds at the default 30 per second
    movie.audio = true;
    movie.audioSettings = AudioSettings{44100, 1, 117600};
    movie.fragmentInterval = MediaTime{10, 1};
    movie.toneHz = 1000;
    writeTestMovie(path, movie);

    const MovieInfo info = probeMovie(path);
    EXPECT_TRUE(info.videoTracks.empty());
    ASSERT_EQ(info.audioTracks.size(), 1u);
    EXPECT_EQ(info.audioTracks[0].sampleRate, 44100);
    EXPECT_EQ(info.audioTracks[0].channels, 1);
    EXPECT_NEAR(info.duration.seconds(), 2.0, 0.05);

    const AudioChannelSamples samples = readFirstAudioChannel(path);
    EXPECT_EQ(samples.sampleRate, 44100);
    EXPECT_NEAR(static_cast<double>(samples.samples.size()), 88200, 2048);
    double peak = 0;
    for (std::size_t i = 4410; i < 80000; ++i) {
        peak = std::max(peak, static_cast<double>(std::abs(samples.samples[i])));
    }
    EXPECT_NEAR(peak, 0.5, 0.05);
}

// The microphone stamps every buffer with its own clock reading: a gap between buffers
// becomes silence at the right place, an overlap is not written twice, and samples before
// the session start are dropped.
TEST(AssetWriter, AudioIsPlacedByItsTimeStamps)
{
    TempDir dir;
    const auto path = dir / "placed.m4a";
    auto writer = makeAssetWriter(path, MediaFileType::appleM4A);
    const auto input = writer->addInput(AudioSettings{48000, 1, 0});
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime{1, 1});
    const std::vector<float> ones(48000, 0.5f);
    const auto append = [&](double start, int frames) {
        ASSERT_TRUE(writer->appendAudio(input, AudioSamples{ones.data(), frames, 1, 48000},
                                        MediaTime::fromSeconds(start, 48000)));
    };
    append(0.5, 48000);   // 0.5 s before the session start: only its second half is kept
    append(1.5, 24000);   // 1.5 ... 2.0
    append(1.75, 24000);  // overlaps by 0.25 s: only 2.0 ... 2.25 is new
    append(3.0, 24000);   // after a gap of 0.75 s
    ASSERT_TRUE(writer->finishWriting()) << writer->error();

    const AudioChannelSamples samples = readFirstAudioChannel(path);
    const auto level = [&](double seconds) {
        const auto at = static_cast<std::size_t>(seconds * 48000);
        double sum = 0;
        for (std::size_t i = at; i < at + 2400; ++i) {
            sum += std::abs(samples.samples.at(i));
        }
        return sum / 2400;
    };
    // File time 0 is session time 1 s.
    EXPECT_NEAR(level(0.3), 0.5, 0.05);
    EXPECT_NEAR(level(1.1), 0.5, 0.05);
    EXPECT_LT(level(1.5), 0.01);  // the gap
    EXPECT_NEAR(level(2.2), 0.5, 0.05);
    EXPECT_NEAR(static_cast<double>(samples.samples.size()) / 48000, 2.5, 0.05);
}

// A recording's sound starts with the first buffer after the common start, so its track
// can begin later than the file: lined up with the file, the sound keeps its file time.
TEST(AssetWriter, ATrackThatStartsLateIsLinedUpWithTheFilesTimeZero)
{
    TempDir dir;
    const auto path = dir / "late.m4a";
    auto writer = makeAssetWriter(path, MediaFileType::appleM4A);
    const auto input = writer->addInput(AudioSettings{48000, 1, 0});
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime{0, 1});
    std::vector<float> click(48000, 0.0f);
    std::fill(click.begin() + 24000, click.begin() + 24480, 0.5f); // 10 ms at 0.5 s into the buffer
    ASSERT_TRUE(writer->appendAudio(input, AudioSamples{click.data(), 48000, 1, 48000}, MediaTime::fromSeconds(0.25, 48000)));
    ASSERT_TRUE(writer->finishWriting()) << writer->error();
    ASSERT_NEAR(probeMovie(path).audioTracks.at(0).range.start.seconds(), 0.25, 0.03);

    const AudioChannelSamples audio = readFirstAudioChannel(path);
    EXPECT_NEAR(audio.startSeconds, 0.25, 0.03);
    const std::vector<float> samples = samplesFromTimeZero(audio);
    const auto loud = std::find_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.25f; });
    ASSERT_NE(loud, samples.end());
    EXPECT_NEAR(static_cast<double>(loud - samples.begin()) / 48000, 0.75, 0.005);
}

// 4:2:0 needs even sides: odd sizes are padded by repeating the last column and row.
TEST(AssetWriter, OddFrameSizesArePaddedByOnePixel)
{
    TempDir dir;
    const auto path = dir / "odd.mov";
    TestMovie movie;
    movie.type = MediaFileType::quickTimeMovie;
    movie.video = videoSettings(VideoCodec::hevc, 321, 241, 10);
    movie.frames = 10;
    writeTestMovie(path, movie);
    const MovieInfo info = probeMovie(path);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    EXPECT_EQ(info.videoTracks[0].width, 322);
    EXPECT_EQ(info.videoTracks[0].height, 242);
    const auto frames = readAllFrames(path);
    ASSERT_EQ(frames.size(), 10u);
    const QImage& image = frames[9].image;
    EXPECT_EQ(frameIndexOf(image), 9);
    // The padding repeats its neighbour instead of adding a dark edge.
    for (const int y : {60, 120, 200}) {
        EXPECT_NEAR(qGray(image.pixel(321, y)), qGray(image.pixel(320, y)), 24) << y;
    }
    EXPECT_NEAR(qGray(image.pixel(100, 241)), qGray(image.pixel(100, 240)), 24);
}

// A live source's rate is a ceiling: pictures of noise, which no rate would hold at the
// recording's quality, come out at the rate once the encoder's three seconds of buffer are
// spent, and the whole recording at no more than the rate and that buffer.
TEST(AssetWriter, LiveNoiseIsHeldToTheRate)
{
    TempDir dir;
    const auto path = dir / "noise.mov";
    constexpr int kSize = 96;
    constexpr int kRate = 30;
    constexpr int kSeconds = 9;
    constexpr int kBufferSeconds = 3;
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    writer->setMovieFragmentInterval(MediaTime{1, 1});
    VideoSettings settings = videoSettings(VideoCodec::h264, kSize, kSize, kRate);
    settings.liveSource = true;
    const std::int64_t rate = settings.averageBitRate;
    const auto input = writer->addInput(settings);
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    std::mt19937 random(7);
    QImage noise(kSize, kSize, QImage::Format_RGB32);
    for (int n = 0; n < kSeconds * kRate; ++n) {
        for (int y = 0; y < kSize; ++y) {
            auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < kSize; ++x) {
                line[x] = random() | 0xff000000u;
            }
        }
        while (!writer->isReadyForMoreMediaData(input)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(writer->appendVideoFrame(input, noise, MediaTime{n, kRate}));
    }
    ASSERT_TRUE(writer->finishWriting()) << writer->error();

    std::vector<double> bitsPerSecond(kSeconds);
    for (const auto& packet : lines(runFfprobe("-select_streams v -show_entries packet=pts_time,size -of csv=p=0", path))) {
        const auto comma = packet.find(',');
        const int second = static_cast<int>(std::stod(packet.substr(0, comma)));
        bitsPerSecond.at(second) += 8 * std::stod(packet.substr(comma + 1));
    }
    double total = 0;
    double afterBuffer = 0;
    for (int second = 0; second < kSeconds; ++second) {
        total += bitsPerSecond[second];
        afterBuffer += second >= kBufferSeconds ? bitsPerSecond[second] : 0;
    }
    // x264's rate control predicts the size of pictures its other threads are still
    // coding, and may miss by a few per cent on a busy machine.
    EXPECT_LE(total, static_cast<double>(rate) * (kSeconds + kBufferSeconds) * 1.1);
    EXPECT_LE(afterBuffer / (kSeconds - kBufferSeconds), rate * 1.15);
    // Noise at the recording's quality would take many times the rate.
    EXPECT_GE(afterBuffer / (kSeconds - kBufferSeconds), rate * 0.7);
}

// The recording qualities' higher rates buy closer pictures also where the lowest rate is
// not spent: a live source's constant quality follows its rate's bits per pixel, instead
// of stopping every rate at the same pictures.
TEST(AssetWriter, AHigherLiveRateGivesCloserPictures)
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    constexpr int kFrames = 60;
    // Grey pictures, so that what the comparison sees is the encoder's loss rather than the
    // colour conversion's and the halved chroma's.
    const auto picture = [&](int i) {
        return indexedFrame(kWidth, kHeight, i).convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    };
    std::vector<double> errors;
    for (const int bitsPerPixel : {4, 8, 12}) {
        SCOPED_TRACE(bitsPerPixel);
        TempDir dir;
        const auto path = dir / "screen.mov";
        auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
        writer->setMovieFragmentInterval(MediaTime{1, 1});
        VideoSettings settings = videoSettings(VideoCodec::h264, kWidth, kHeight, 30);
        settings.liveSource = true;
        settings.averageBitRate = std::int64_t{kWidth} * kHeight * bitsPerPixel;
        const auto input = writer->addInput(settings);
        ASSERT_TRUE(writer->startWriting());
        writer->startSession(MediaTime::zero());
        for (int i = 0; i < kFrames; ++i) {
            while (!writer->isReadyForMoreMediaData(input)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(writer->appendVideoFrame(input, picture(i), MediaTime{i, 30}));
        }
        ASSERT_TRUE(writer->finishWriting()) << writer->error();

        const auto frames = readAllFrames(path);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
        double squared = 0;
        for (int i = 0; i < kFrames; ++i) {
            const QImage drawn = picture(i);
            const QImage read = frames[i].image.convertToFormat(drawn.format());
            for (int y = 0; y < kHeight; ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(read.constScanLine(y));
                for (int x = 0; x < kWidth; ++x) {
                    const int r = qRed(a[x]) - qRed(b[x]);
                    const int g = qGreen(a[x]) - qGreen(b[x]);
                    const int bl = qBlue(a[x]) - qBlue(b[x]);
                    squared += r * r + g * g + bl * bl;
                }
            }
        }
        errors.push_back(squared / (double(kFrames) * kWidth * kHeight * 3));
    }
    EXPECT_LT(errors[1], errors[0] * 0.95);
    EXPECT_LT(errors[2], errors[1] * 0.95);
}

TEST(AssetWriter, SessionEndSetsTheDurationAndDropsLaterFrames)
{
    TempDir dir;
    const auto path = dir / "ended.mov";
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    writer->setMovieFragmentInterval(MediaTime{10, 1});
    const auto input = writer->addInput(videoSettings(VideoCodec::hevc, 160, 120, 10));
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    ASSERT_TRUE(writer->appendVideoFrame(input, indexedFrame(160, 120, 0), MediaTime::zero()));
    ASSERT_TRUE(writer->appendVideoFrame(input, indexedFrame(160, 120, 1), MediaTime{1, 10}));
    // A screen that stopped changing: the last frame holds until the stop time.
    writer->endSession(MediaTime{25, 10});
    EXPECT_TRUE(writer->appendVideoFrame(input, indexedFrame(160, 120, 2), MediaTime{30, 10}));
    ASSERT_TRUE(writer->finishWriting()) << writer->error();
    EXPECT_NEAR(probeMovie(path).duration.seconds(), 2.5, 0.02);
    EXPECT_EQ(readAllFrames(path).size(), 2u);
}

TEST(AssetWriter, MpegFourIsLaidOutWithTheIndexFirst)
{
    TempDir dir;
    const auto path = dir / "export.mp4";
    TestMovie movie;
    movie.type = MediaFileType::mpeg4;
    movie.video = videoSettings(VideoCodec::h264, 160, 120, 30);
    movie.frames = 5;
    writeTestMovie(path, movie);
    const std::string bytes = readFile(path, 10'000'000);
    const auto moov = bytes.find("moov");
    const auto mdat = bytes.find("mdat");
    ASSERT_NE(moov, std::string::npos);
    EXPECT_LT(moov, mdat);
}

TEST(AssetWriter, RefusesWhatItCannotWrite)
{
    TempDir dir;
    EXPECT_THROW(makeAssetWriter(dir / "missing" / "screen.mov", MediaFileType::quickTimeMovie), MediaError);

    auto audioOnly = makeAssetWriter(dir / "microphone.m4a", MediaFileType::appleM4A);
    EXPECT_FALSE(audioOnly->canAddInput(videoSettings(VideoCodec::h264, 64, 64, 30)));
    EXPECT_FALSE(audioOnly->canApplySettings(AudioSettings{44100, 1, 10'000'000})); // beyond AAC's ceiling
    EXPECT_FALSE(audioOnly->canApplySettings(AudioSettings{12345, 1, 0}));
    EXPECT_TRUE(audioOnly->canApplySettings(AudioSettings{44100, 1, 117600}));

    auto movie = makeAssetWriter(dir / "screen.mov", MediaFileType::quickTimeMovie);
    EXPECT_FALSE(movie->canAddInput(videoSettings(VideoCodec::hevc, 0, 64, 30)));
    auto mpeg4 = makeAssetWriter(dir / "export.mp4", MediaFileType::mpeg4);
    EXPECT_FALSE(mpeg4->canAddInput(videoSettings(VideoCodec::hevc, 64, 64, 30))); // the export's files carry H.264
    EXPECT_TRUE(mpeg4->canAddInput(videoSettings(VideoCodec::h264, 64, 64, 30)));
    const auto input = movie->addInput(videoSettings(VideoCodec::hevc, 64, 64, 30));
    EXPECT_FALSE(movie->canAddInput(videoSettings(VideoCodec::hevc, 64, 64, 30))); // one video input
    const QImage frame = indexedFrame(64, 64, 0);
    EXPECT_FALSE(movie->appendVideoFrame(input, frame, MediaTime::zero())); // not writing yet
    ASSERT_TRUE(movie->startWriting());
    EXPECT_FALSE(movie->appendVideoFrame(input, frame, MediaTime::zero())); // no session yet
    movie->startSession(MediaTime::zero());
    EXPECT_TRUE(movie->appendVideoFrame(input, frame, MediaTime::zero()));
    EXPECT_FALSE(movie->appendVideoFrame(input, frame, MediaTime::zero())); // time must advance
    EXPECT_FALSE(movie->appendVideoFrame(input + 1, frame, MediaTime{1, 30}));
    EXPECT_EQ(movie->status(), AssetWriter::Status::writing);

    movie->cancelWriting();
    EXPECT_EQ(movie->status(), AssetWriter::Status::cancelled);
    EXPECT_FALSE(std::filesystem::exists(dir / "screen.mov"));
    EXPECT_FALSE(movie->appendVideoFrame(input, frame, MediaTime{1, 30}));
}

// Recordings try the machine's graphics devices first. A device that is missing, a file
// that is no device and a device without a video driver all leave the video to the
// software encoder when writing starts, and the recording is written as without them.
TEST(AssetWriter, GraphicsDevicesThatDoNotOpenLeaveTheVideoToTheSoftwareEncoder)
{
    TempDir dir;
    writeFile(dir / "renderD128", "not a device");
    const std::vector<std::filesystem::path> devices{dir / "renderD129", dir / "renderD128", "/dev/null"};
    TestMovie movie = recordingMovie(160, 120, 10, 20);
    movie.fragmentInterval = MediaTime{1, 1};
    movie.video.hardwareDevices = devices;
    DebugLogCapture log;
    writeTestMovie(dir / "screen.mov", movie);

    for (const auto& device : devices) {
        EXPECT_TRUE(log.contains("The graphics device " + device.string() + " is not used")) << device;
    }
    EXPECT_TRUE(log.contains("Encoding video with libx264"));
    const MovieInfo info = probeMovie(dir / "screen.mov");
    ASSERT_EQ(info.videoTracks.size(), 1u);
    EXPECT_EQ(info.videoTracks[0].codec, "h264");
    const auto frames = readAllFrames(dir / "screen.mov");
    ASSERT_EQ(frames.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(frameIndexOf(frames[i].image), i) << "frame " << i;
    }
}

// The render nodes of a device folder in the kernel's order; other entries are no encoders.
TEST(AssetWriter, RenderDevicesAreTheNumberedRenderNodes)
{
    TempDir dir;
    for (const char* name : {"renderD129", "card0", "renderD1000", "renderD128", "renderDx", "by-path"}) {
        writeFile(dir / name, "");
    }
    EXPECT_EQ(renderDevices(dir.path()),
              (std::vector<std::filesystem::path>{dir / "renderD128", dir / "renderD129", dir / "renderD1000"}));
    EXPECT_TRUE(renderDevices(dir / "missing").empty());
}

// A full disk fails the writer: appends are refused from then on and finishing reports it.
TEST(AssetWriter, WriteFailureIsReportedAsFailedStatus)
{
    TempDir dir;
    auto writer = makeAssetWriter(dir / "full.mp4", MediaFileType::mpeg4);
    const auto input = writer->addInput(videoSettings(VideoCodec::h264, 320, 240, 30));
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    {
        FileSizeLimit limit(32 * 1024);
        for (int i = 0; i < 900 && writer->status() == AssetWriter::Status::writing; ++i) {
            while (writer->status() == AssetWriter::Status::writing && !writer->isReadyForMoreMediaData(input)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            writer->appendVideoFrame(input, indexedFrame(320, 240, i % 256), MediaTime{i, 30});
        }
        EXPECT_FALSE(writer->finishWriting());
    }
    EXPECT_EQ(writer->status(), AssetWriter::Status::failed);
    EXPECT_FALSE(writer->error().empty());
    EXPECT_FALSE(writer->appendVideoFrame(input, indexedFrame(320, 240, 0), MediaTime{1000, 30}));
}

namespace {

struct KeyFrame {
    int index = 0;      // of the frame in the track
    double time = 0;    // presentation time in seconds
};

// The key frames of the first video track.
std::vector<KeyFrame> keyFrames(const std::filesystem::path& path)
{
    std::vector<KeyFrame> keys;
    int index = 0;
    for (const auto& packet : lines(runFfprobe("-select_streams v -show_entries packet=pts_time,flags -of csv=p=0", path))) {
        if (packet.find(",K") != std::string::npos) {
            keys.push_back({index, std::stod(packet)});
        }
        ++index;
    }
    return keys;
}

// Presentation times of the key frames of the first video track, in seconds.
std::vector<double> keyFrameTimes(const std::filesystem::path& path)
{
    std::vector<double> times;
    for (const KeyFrame& key : keyFrames(path)) {
        times.push_back(key.time);
    }
    return times;
}

// A writer of a recording's screen: 320 x 240 expected at `fps`, in fragments of a second.
std::unique_ptr<AssetWriter> startRecordingWriter(const std::filesystem::path& path, int fps, AssetWriter::Input& input)
{
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    writer->setMovieFragmentInterval(MediaTime{1, 1});
    VideoSettings video = videoSettings(VideoCodec::h264, 320, 240, fps);
    video.liveSource = true;
    video.allowFrameReordering = false;
    input = writer->addInput(video);
    EXPECT_TRUE(writer->startWriting()) << writer->error();
    writer->startSession(MediaTime::zero());
    return writer;
}

// Records a screen of `fps` whose frames come at `times` (frame i showing i).
void recordScreen(const std::filesystem::path& path, int fps, const std::vector<MediaTime>& times)
{
    AssetWriter::Input input = 0;
    auto writer = startRecordingWriter(path, fps, input);
    for (std::size_t i = 0; i < times.size(); ++i) {
        while (!writer->isReadyForMoreMediaData(input)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(writer->appendVideoFrame(input, indexedFrame(320, 240, static_cast<int>(i % 256)), times[i]));
    }
    ASSERT_TRUE(writer->finishWriting()) << writer->error();
}

} // namespace

// A recording whose capture delivers a quarter of the frames it promised (a busy machine)
// still gets a key frame, and so a fragment, every second: a crash loses about a second,
// not the four that a key frame every 60 frames would space the fragments.
TEST(AssetWriter, AStarvedSourceStillGetsAKeyFrameAndAFragmentEverySecond)
{
    TempDir dir;
    const auto path = dir / "screen.mov";
    // About 15 frames a second, unevenly, for 6 s.
    std::vector<MediaTime> times;
    for (int i = 0; i < 90; ++i) {
        times.push_back(MediaTime{i * 4 + i % 3, 60});
    }
    ASSERT_NO_FATAL_FAILURE(recordScreen(path, 60, times));

    const std::vector<double> keys = keyFrameTimes(path);
    ASSERT_GE(keys.size(), 6u);
    EXPECT_EQ(keys.front(), 0.0);
    for (std::size_t i = 1; i < keys.size(); ++i) {
        EXPECT_GE(keys[i] - keys[i - 1], 1.0) << "key frame at " << keys[i];
        EXPECT_LE(keys[i] - keys[i - 1], 1.0 + 5.0 / 60) << "key frame at " << keys[i];
    }
    EXPECT_GE(keys.back(), 5.0);
    EXPECT_GE(movieFragmentCount(path), 6);
}

// A capture that delivers its promised rate, give or take a little, gets one key frame per
// 60 frames or per second, whichever comes first, never two in a row: a key frame right
// after the encoder's own finds the rate's buffer spent by it and comes out coarse, and so
// does every picture built on it up to the next key frame.
TEST(AssetWriter, AFullRateSourceGetsOneKeyFrameEachSecondNeverTwoInARow)
{
    struct Case {
        const char* name;
        std::int64_t (*micros)(int frame); // presentation time of each frame
    };
    const Case cases[] = {
        {"on time", [](int n) { return std::int64_t{n} * 1'000'000 / 60; }},
        {"clock one per cent fast", [](int n) { return std::int64_t{n} * 990'000 / 60; }},
        {"jittering by up to 3 ms", [](int n) { return std::int64_t{n} * 1'000'000 / 60 + (n * 5 % 7 - 3) * 1000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "screen.mov";
        std::vector<MediaTime> times;
        for (int i = 0; i < 130; ++i) {
            times.push_back(MediaTime{c.micros(i), 1'000'000});
        }
        ASSERT_NO_FATAL_FAILURE(recordScreen(path, 60, times));

        const std::vector<KeyFrame> keys = keyFrames(path);
        ASSERT_EQ(keys.size(), 3u);
        for (std::size_t i = 1; i < keys.size(); ++i) {
            EXPECT_GE(keys[i].index - keys[i - 1].index, 58) << "key frame " << keys[i].index;
            EXPECT_LE(keys[i].index - keys[i - 1].index, 60) << "key frame " << keys[i].index;
            EXPECT_LE(keys[i].time - keys[i - 1].time, 1.0 + 1.0 / 60) << "key frame " << keys[i].index;
        }
    }
}

// A full disk in the middle of a fragment fails the writer and cuts the movie back to its
// last whole fragment, keeping what it cut beside it: the movie plays up to there.
TEST(AssetWriter, AFragmentedMovieOnAFullDiskKeepsItsWholeFragments)
{
    TempDir dir;
    const auto path = dir / "screen.mov";
    AssetWriter::Input input = 0;
    auto writer = startRecordingWriter(path, 30, input);
    {
        FileSizeLimit limit(250'000);
        for (int i = 0; i < 3000 && writer->status() == AssetWriter::Status::writing; ++i) {
            while (writer->status() == AssetWriter::Status::writing && !writer->isReadyForMoreMediaData(input)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            writer->appendVideoFrame(input, indexedFrame(320, 240, i % 256), MediaTime{i, 30});
        }
        EXPECT_FALSE(writer->finishWriting());
    }
    EXPECT_EQ(writer->status(), AssetWriter::Status::failed);
    EXPECT_NE(writer->error().find("File too large"), std::string::npos) << writer->error();

    const MovieBoxList boxes = readMovieBoxes(path);
    EXPECT_FALSE(boxes.torn);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().type, "mdat");
    EXPECT_TRUE(std::filesystem::is_regular_file(tornTailPath(path)));
    const double seconds = probeMovie(path).duration.seconds();
    EXPECT_GE(seconds, 1.0);
    const auto frames = readAllFrames(path);
    EXPECT_NEAR(static_cast<double>(frames.size()), seconds * 30, 1.0);
}

// Fragments of half a second with a key frame each second: every other fragment starts
// between key frames. Every picture reads back in order, also when reading starts inside
// such a fragment, and the key frames stay a second apart.
TEST(AssetWriter, FragmentsShorterThanTheKeyFrameIntervalReadBackWhole)
{
    TempDir dir;
    const auto path = dir / "screen.mov";
    TestMovie movie = recordingMovie(160, 120, 30, 90);
    movie.fragmentInterval = MediaTime{1, 2};
    movie.audio = true;
    movie.audioSettings = AudioSettings{48000, 2, 0};
    writeTestMovie(path, movie);

    EXPECT_GE(movieFragmentCount(path), 5);
    EXPECT_EQ(keyFrameTimes(path), (std::vector<double>{0.0, 1.0, 2.0}));
    const auto frames = readAllFrames(path);
    ASSERT_EQ(frames.size(), 90u);
    for (int i = 0; i < 90; ++i) {
        EXPECT_EQ(frameIndexOf(frames[i].image), i) << "frame " << i;
    }
    MovieFrameReader fromInside(path, MediaTime{48, 30}, std::nullopt);
    const auto first = fromInside.nextFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(frameIndexOf(first->image), 48);
}

// A recording's sound may reach the writer only after the first fragment, and with it the
// movie's index, is on the disk (a busy machine, a sound server that starts late). It keeps
// the time its samples carry, whether it began with the session or later.
class LateSound : public ::testing::TestWithParam<double> {};

TEST_P(LateSound, KeepsItsTimeInAMovieWhoseIndexIsWritten)
{
    const double soundStart = GetParam();
    TempDir dir;
    const auto path = dir / "screen.mov";
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    writer->setMovieFragmentInterval(MediaTime{1, 2});
    VideoSettings video = videoSettings(VideoCodec::h264, 160, 120, 30);
    video.liveSource = true;
    video.allowFrameReordering = false;
    const auto pictures = writer->addInput(video);
    const auto sound = writer->addInput(AudioSettings{48000, 1, 0});
    ASSERT_TRUE(writer->startWriting()) << writer->error();
    writer->startSession(MediaTime::zero());
    const auto appendPictures = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            while (!writer->isReadyForMoreMediaData(pictures)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(writer->appendVideoFrame(pictures, indexedFrame(160, 120, i), MediaTime{i, 30}));
        }
    };
    appendPictures(0, 60);
    ASSERT_TRUE(spinUntil([&] { return isRegularFile(path) && movieFragmentCount(path) >= 1; }));

    // Half a second of silence, then a tone.
    constexpr double toneHz = 880;
    std::vector<float> samples(48000, 0.0f);
    for (std::size_t n = 24000; n < samples.size(); ++n) {
        samples[n] = 0.5f * static_cast<float>(std::sin(2 * M_PI * toneHz * static_cast<double>(n) / 48000));
    }
    ASSERT_TRUE(writer->appendAudio(sound, AudioSamples{samples.data(), 48000, 1, 48000},
                                    MediaTime::fromSeconds(soundStart, 48000)));
    appendPictures(60, 90);
    ASSERT_TRUE(writer->finishWriting()) << writer->error();

    const AudioChannelSamples audio = readFirstAudioChannel(path);
    const std::vector<Span> tone = toneSpans(MonoSound{audio.sampleRate, samplesFromTimeZero(audio)}, toneHz, 0.1);
    ASSERT_FALSE(tone.empty());
    EXPECT_NEAR(tone.front().start, soundStart + 0.5, 0.005);
    EXPECT_NEAR(probeMovie(path).audioTracks.at(0).range.end().seconds(), soundStart + 1.0, 0.03);
    EXPECT_EQ(readAllFrames(path).size(), 90u);
}

INSTANTIATE_TEST_SUITE_P(Starts, LateSound, ::testing::Values(0.0, 1.0), [](const auto& info) {
    return info.param == 0.0 ? std::string("withTheSession") : std::string("aSecondIn");
});
