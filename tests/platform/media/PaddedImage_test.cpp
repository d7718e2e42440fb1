// Pictures with room for FFmpeg's vector stores: rows 64-byte aligned, a padded tail, and
// a picture kept for reuse only while it still has that buffer (a copy Qt makes on write
// has not).
#include "platform/media/PaddedImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace tavren::media {
namespace {

TEST(PaddedImage, RowsAreAlignedAndTheTailHasRoomForEveryWidth)
{
    for (const QSize size : {QSize(1, 1), QSize(15, 3), QSize(16, 9), QSize(1097, 731), QSize(1594, 845),
                             QSize(1920, 1080), QSize(3840, 2160)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const QImage image = makePaddedImage(size);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(image.bytesPerLine() % 64, 0);
        EXPECT_GE(image.bytesPerLine(), 4 * size.width());
        EXPECT_LT(image.bytesPerLine(), 4 * size.width() + 64);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % 64, 0u);
        EXPECT_EQ(paddedPictureBytes(size), static_cast<std::size_t>(image.bytesPerLine()) * size.height() + 128);
        EXPECT_TRUE(hasPaddedPixels(image));
    }
    EXPECT_TRUE(makePaddedImage({}).isNull());
    EXPECT_TRUE(makePaddedImage({8, 8}, QImage::Format_RGB16).isNull()) << "only 32-bit pictures";
}

TEST(PaddedImage, AReusedPictureKeepsItsBufferOnlyWhileItOwnsIt)
{
    QImage image = makePaddedImage({641, 361});
    const uchar* pixels = image.constBits();
    // Kept: the right size and format, and no other image shares it.
    ASSERT_TRUE(preparePaddedImage(image, {641, 361}));
    EXPECT_EQ(image.constBits(), pixels);
    // Writing through a shared copy detaches into Qt's own, unpadded pixels.
    QImage copy = image;
    copy.bits()[0] = 1;
    EXPECT_FALSE(hasPaddedPixels(copy));
    EXPECT_TRUE(hasPaddedPixels(image));
    ASSERT_TRUE(preparePaddedImage(copy, {641, 361}));
    EXPECT_TRUE(hasPaddedPixels(copy));
    // Shared, it is replaced rather than written under the other holder's feet.
    QImage holder = image;
    ASSERT_TRUE(preparePaddedImage(image, {641, 361}));
    EXPECT_NE(image.constBits(), holder.constBits());
    EXPECT_TRUE(hasPaddedPixels(image));
    // Another size, another format, or a picture Qt made are replaced too.
    QImage plain(641, 361, QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(hasPaddedPixels(plain));
    ASSERT_TRUE(preparePaddedImage(plain, {641, 361}));
    EXPECT_TRUE(hasPaddedPixels(plain));
    ASSERT_TRUE(preparePaddedImage(plain, {640, 360}));
    EXPECT_EQ(plain.size(), QSize(640, 360));
    EXPECT_TRUE(hasPaddedPixels(plain));
}

TEST(PaddedImage, APictureOverACallersBufferGivesItBackWhenTheLastCopyGoes)
{
    const QSize size(333, 77);
    const std::size_t bytes = paddedPictureBytes(size);
    auto* buffer = static_cast<uchar*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
    int released = 0;
    {
        QImage image = paddedImageOver(buffer, bytes, size, QImage::Format_ARGB32_Premultiplied,
                                       [](void* count) { ++*static_cast<int*>(count); }, &released);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(hasPaddedPixels(image));
        const QImage copy = image;
        image = QImage();
        EXPECT_EQ(released, 0);
        EXPECT_TRUE(hasPaddedPixels(copy));
    }
    EXPECT_EQ(released, 1);
    // Too small a buffer makes no picture and keeps the buffer the caller's.
    EXPECT_TRUE(paddedImageOver(buffer, bytes - 1, size, QImage::Format_ARGB32_Premultiplied, nullptr, nullptr).isNull());
    std::free(buffer);
}

} // namespace
} // namespace tavren::media
