// What a camera delivers, converted to BGRA: packed YUYV and JPEG (4:2:2, as webcams send
// it) frames of the sizes webcams offer and of sizes whose rows end off any vector width,
// each a flat colour that must come out whole to the last row and column.
#include "platform/camera/CameraFrameConverter.h"
#include "platform/FileIO.h"
#include "support/FlatRecording.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavren {
namespace {

constexpr CameraFrameSize kSizes[] = {{1280, 720}, {640, 480}, {1098, 731}, {322, 179}, {18, 10}};

// BT.601 limited range of the flat colour (R, G, B) = (64, 128, 192).
constexpr std::uint8_t kY = 116, kU = 166, kV = 95;
const QColor kColour(64, 128, 192);

void expectFlat(const std::shared_ptr<BgraImage>& image, CameraFrameSize size)
{
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), size.width);
    ASSERT_EQ(image->height(), size.height);
    const QImage picture(image->pixels(), image->width(), image->height(),
                         static_cast<qsizetype>(image->bytesPerRow()), QImage::Format_RGB32);
    EXPECT_EQ(test::edgeStripe(picture, picture.rect(), 6), "");
    const QColor middle = picture.pixelColor(picture.rect().center());
    EXPECT_NEAR(middle.red(), kColour.red(), 8);
    EXPECT_NEAR(middle.green(), kColour.green(), 8);
    EXPECT_NEAR(middle.blue(), kColour.blue(), 8);
}

TEST(CameraFrameConverter, YuyvFramesOfEverySizeComeOutWhole)
{
    for (const CameraFrameSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // Exactly the bytes of the frame, as a mapped V4L2 buffer holds them.
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(size.width) * size.height * 2);
        for (std::size_t i = 0; i < frame.size(); i += 4) {
            frame[i] = kY;
            frame[i + 1] = kU;
            frame[i + 2] = kY;
            frame[i + 3] = kV;
        }
        CameraFrameConverter converter(CameraPixelFormat::yuyv, size);
        // Twice: the second frame converts with the scaler set up by the first.
        expectFlat(converter.convert(frame.data(), frame.size()), size);
        expectFlat(converter.convert(frame.data(), frame.size()), size);
        EXPECT_FALSE(converter.convert(frame.data(), frame.size() - 1)) << "a short buffer";
    }
}

TEST(CameraFrameConverter, JpegFramesOfEverySizeComeOutWhole)
{
    test::TempDir dir;
    for (const CameraFrameSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto file = dir / (std::to_string(size.width) + ".jpg");
        ASSERT_TRUE(test::runFfmpeg("-f lavfi -i color=c=0x4080c0:s=" + std::to_string(size.width) + "x" +
                                    std::to_string(size.height) + ",format=yuvj422p -frames:v 1 -q:v 2 -f mjpeg " +
                                    file.string()));
        const std::string bytes = readFile(file, 16 << 20);
        CameraFrameConverter converter(CameraPixelFormat::mjpeg, size);
        expectFlat(converter.convert(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), size);
    }
}

} // namespace
} // namespace tavren
