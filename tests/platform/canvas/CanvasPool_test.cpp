#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tavren;

// A buffer goes back to the pool only when no image uses it any more: handing out one that
// a frame still on its way to the encoder holds would draw the next frame over it.
TEST(CanvasPool, ReusesOnlyTheBuffersNoImageHolds)
{
    std::optional<CanvasPool> pool(std::in_place, 2);
    const QSize size(64, 32);
    QImage first = pool->take(size);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), canvasFormat);
    EXPECT_EQ(first.pixel(5, 5), 0u) << "a new canvas is transparent";
    first.fill(Qt::red);
    const uchar* firstPixels = first.constBits();

    QImage copy = first;
    first = QImage();
    const QImage second = pool->take(size);
    EXPECT_NE(second.constBits(), firstPixels) << "a copy still holds it";

    copy = QImage();
    QImage third = pool->take(size);
    EXPECT_EQ(third.constBits(), firstPixels);
    EXPECT_EQ(third.pixelColor(5, 5), QColor(Qt::red)) << "a reused canvas keeps what it held";
    {
        // Drawing on it draws in place: the reuse is not undone by a hidden copy.
        QPainter painter(&third);
        painter.fillRect(third.rect(), Qt::blue);
    }
    EXPECT_EQ(third.constBits(), firstPixels);

    third = QImage();
    EXPECT_EQ(pool->take(QSize(32, 64)).pixel(5, 5), 0u) << "another size gets a new canvas";
    EXPECT_TRUE(pool->take(QSize(0, 10)).isNull());

    // Images outlive their pool.
    QImage last = pool->take(size);
    pool.reset();
    last.fill(Qt::green);
    EXPECT_EQ(last.pixelColor(63, 31), QColor(Qt::green));
}
