/*
 * Drives the streaming GIF writer through begin, addFrame and finish into a temporary directory,
 * then decodes the file and compares it with the frames that went in. Delays are checked twice, as
 * values computed by frameDelay and as the centiseconds stored in the file. The test frames carry
 * an index that can be read back from the decoded picture, so a lost or swapped frame shows up.
 * Further tests cover transparency, redrawing just the changed pixels, calls outside the span from
 * begin to finish, cancelling, and writes that fail.
 */
#include "export/StreamingGIFGenerator.h"

#include "export/ExportError.h"
#include "support/FileSizeLimit.h"
#include "support/GifReadBack.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <QPainter>

#include <gtest/gtest.h>


#include <sys/stat.h>

#include <functional>
#include <numeric>
#include <vector>

using namespace tavren;

namespace {

// Returns the description of the ExportError that the call throws, after checking its case. A call
// that throws nothing gives "no failure", which matches none of the expected texts, so a missing
// error fails the comparison. Exceptions of other types pass through and fail the test.
std::string failureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), ExportError::Case::gifGenerationFailed);
        return error.description();
    }
    return "no failure";
}

std::vector<int> delaysOf(const test::DecodedGif& gif)
{
    std::vector<int> delays;
    for (const auto& frame : gif.frames) {
        delays.push_back(frame.delayCentiseconds);
    }
    return delays;
}

TEST(StreamingGIFGenerator, FrameDelaysNeverDriftFromTheFrameRate)
{
    struct Case {
        int frameRate;
        std::vector<double> firstDelays;
    };
    // GIF delays are whole centiseconds, but a frame at 15 fps lasts 6.67. The expected values are
    // the differences between rounded end times: 6.67, 13.33 and 20 round to 7, 13 and 20, which
    // gives 7, 6, 7. The rates 10 and 20 divide 100 evenly, so their delays stay constant.
    const std::vector<Case> cases = {
        {15, {0.07, 0.06, 0.07, 0.07, 0.06, 0.07}},
        {10, {0.10, 0.10, 0.10, 0.10}},
        {20, {0.05, 0.05, 0.05, 0.05}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameRate);
        for (std::size_t i = 0; i < c.firstDelays.size(); ++i) {
            EXPECT_DOUBLE_EQ(StreamingGIFGenerator::frameDelay(static_cast<std::int64_t>(i), c.frameRate),
                             c.firstDelays[i]);
        }
        // One second and ten minutes of frames add up to the exact elapsed time.
        for (const int seconds : {1, 600}) {
            double centiseconds = 0;
            for (std::int64_t i = 0; i < std::int64_t{seconds} * c.frameRate; ++i) {
                centiseconds += StreamingGIFGenerator::frameDelay(i, c.frameRate) * 100;
            }
            // The tolerance covers the floating-point summing alone. Rounding each delay on its
            // own would give 9000 frames of 7, or 63000 centiseconds, where ten minutes are 60000.
            EXPECT_NEAR(centiseconds, seconds * 100.0, 1e-6);
        }
    }
}

TEST(StreamingGIFGenerator, WritesEveryFrameWithItsDelayAndLoopsForever)
{
    test::TempDir dir;
    const auto path = dir / "out.gif";
    // The mask decides the permissions of new files, so it is fixed here to make the check below
    // independent of the environment. It belongs to the whole process and is therefore put back
    // afterwards.
    const mode_t previousMask = umask(022);
    std::vector<QImage> frames;
    {
        StreamingGIFGenerator generator(path, GIFSettings{true}, 15, 15);
        generator.begin();
        for (int i = 0; i < 15; ++i) {
            frames.push_back(test::indexedFrame(160, 90, i * 16));
            generator.addFrame(frames.back());
            EXPECT_EQ(generator.framesAdded(), i + 1);
            // Streamed: the file grows with each frame rather than at the end.
            EXPECT_GT(std::filesystem::file_size(path), static_cast<std::uintmax_t>(i) * 1000);
        }
        EXPECT_EQ(generator.finish(), path);
    }
    umask(previousMask);
    // Under mask 022 a normally created file can be read by others; one created for its owner
    // alone would fail here.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);

    const auto gif = test::readGif(path);
    EXPECT_EQ(gif.width, 160);
    EXPECT_EQ(gif.height, 90);
    // A stored loop count of 0 means repeat without end. A file without the looping extension
    // reads back as nullopt instead.
    EXPECT_EQ(gif.loopCount, 0);
    ASSERT_EQ(gif.frames.size(), 15u);
    const auto delays = delaysOf(gif);
    EXPECT_EQ(std::vector<int>(delays.begin(), delays.begin() + 6), (std::vector<int>{7, 6, 7, 7, 6, 7}));
    // Fifteen frames at 15 fps last one second: five rounds of 7 + 6 + 7 make 100 centiseconds.
    EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), 100);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // A GIF frame is limited to a palette of 256 colours, so the picture is compared within an
        // average error and its index exactly.
        EXPECT_LT(test::meanColourError(frames[i], gif.frames[i].image), 4.0);
        EXPECT_EQ(test::frameIndexOf(gif.frames[i].image), i * 16);
    }
}

TEST(StreamingGIFGenerator, GifThatPlaysOnceHasNoLoopingExtension)
{
    test::TempDir dir;
    StreamingGIFGenerator generator(dir / "once.gif", GIFSettings{false}, 10, 2);
    generator.begin();
    generator.addFrame(test::indexedFrame(64, 48, 0));
    generator.addFrame(test::indexedFrame(64, 48, 1));
    generator.finish();
    const auto gif = test::readGif(dir / "once.gif");
    EXPECT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(delaysOf(gif), (std::vector<int>{10, 10}));
    EXPECT_EQ(gif.loopCount, std::nullopt);
}

TEST(StreamingGIFGenerator, TranslucentCanvasPixelsKeepTheirColour)
{
    // A premultiplied canvas stores a colour at 60 % opacity darkened; the GIF must show
    // the colour itself, and pixels less than half opaque as transparent.
    QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
    // Alpha 153 of 255 is 60 %, so the premultiplied canvas holds about (120, 72, 24). Writing
    // those stored values without dividing by the alpha would miss the expected (200, 120, 40) by
    // far more than the tolerance of 3.
    canvas.fill(QColor(200, 120, 40, 153));
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x) {
            // Alpha 40 lies well below half of 255, so the right half of the canvas must come out
            // fully transparent.
            canvas.setPixelColor(x, y, QColor(10, 200, 10, 40));
        }
    }
    test::TempDir dir;
    StreamingGIFGenerator generator(dir / "alpha.gif", GIFSettings{true}, 20, 1);
    generator.begin();
    generator.addFrame(canvas);
    generator.finish();
    const auto gif = test::readGif(dir / "alpha.gif");
    ASSERT_EQ(gif.frames.size(), 1u);
    const QImage& frame = gif.frames[0].image;
    const QColor colour = frame.pixelColor(5, 5);
    EXPECT_EQ(colour.alpha(), 255);
    EXPECT_NEAR(colour.red(), 200, 3);
    EXPECT_NEAR(colour.green(), 120, 3);
    EXPECT_NEAR(colour.blue(), 40, 3);
    EXPECT_EQ(frame.pixelColor(30, 5).alpha(), 0);
    EXPECT_EQ(gif.frames[0].disposalMode, 2) << "a transparent area must not show the frame before";
}

TEST(StreamingGIFGenerator, FramesOverAnOpaqueFrameHoldOnlyWhatChanged)
{
    const QImage base = test::indexedFrame(160, 90, 3);
    // The image is taken by value, so painting leaves the caller's picture unchanged. The
    // temporary painter ends with its statement, before the image is returned.
    const auto withSquare = [](QImage image, QRect square, QColor colour) {
        QPainter(&image).fillRect(square, colour);
        return image;
    };
    const QRect hole(100, 20, 30, 30);
    QImage holed = base.copy();
    {
        QPainter painter(&holed);
        // With the default mode, filling with a transparent colour would change nothing. Clear
        // sets the pixels themselves to transparent.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(hole, Qt::transparent);
    }
    struct Case {
        const char* what;
        QImage frame;
        int drawnPixels; // the pixels the file holds of the frame
    };
    const int whole = 160 * 90;
    // These are successive frames of one GIF, so each count depends on the frame before and the
    // order matters. A repeated frame holds 0 pixels. The frame with the hole holds all 14400 -
    // 900 = 13500 opaque pixels, since drawing over an opaque frame cannot make an area
    // transparent again. The frame after it is stored whole, and the last one holds 25 + 100 = 125
    // pixels.
    const std::vector<Case> cases = {
        {"the first frame", base, whole},
        {"a square changed", withSquare(base, QRect(40, 50, 20, 10), QColor(250, 140, 20)), 20 * 10},
        {"nothing changed", withSquare(base, QRect(40, 50, 20, 10), QColor(250, 140, 20)), 0},
        {"see-through pixels", holed, whole - 30 * 30},
        {"opaque after see-through", base, whole},
        {"two squares changed",
         withSquare(withSquare(base, QRect(10, 60, 5, 5), Qt::green), QRect(140, 70, 10, 10), Qt::blue),
         5 * 5 + 10 * 10},
    };
    test::TempDir dir;
    StreamingGIFGenerator generator(dir / "over.gif", GIFSettings{true}, 10, static_cast<std::int64_t>(cases.size()));
    generator.begin();
    for (const Case& c : cases) {
        generator.addFrame(c.frame);
    }
    generator.finish();

    const auto gif = test::readGif(dir / "over.gif");
    ASSERT_EQ(gif.frames.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The image is what a viewer shows after this frame, while drawnPixels counts what the
        // file stores for it. Both are needed: a frame that stores nothing must still show the
        // full picture.
        const test::GifFrame& shown = gif.frames[i];
        EXPECT_EQ(shown.drawnPixels, cases[i].drawnPixels);
        EXPECT_LT(test::meanColourError(cases[i].frame, shown.image), 4.0);
        EXPECT_EQ(test::frameIndexOf(shown.image), 3);
        // What a viewer shows is transparent exactly where the frame is.
        EXPECT_EQ(shown.image.pixelColor(hole.center()).alpha(), cases[i].frame.pixelColor(hole.center()).alpha());
    }
}

TEST(StreamingGIFGenerator, CallsOutOfOrderFailWithTheirTexts)
{
    test::TempDir dir;
    const auto path = dir / "order.gif";
    const std::string notInitialized = "GIF generation failed: GIF destination not initialized";
    StreamingGIFGenerator generator(path, GIFSettings{true}, 15, 3);
    EXPECT_EQ(failureText([&] { generator.addFrame(test::indexedFrame(32, 32, 0)); }), notInitialized);
    EXPECT_EQ(failureText([&] { generator.finish(); }), notInitialized);
    generator.cancel(); // no file yet: nothing to report
    EXPECT_FALSE(std::filesystem::exists(path));

    generator.begin();
    generator.addFrame(test::indexedFrame(32, 32, 0));
    generator.finish();
    // A completed generator gives the same error as one that has not begun. The frame count and
    // the file must stay as finish left them.
    EXPECT_EQ(failureText([&] { generator.finish(); }), notInitialized);
    EXPECT_EQ(failureText([&] { generator.addFrame(test::indexedFrame(32, 32, 1)); }), notInitialized);
    EXPECT_EQ(generator.framesAdded(), 1);
    EXPECT_EQ(test::readGif(path).frames.size(), 1u);
}

TEST(StreamingGIFGenerator, CancelDeletesThePartialFileAndEndsTheGenerator)
{
    test::TempDir dir;
    const auto path = dir / "cancelled.gif";
    StreamingGIFGenerator generator(path, GIFSettings{true}, 15, 10);
    generator.begin();
    generator.addFrame(test::indexedFrame(64, 48, 0));
    generator.addFrame(test::indexedFrame(64, 48, 1));
    ASSERT_TRUE(std::filesystem::exists(path));
    generator.cancel();
    EXPECT_FALSE(std::filesystem::exists(path));
    // Cancel also ends the generator, so a frame that arrives afterwards is refused with the same
    // text as before begin.
    EXPECT_EQ(failureText([&] { generator.addFrame(test::indexedFrame(64, 48, 2)); }),
              "GIF generation failed: GIF destination not initialized");
    EXPECT_FALSE(std::filesystem::exists(path)) << "a late frame must not bring the file back";
}

TEST(StreamingGIFGenerator, FileFailuresBecomeGifGenerationErrors)
{
    test::TempDir dir;
    {
        // The folder "missing" is not created, so begin cannot create its file.
        StreamingGIFGenerator generator(dir / "missing" / "out.gif", GIFSettings{true}, 15, 1);
        EXPECT_EQ(failureText([&] { generator.begin(); }), "GIF generation failed: Failed to create GIF destination");
    }
    {
        // Nothing to show: no GIF can be completed, and the file stays for cancel.
        StreamingGIFGenerator generator(dir / "empty.gif", GIFSettings{true}, 15, 0);
        generator.begin();
        EXPECT_EQ(failureText([&] { generator.finish(); }),
                  "GIF generation failed: Failed to finalize GIF: A GIF needs at least one frame");
        EXPECT_TRUE(std::filesystem::exists(dir / "empty.gif"));
        generator.cancel();
        EXPECT_FALSE(std::filesystem::exists(dir / "empty.gif"));
    }
    {
        StreamingGIFGenerator generator(dir / "sizes.gif", GIFSettings{true}, 15, 2);
        generator.begin();
        // The first frame sets the size to 64 by 48. The swapped size and the empty image are then
        // refused without spoiling the file: the count stays at 1 and finish still succeeds.
        generator.addFrame(test::indexedFrame(64, 48, 0));
        EXPECT_TRUE(failureText([&] { generator.addFrame(test::indexedFrame(48, 64, 1)); })
                        .starts_with("GIF generation failed: Failed to add GIF frame: "));
        EXPECT_EQ(failureText([&] { generator.addFrame(QImage()); }),
                  "GIF generation failed: Failed to add GIF frame: The GIF frame is empty");
        EXPECT_EQ(generator.framesAdded(), 1);
        generator.finish();
        EXPECT_EQ(test::readGif(dir / "sizes.gif").frames.size(), 1u);
    }
    {
        // A full disk: the failure names its cause, the failed frame is not counted and the
        // file cannot be completed.
        StreamingGIFGenerator generator(dir / "full.gif", GIFSettings{true}, 15, 2);
        generator.begin();
        {
            // The limit is confined to this inner block, so the errors checked after it come from
            // the state the failed write left behind and not from the limit itself.
            test::FileSizeLimit limit(2000);
            // The system's reason or giflib's ("Write failed (disk full?)"), whichever reaches us.
            const std::string failure = failureText([&] { generator.addFrame(test::indexedFrame(320, 240, 0)); });
            const std::string cause = "GIF generation failed: Failed to add GIF frame: Couldn't write a GIF frame: ";
            // The text must go on after the prefix, otherwise the cause would be missing.
            EXPECT_TRUE(failure.starts_with(cause) && failure.size() > cause.size()) << failure;
        }
        EXPECT_EQ(generator.framesAdded(), 0);
        EXPECT_EQ(failureText([&] { generator.addFrame(test::indexedFrame(320, 240, 1)); }),
                  "GIF generation failed: Failed to add GIF frame: The GIF file is not open for writing");
        EXPECT_EQ(failureText([&] { generator.finish(); }),
                  "GIF generation failed: Failed to finalize GIF: The GIF file is incomplete after a failed write");
        generator.cancel();
        EXPECT_FALSE(std::filesystem::exists(dir / "full.gif"));
    }
}

} // namespace
