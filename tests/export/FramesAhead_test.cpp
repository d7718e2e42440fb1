/*
 * Checks that FramesAhead draws frames through a callback and hands them over in order from
 * next(). The callback runs on a drawing thread beside the test's own calls, so the tests follow
 * it through atomics, or through a vector read once the object is gone. They cover a full run, a
 * drawing that throws and an early end.
 */
#include "export/FramesAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace tavren;

namespace {

// The red channel carries the index, so a test can tell which frame it got; this holds for 0 to
// 255.
QImage frameOfColour(int index)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(index, 0, 0));
    return image;
}

TEST(FramesAhead, HandsOverEveryFrameInOrderDrawingAtMostTwoAhead)
{
    std::atomic<std::int64_t> asked{0}; // calls of next() begun
    std::vector<std::int64_t> drawn; // only the drawing thread touches it until the end
    {
        FramesAhead frames(20, [&](std::int64_t index) -> std::optional<QImage> {
            // Frame i - 2 was asked for before frame i is drawn.
            EXPECT_GE(asked.load(), index - 1) << index;
            drawn.push_back(index);
            if (index % 5 == 3) {
                return std::nullopt; // no slice shows it
            }
            return frameOfColour(static_cast<int>(index));
        });
        for (int index = 0; index < 20; ++index) {
            // Counted before the call, since next() may let the drawing thread begin a frame whose
            // check reads this count.
            ++asked;
            const std::optional<QImage> image = frames.next();
            ASSERT_EQ(image.has_value(), index % 5 != 3) << index;
            if (image) {
                EXPECT_EQ(qRed(image->pixel(0, 0)), index);
            }
        }
        EXPECT_THROW(frames.next(), std::logic_error);
    }
    std::vector<std::int64_t> expected(20);
    for (std::int64_t i = 0; i < 20; ++i) {
        expected[static_cast<std::size_t>(i)] = i;
    }
    EXPECT_EQ(drawn, expected);
}

TEST(FramesAhead, AFailedDrawingReachesTheCallerAtItsFrameAndEndsTheDrawing)
{
    std::atomic<std::int64_t> lastDrawn{-1};
    FramesAhead frames(10, [&](std::int64_t index) -> std::optional<QImage> {
        lastDrawn = index;
        if (index == 2) {
            throw std::runtime_error("unreadable");
        }
        return frameOfColour(static_cast<int>(index));
    });
    EXPECT_TRUE(frames.next().has_value());
    EXPECT_TRUE(frames.next().has_value());
    // Frames 0 and 1 come out first; the exception waits for the third call.
    EXPECT_THROW(frames.next(), std::runtime_error);
    EXPECT_EQ(lastDrawn.load(), 2);
}

TEST(FramesAhead, EndingBeforeTheLastFrameStopsTheDrawing)
{
    std::atomic<std::int64_t> draws{0};
    {
        FramesAhead frames(1000, [&](std::int64_t index) -> std::optional<QImage> {
            ++draws;
            return frameOfColour(static_cast<int>(index % 256));
        });
        frames.next();
    }
    // One frame handed over and two drawn ahead make three.
    EXPECT_LE(draws.load(), 3);
}

} // namespace
