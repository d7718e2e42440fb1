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

// A picture that is to fill a canvas is decoded at the smallest size that still covers the
// canvas in both directions, in its own proportions; never larger than it is, and never
// beyond the decoded-size bound.
TEST(ImageFile, DecodesNoLargerThanItTakesToCoverACanvas)
{
    test::TempDir folder;
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 90));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "picture.jpg").string()), "JPEG", 95));
    QImage wide(maxDecodedImageEdge + 1000, 10, QImage::Format_RGB32);
    wide.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(wide.save(QString::fromStdString((folder / "wide.png").string())));

    struct Case {
        QSize covering;
        QSize expected;
    };
    const Case cases[] = {
        {{400, 200}, {400, 200}},  // the same proportions: the canvas itself
        {{300, 300}, {600, 300}},  // a squarer canvas: its height decides
        {{500, 100}, {500, 250}},  // a wider one: its width decides
        {{1600, 800}, {800, 400}}, // never scaled up
        {{399, 199}, {399, 200}},  // rounded up: the canvas stays covered
    };
    for (const Case& c : cases) {
        const QImage decoded = readImageFile(folder / "picture.jpg", 1 << 20, c.covering);
        EXPECT_EQ(decoded.size(), c.expected) << c.covering.width() << "x" << c.covering.height();
        EXPECT_EQ(decoded.format(), canvasFormat);
        const QRgb middle = decoded.pixel(decoded.width() / 2, decoded.height() / 2);
        EXPECT_NEAR(qRed(middle), 200, 8);
        EXPECT_NEAR(qBlue(middle), 90, 8);
    }
    // A canvas larger than the bound allows still gets a picture within it.
    EXPECT_EQ(readImageFile(folder / "wide.png", 1 << 20, {100000, 10}).size(), QSize(maxDecodedImageEdge, 9));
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
