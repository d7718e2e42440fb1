/*
 * Draws test frames whose index shows as black and white bars, reads that index back from decoded
 * frames, and writes whole movies of such frames through the asset writer. Drawing and reading
 * share kBars and barHeight, so both sides work out the same positions from the image's own size.
 * writeTestMovie takes its pictures from indexedFrame and follows each with the stretch of sine
 * tone that covers the same time. The other helpers look into a finished file, through its box
 * list or the ffmpeg and ffprobe commands.
 */
#include "support/MediaFixtures.h"

#include "platform/media/MovieBoxes.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

namespace tavren::test {

namespace {
constexpr int kBars = 8;
// A sixth of the height but at least 8 rows: 480 gives 80, 36 gives 8. The bars fill the second
// such strip, so a frame needs at least 16 rows.
int barHeight(int height) { return std::max(8, height / 6); }
} // namespace

QImage indexedFrame(int width, int height, int index)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Masking wraps the ramps at 256. Each index shifts red by 4 levels, so the gradient
            // repeats after 64 frames and only the bars tell frame 0 from frame 64.
            row[x] = qRgb((x + index * 4) & 0xff, (y * 2) & 0xff, 128);
        }
    }
    const int bar = barHeight(height);
    const int barWidth = width / kBars;
    for (int bit = 0; bit < kBars; ++bit) {
        // Highest bit first: index 5 is 00000101, so only bars 5 and 7, counted from 0 at the
        // left, are white.
        const QRgb colour = (index >> (kBars - 1 - bit)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = bar; y < 2 * bar; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = bit * barWidth; x < (bit + 1) * barWidth; ++x) {
                row[x] = colour;
            }
        }
    }
    for (int y = 0; y < bar; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < std::min(bar, width); ++x) {
            row[x] = qRgb(255, 0, 0);
        }
    }
    return image;
}

int frameIndexOf(const QImage& image)
{
    if (image.isNull()) {
        return -1;
    }
    const int bar = barHeight(image.height());
    const int barWidth = image.width() / kBars;
    int index = 0;
    for (int bit = 0; bit < kBars; ++bit) {
        // Samples the middle of each bar, farthest from edges that coding blurs. At 640 x 480 the
        // first sample is at (40, 120).
        const int gray = qGray(image.pixel(bit * barWidth + barWidth / 2, bar + bar / 2));
        // Levels 61 to 194 are neither black nor white; one such bar makes the whole index
        // unreadable rather than wrong.
        if (gray > 60 && gray < 195) {
            return -1;
        }
        index = index * 2 + (gray >= 195 ? 1 : 0);
    }
    return index;
}

bool redMarkAtTopLeft(const QImage& image)
{
    const QColor c = image.pixelColor(2, 2);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

long movieFragmentCount(const std::filesystem::path& movie)
{
    const MovieBoxList list = readMovieBoxes(movie);
    return std::count_if(list.boxes.begin(), list.boxes.end(), [](const MovieBox& box) { return box.type == "moof"; });
}

TestMovie recordingMovie(int width, int height, int frameRate, int frames, VideoCodec codec)
{
    TestMovie movie;
    movie.type = MediaFileType::quickTimeMovie;
    movie.video.codec = codec;
    movie.video.liveSource = codec == VideoCodec::h264;
    // Widened before multiplying so that large frames don't overflow int; 640 x 480 gives
    // 1,228,800.
    movie.video.averageBitRate = std::int64_t{width} * height * 4;
    movie.video.width = width;
    movie.video.height = height;
    movie.video.expectedFrameRate = frameRate;
    movie.frames = frames;
    return movie;
}

void writeTestMovie(const std::filesystem::path& path, const TestMovie& movie)
{
    // The ASSERT macros need a void function and leave only this one: after a failure the caller
    // runs on, with its test marked as failed.
    auto writer = makeAssetWriter(path, movie.type);
    if (movie.fragmentInterval.value > 0) {
        writer->setMovieFragmentInterval(movie.fragmentInterval);
    }
    const bool hasVideo = movie.video.width > 0;
    AssetWriter::Input video = -1;
    AssetWriter::Input audio = -1;
    if (hasVideo) {
        ASSERT_TRUE(writer->canAddInput(movie.video));
        video = writer->addInput(movie.video);
    }
    if (movie.audio) {
        ASSERT_TRUE(writer->canAddInput(movie.audioSettings));
        audio = writer->addInput(movie.audioSettings);
    }
    ASSERT_TRUE(writer->startWriting()) << writer->error();
    writer->startSession(MediaTime::zero());
    const int fps = movie.video.expectedFrameRate;
    const int rate = movie.audioSettings.sampleRate;
    const int channels = movie.audioSettings.channels;
    std::int64_t written = 0;
    const int frames = movie.frames; // audio-only movies count the same time line
    for (int i = 0; i < frames; ++i) {
        if (hasVideo) {
            // Waits without a time limit, so a writer that never becomes ready hangs the test.
            while (!writer->isReadyForMoreMediaData(video)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(writer->appendVideoFrame(video, indexedFrame(movie.video.width, movie.video.height, i),
                                                 MediaTime{i, fps}))
                << writer->error();
        }
        if (movie.audio) {
            // Counted from the start of the movie, so rounding never adds up. At 44100 Hz and 24
            // fps the chunks alternate between 1837 and 1838 samples. The frame rate must not be
            // 0, even for sound alone.
            const std::int64_t until = static_cast<std::int64_t>(i + 1) * rate / fps;
            std::vector<float> samples(static_cast<std::size_t>((until - written) * channels));
            for (std::int64_t n = written; n < until; ++n) {
                // The phase follows the absolute sample number, which keeps the tone unbroken from
                // one chunk to the next.
                const float value = 0.5f * static_cast<float>(std::sin(2 * M_PI * movie.toneHz * n / rate));
                for (int c = 0; c < channels; ++c) {
                    samples[static_cast<std::size_t>((n - written) * channels + c)] = value;
                }
            }
            while (!writer->isReadyForMoreMediaData(audio)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(writer->appendAudio(audio, AudioSamples{samples.data(), static_cast<int>(until - written),
                                                                channels, rate},
                                            MediaTime{written, rate}));
            written = until;
        }
    }
    ASSERT_TRUE(writer->finishWriting()) << writer->error();
}

std::filesystem::path portraitPhotograph()
{
    return "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
}

bool runFfmpeg(const std::string& arguments)
{
    // The shell splits the arguments, so callers must quote paths that hold spaces.
    return std::system(("ffmpeg -nostdin -hide_banner -v error -y " + arguments + " 2>/dev/null").c_str()) == 0;
}

std::string runFfprobe(const std::string& arguments, const std::filesystem::path& file)
{
    const std::string command = "ffprobe -v error " + arguments + " '" + file.string() + "'";
    // When popen fails the pointer is null, pclose isn't called and the result is an empty string.
    // The exit status of ffprobe is not passed on.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
        output += buffer.data();
    }
    return output;
}

} // namespace tavren::test
