/*
 * Makes test movies of single-coloured frames and looks for stray pixels along the edges of
 * pictures derived from them. flatRecording() finds a movie by name or has writeFlatRecording()
 * encode it, with flatFrameColour() choosing each frame's colour. edgeStripe() works on any
 * picture and needs no knowledge of the frame it came from.
 */
#include "support/FlatRecording.h"

#include "platform/media/AssetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tavren::test {

// Hue moves 47 degrees a frame and wraps: frame 8 gets 376 - 360 = 16. As 47 and 360 share no
// factor, a hue returns only after 360 frames.
QColor flatFrameColour(int index)
{
    return QColor::fromHsv((index * 47) % 360, 160, 235);
}

void writeFlatRecording(const std::filesystem::path& path, int width, int height, int frameRate, int frames)
{
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    VideoSettings video;
    video.codec = VideoCodec::h264;
    video.liveSource = true;
    video.width = width;
    video.height = height;
    video.expectedFrameRate = frameRate;
    // Four bits a second for each pixel of the picture, so 1920 by 1080 asks for 8,294,400. The
    // first factor is widened so that the product is computed in 64 bits.
    video.averageBitRate = std::int64_t{width} * height * 4;
    const auto input = writer->addInput(video);
    ASSERT_TRUE(writer->startWriting()) << writer->error();
    writer->startSession(MediaTime::zero());
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int n = 0; n < frames; ++n) {
        image.fill(flatFrameColour(n));
        while (!writer->isReadyForMoreMediaData(input)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Frame n is stamped n / frameRate seconds: at 30 frames a second, frame 45 lies at 1.5 s.
        ASSERT_TRUE(writer->appendVideoFrame(input, image, MediaTime{n, frameRate})) << writer->error();
    }
    ASSERT_TRUE(writer->finishWriting()) << writer->error();
}

std::filesystem::path flatRecording(const std::filesystem::path& folder, int width, int height, int frameRate,
                                    int frames)
{
    // The name holds all the parameters that shape the content, so a file found under it can stand
    // for a fresh one.
    const std::string name = "flat-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                             std::to_string(frameRate) + "-" + std::to_string(frames) + ".mov";
    if (const char* shared = std::getenv("TAVREN_TEST_RECORDINGS")) {
        const std::filesystem::path made = std::filesystem::path(shared) / name;
        if (std::filesystem::exists(made)) {
            return made;
        }
    }
    const std::filesystem::path file = folder / name;
    if (!std::filesystem::exists(file)) {
        writeFlatRecording(file, width, height, frameRate, frames);
    }
    return file;
}

namespace {

// The largest difference in one channel, alpha left out: (10, 20, 30) against (12, 15, 30) gives
// 5.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

std::string edgeStripe(const QImage& image, QRect inside, int tolerance)
{
    // An empty result means success, so a rectangle that cannot be checked has to return text.
    if (inside.isEmpty() || !image.rect().contains(inside)) {
        return "the rectangle checked lies outside the picture";
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb middle = rgb.pixel(inside.center());
    const auto check = [&](const char* edge, QPoint from, QPoint step, int count) -> std::string {
        for (int i = 0; i < count; ++i) {
            const QPoint at = from + i * step;
            const QRgb got = rgb.pixel(at);
            if (distance(got, middle) > tolerance) {
                return std::string(edge) + " edge at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) +
                       ") shows " + QColor(got).name().toStdString() + " where the middle shows " +
                       QColor(middle).name().toStdString();
            }
        }
        return {};
    };
    const int width = inside.width();
    const int height = inside.height();
    // QRect's corners are inclusive: for a rectangle at (0, 0) of 10 by 6, bottomLeft() is (0, 5),
    // the last row itself. All four edges are checked before the loop, which reports the first
    // fault in this order.
    for (const std::string& found : {check("top", inside.topLeft(), {1, 0}, width),
                                     check("bottom", inside.bottomLeft(), {1, 0}, width),
                                     check("left", inside.topLeft(), {0, 1}, height),
                                     check("right", inside.topRight(), {0, 1}, height)}) {
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

} // namespace tavren::test
