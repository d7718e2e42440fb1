#include "platform/canvas/Canvas.h"
#include "platform/canvas/ImageFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavren;

TEST(ImageFile, DecodesIntoTheCanvasFormatAndBoundsTheDecodedSize)
{
    test::TempDir folder;
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(small.save(QString::fromStdString((folder / "small.png").string())));
    // Wider than any decoded image may be: it arrives scaled down in its own proportions.
    QImage wide(maxDecodedImageEdge + 1000, 10, QImage::Format_RGB32);
    wide.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(wide.save(QString::fromStdString((folder / "wide.png").string())));

    const QImage decoded = readImageFile(folder / "small.png", 1 << 20);
    EXPECT_EQ(decoded.size(), QSize(30, 20));
    EXPECT_EQ(decoded.format(), canvasFormat);
    EXPECT_EQ(decoded.pixel(5, 5), qRgb(10, 200, 30));
    const QImage bounded = readImageFile(folder / "wide.png", 1 << 20);
    EXPECT_EQ(bounded.width(), maxDecodedImageEdge);
    EXPECT_EQ(bounded.height(), 9);
}

TEST(ImageFile, RefusesFilesThatAreNoImagesOrTooLarge)
{
    test::TempDir folder;
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QString::fromStdString((folder / "small.png").string())));
    writeFile(folder / "text.png", "not an image at all");
    EXPECT_THROW(readImageFile(folder / "text.png", 1 << 20), FileError);
    EXPECT_THROW(readImageFile(folder / "small.png", 10), FileError); // over the cap
    EXPECT_THROW(readImageFile(folder / "missing.png", 1 << 20), FileError);
    EXPECT_THROW(readImageFile(folder.path(), 1 << 20), FileError);
}
