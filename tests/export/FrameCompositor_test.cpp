/*
 * Checks the steps that turn recordings into the parts of an export frame: placing and zooming the
 * video, preparing the readers, reading screen and camera frames, and drawing the layer behind the
 * video. Most tests hand the compositor fake recordings through an opener keyed by file name,
 * which lets them fail chosen reads and see the decode size asked for. The compositor keeps state
 * between calls, namely a count of failed reads, the last good frame and the base layer. Comparing
 * cacheKey values tells a kept image from one drawn anew.
 */
#include "export/FrameCompositor.h"

#include "export/ExportError.h"
#include "export/ExportFrameFixtures.h"
#include "platform/DebugLog.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stop_token>
#include <thread>

using namespace tavren;
using namespace tavren::testing;

namespace {

constexpr double near = 1e-9;

void expectRect(const QRectF& got, const QRectF& expected, const std::string& label)
{
    EXPECT_NEAR(got.x(), expected.x(), near) << label;
    EXPECT_NEAR(got.y(), expected.y(), near) << label;
    EXPECT_NEAR(got.width(), expected.width(), near) << label;
    EXPECT_NEAR(got.height(), expected.height(), near) << label;
}

// The recordings are held by shared pointer so that a test can still reach them after prepare, to
// make later reads fail or to look at the decode size that was requested.
struct PreparedCompositor {
    std::shared_ptr<FakeRecording> screen = std::make_shared<FakeRecording>();
    std::shared_ptr<FakeRecording> camera = std::make_shared<FakeRecording>();
    // Must stay declared after the two recordings: members are initialised in declaration order,
    // and the opener built for this one takes both pointers.
    FrameCompositor compositor;

    // A screen size of nullopt stands for a recording without a video track, while 0 by 0 is a
    // track whose size is unknown. Since prepare runs in here, its exceptions come out of the
    // constructor.
    explicit PreparedCompositor(std::optional<QSizeF> screenSize, QSizeF output = {1920, 1080}, double maxZoom = 1,
                                bool withCamera = false)
        : compositor(fakeOpener({{"screen.mov", screen}, {"camera.mov", camera}}))
    {
        // The fakes have to be filled in before prepare is called, because prepare already depends
        // on the track size.
        screen->trackSize = screenSize;
        screen->picture = solidPicture({64, 40}, Qt::green);
        camera->trackSize = QSizeF(64, 48);
        camera->picture = solidPicture({64, 48}, Qt::blue);
        compositor.prepare("screen.mov", withCamera ? std::optional<std::filesystem::path>("camera.mov") : std::nullopt,
                           output, maxZoom);
    }
};

// The colour matches the qRgb(0x33, 0x66, 0xCC) that the pixel tests expect. An intensity of 0
// leaves the shadow out altogether.
BackgroundSettings solidBackground(double shadowIntensity)
{
    BackgroundSettings settings;
    settings.backgroundType = BackgroundType::color;
    settings.solidColor = "#3366CC";
    settings.cornerRadius = 20;
    settings.shadow.intensity = shadowIntensity;
    return settings;
}

} // namespace

TEST(FrameCompositorGeometry, ZoomedRectPutsTheFocusOnTheCentreAndKeepsTheRectCovered)
{
    const QRectF rect(100, 50, 800, 450);
    struct Case {
        double zoom;
        QPointF focus;
        QRectF expected;
    };
    // The zoomed rect is placed so that the focus falls on the centre of the original, (500, 275),
    // then held so that no edge moves inside it. For zoom 4 and focus (0.25, 0.75) the left is 500
    // - 0.25 * 3200 = -300 and the top 275 - 0.75 * 1800 = -1075. For zoom 2 and focus (0, 0) the
    // left would be 500 and is held at 100.
    const Case cases[] = {
        {1, {0.2, 0.9}, rect},                       // no zoom: unchanged
        {0.5, {0.2, 0.9}, rect},                     // below 1 as well
        {2, {0, 0}, {100, 50, 1600, 900}},           // top-left corner: edges on the rect's left and top
        {2, {1, 1}, {-700, -400, 1600, 900}},        // bottom-right corner: right and bottom edges meet the rect's
        {2, {0.5, 0.5}, {-300, -175, 1600, 900}},    // centred
        {4, {0.25, 0.75}, {-300, -1075, 3200, 1800}}, // the focus lands on the rect's centre
    };
    for (const Case& c : cases) {
        const std::string label = "zoom " + std::to_string(c.zoom);
        expectRect(FrameCompositor::zoomedRect(rect, c.zoom, c.focus), c.expected, label);
        if (c.zoom > 1) {
            const QRectF zoomed = FrameCompositor::zoomedRect(rect, c.zoom, c.focus);
            // Whatever the focus, the enlarged rect has to cover the original one, or a strip
            // beside the video would be left empty.
            EXPECT_TRUE(zoomed.contains(rect)) << label;
        }
    }
}

TEST(FrameCompositorGeometry, VideoRectFitsTheVideoInsideThePaddingAndCentresIt)
{
    struct Case {
        std::optional<QSizeF> video;
        QSizeF output;
        double padding;
        QRectF expected;
    };
    // The video is scaled by the smaller of the two ratios that fit it into the padded area. In
    // the last case that area is 1728 by 888, the ratios are 0.675 and 0.555, and 0.555 gives
    // 1420.8 by 888. Centring then puts the left at (1920 - 1420.8) / 2 = 249.6.
    const Case cases[] = {
        {QSizeF(1920, 1080), {1920, 1080}, 0, {0, 0, 1920, 1080}},    // fills the output exactly
        {QSizeF(1024, 768), {1920, 1080}, 0, {240, 0, 1440, 1080}},   // 4:3 pillar-boxed
        {std::nullopt, {1920, 1080}, 0, {0, 0, 1920, 1080}},          // unknown size: 16:9
        {std::nullopt, {1000, 1000}, 0, {0, 218.75, 1000, 562.5}},    // unknown size letter-boxed
        {QSizeF(2560, 1600), {1920, 1080}, 96, {249.6, 96, 1420.8, 888}}, // padding setting 10
    };
    for (const Case& c : cases) {
        // An unknown size is passed as 0 by 0, not as nullopt, because without a video track
        // prepare would throw before any rect could be asked for.
        PreparedCompositor prepared(c.video.value_or(QSizeF(0, 0)), c.output);
        const std::string label = std::to_string(c.output.width()) + " pad " + std::to_string(c.padding);
        expectRect(prepared.compositor.videoRect(c.padding), c.expected, label);
    }
}

TEST(FrameCompositorPrepare, DecodesJustEnoughPixelsForTheLargestZoom)
{
    // The output is 1920 / 2560 = 0.75 of the track's width, and zoom 2 makes that 1.5, hence 3840
    // by 2400. The track's shape is kept, so the decoded height can exceed what the output needs,
    // as with 800 for a 720 output below.
    PreparedCompositor zoomed(QSizeF(2560, 1600), {1920, 1080}, 2);
    ASSERT_TRUE(zoomed.screen->decodeSize);
    EXPECT_DOUBLE_EQ(zoomed.screen->decodeSize->width(), 3840);
    EXPECT_DOUBLE_EQ(zoomed.screen->decodeSize->height(), 2400);
    // The reported video size stays that of the track, whatever size the frames are decoded at.
    EXPECT_EQ(zoomed.compositor.videoSize(), QSizeF(2560, 1600));

    PreparedCompositor flat(QSizeF(2560, 1600), {1280, 720}, 1);
    ASSERT_TRUE(flat.screen->decodeSize);
    EXPECT_DOUBLE_EQ(flat.screen->decodeSize->width(), 1280);
    EXPECT_DOUBLE_EQ(flat.screen->decodeSize->height(), 800);

    // A size of 0 cannot be scaled: frames come at their own size.
    PreparedCompositor unknown(QSizeF(0, 0), {1280, 720}, 1);
    EXPECT_FALSE(unknown.screen->decodeSize);
}

TEST(FrameCompositorPrepare, FailsWithoutAScreenVideoTrackAndPassesReadErrorsOn)
{
    try {
        PreparedCompositor prepared(std::nullopt);
        FAIL() << "prepared without a video track";
    } catch (const ExportError& error) {
        EXPECT_EQ(error, ExportError::noVideoSource());
    }
    // This opener knows no files. The error from opening must arrive as it is, not turned into the
    // missing-track error above.
    FrameCompositor compositor(fakeOpener({}));
    EXPECT_THROW(compositor.prepare("missing.mov", std::nullopt, {640, 360}, 1), MediaError);
}

TEST(FrameCompositorFrames, BridgesTwentyNineFailedReadsAndFailsTheThirtieth)
{
    PreparedCompositor prepared(QSizeF(64, 40));
    FrameCompositor& compositor = prepared.compositor;
    FakeRecording& screen = *prepared.screen;
    // Reads are counted from 1. The first succeeds, and reads 2 to 31 are thirty failures in a
    // row, the last of which must no longer be bridged.
    for (int read = 2; read <= 31; ++read) {
        screen.failingReads.insert(read);
    }
    DebugLogCapture log;

    const std::optional<QImage> good = compositor.videoFrame(MediaTime::fromSeconds(11.0));
    ASSERT_TRUE(good);
    for (int failure = 1; failure <= 29; ++failure) {
        const std::optional<QImage> bridged = compositor.videoFrame(MediaTime::fromSeconds(11 + failure / 30.0));
        ASSERT_TRUE(bridged) << failure;
        // An equal cacheKey shows that the last good image itself is handed out again, not a newly
        // made one.
        EXPECT_EQ(bridged->cacheKey(), good->cacheKey()) << failure;
        EXPECT_EQ(compositor.consecutiveVideoFrameFailures(), failure);
    }
    EXPECT_TRUE(log.contains("[FrameCompositor] Failed to extract video frame: damaged sample 2"));
    try {
        compositor.videoFrame(MediaTime::fromSeconds(12.9));
        FAIL() << "the thirtieth failure was bridged";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), ExportError::Case::encodingFailed);
        // The time in the message is cut down to whole seconds: 12.9 is reported as 12.
        EXPECT_EQ(error.description(), "Encoding failed: The recording couldn't be read around 12 seconds");
    }
}

TEST(FrameCompositorFrames, ASuccessfulReadStartsTheCountAfreshAndEarlyFailuresBridgeWithNothing)
{
    PreparedCompositor prepared(QSizeF(64, 40));
    FrameCompositor& compositor = prepared.compositor;
    // Reads 1-29 fail (nothing to bridge with yet), 30 succeeds, 31-59 fail again.
    for (int read = 1; read <= 59; ++read) {
        // There are 58 failures in all, far beyond the limit, but no more than 29 in a row. The
        // test passes only if the success at read 30 sets the count back to zero.
        if (read != 30) {
            prepared.screen->failingReads.insert(read);
        }
    }
    for (int read = 1; read <= 29; ++read) {
        EXPECT_FALSE(compositor.videoFrame(MediaTime::fromSeconds(read / 30.0))) << read;
    }
    EXPECT_TRUE(compositor.videoFrame(MediaTime::fromSeconds(1)));
    EXPECT_EQ(compositor.consecutiveVideoFrameFailures(), 0);
    for (int read = 31; read <= 59; ++read) {
        // The same number of failures now yields an image each time, because the frame from read
        // 30 is there to bridge with.
        EXPECT_TRUE(compositor.videoFrame(MediaTime::fromSeconds(read / 30.0))) << read;
    }
}

TEST(FrameCompositorFrames, CameraFramesAreOptionalAndTheirFailuresLeaveThemOut)
{
    PreparedCompositor withoutCamera(QSizeF(64, 40));
    EXPECT_FALSE(withoutCamera.compositor.hasCameraReader());
    EXPECT_FALSE(withoutCamera.compositor.cameraFrame(MediaTime::fromSeconds(1)));

    PreparedCompositor withCamera(QSizeF(64, 40), {640, 360}, 1, true);
    EXPECT_TRUE(withCamera.compositor.hasCameraReader());
    EXPECT_FALSE(withCamera.camera->decodeSize); // the camera is read at full size
    withCamera.camera->failingReads = {2};
    DebugLogCapture log;
    EXPECT_TRUE(withCamera.compositor.cameraFrame(MediaTime::fromSeconds(1)));
    // Unlike a screen frame, a failed camera frame is not replaced by the previous one. The result
    // is empty, nothing is thrown, and the next read works again.
    EXPECT_FALSE(withCamera.compositor.cameraFrame(MediaTime::fromSeconds(2)));
    EXPECT_TRUE(log.contains("[FrameCompositor] Failed to extract camera frame: damaged sample 2"));
    EXPECT_TRUE(withCamera.compositor.cameraFrame(MediaTime::fromSeconds(3)));
}

// Reads of a real recording give way to the export that prepared them: once its stop is
// requested the next frame is a cancel, not a bridged read failure. The next export's own
// token reads the same file again, from the frame tasks' other threads too.
TEST(FrameCompositorFrames, AStoppedExportReadsNoMoreAndTheNextExportReadsAgain)
{
    test::TempDir dir;
    writeTestMovie(dir / "screen.mov", test::recordingMovie(320, 240, 10, 30));
    FrameCompositor compositor;
    // Gives -1 when no image came back, so that a lost frame shows up as a wrong index. The movie
    // has ten frames a second, so 0.5 s is frame 5 and 2.5 s is frame 25.
    const auto indexAt = [&](double seconds) {
        const std::optional<QImage> image = compositor.videoFrame(MediaTime::fromSeconds(seconds));
        return image ? test::frameIndexOf(*image) : -1;
    };

    std::stop_source first;
    compositor.prepare(dir / "screen.mov", std::nullopt, {320, 240}, 1, first.get_token());
    EXPECT_EQ(indexAt(0.5), 5);
    first.request_stop();
    try {
        compositor.videoFrame(MediaTime::fromSeconds(0.6));
        FAIL() << "a stopped export read on";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), ExportError::Case::cancelled);
    }
    // A cancel is not a damaged recording and must leave the failure count alone.
    EXPECT_EQ(compositor.consecutiveVideoFrameFailures(), 0);

    // A stop source cannot be reset once stopped, so the next export needs its own. Preparing the
    // same compositor again replaces the old token.
    std::stop_source second;
    compositor.prepare(dir / "screen.mov", std::nullopt, {320, 240}, 1, second.get_token());
    EXPECT_EQ(indexAt(0.6), 6);
    int jumped = -1;
    // Joining at once means that jumped is read only after the thread has ended, and that the
    // compositor is used by one thread at a time.
    std::thread([&] { jumped = indexAt(2.5); }).join(); // a jump opens the file again there
    EXPECT_EQ(jumped, 25);
}

TEST(FrameCompositorBaseLayer, IsDrawnOnceUntilItsSettingsOrPlaceChange)
{
    PreparedCompositor prepared(QSizeF(1920, 1080), {640, 360});
    FrameCompositor& compositor = prepared.compositor;
    const BackgroundSettings settings = solidBackground(50);
    const QRectF rect = compositor.videoRect(32);

    const std::optional<QImage> first = compositor.baseLayer(settings, rect);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(640, 360));
    EXPECT_EQ(compositor.baseLayer(settings, rect)->cacheKey(), first->cacheKey());

    BackgroundSettings turned = settings;
    turned.shadow.angle = 45;
    const std::optional<QImage> redrawn = compositor.baseLayer(turned, rect);
    EXPECT_NE(redrawn->cacheKey(), first->cacheKey());
    // Moving the left and right edges in by one pixel each is enough to need a new layer, as the
    // shadow is drawn for that exact place.
    EXPECT_NE(compositor.baseLayer(turned, rect.adjusted(1, 0, -1, 0))->cacheKey(), redrawn->cacheKey());

    // A reset takes effect before the next frame: the same settings are drawn anew.
    const qint64 beforeReset = compositor.baseLayer(turned, rect)->cacheKey();
    // Gives the smoother a value, so that the reset has something visible to clear.
    compositor.cursorSmoother.update({5, 5}, 1, 0.5);
    compositor.reset();
    // The reset is only noted at first. The kept layer stays in use until applyPendingReset runs,
    // which then drops both the layer and the smoother's value.
    EXPECT_EQ(compositor.baseLayer(turned, rect)->cacheKey(), beforeReset);
    compositor.applyPendingReset();
    EXPECT_FALSE(compositor.cursorSmoother.value);
    EXPECT_NE(compositor.baseLayer(turned, rect)->cacheKey(), beforeReset);
}

// The decoded picture is not kept beside the base layer made from it: a base layer for
// another place reads the file again, and shows it.
TEST(FrameCompositorBaseLayer, KeepsNoDecodedPictureBesideIt)
{
    test::TempDir dir;
    const auto path = dir / "picture.png";
    // Writes to the same path each time, so the settings stay equal while the file's content
    // changes. That is what separates a kept layer from a fresh read of the file.
    const auto savePicture = [&](Qt::GlobalColor colour) {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "PNG"));
    };
    PreparedCompositor prepared(QSizeF(1920, 1080), {640, 360});
    FrameCompositor& compositor = prepared.compositor;
    BackgroundSettings settings;
    settings.backgroundType = BackgroundType::image;
    settings.customImagePath = path.string();
    const QRectF rect = compositor.videoRect(32);

    savePicture(Qt::green);
    EXPECT_EQ(compositor.baseLayer(settings, rect)->pixel(2, 2), qRgb(0, 255, 0));
    savePicture(Qt::red);
    EXPECT_EQ(compositor.baseLayer(settings, rect)->pixel(2, 2), qRgb(0, 255, 0)) << "the layer itself is kept";
    // The changed rect forces a new layer. A decoded picture kept from the first call would still
    // show green here. Pixel (2, 2) lies in the padding, clear of the video.
    EXPECT_EQ(compositor.baseLayer(settings, rect.adjusted(1, 0, -1, 0))->pixel(2, 2), qRgb(255, 0, 0));
}

TEST(FrameCompositorBaseLayer, ShowsTheBackgroundAroundTheVideoAndAShadowOnlyWithIntensity)
{
    PreparedCompositor prepared(QSizeF(1920, 1080), {640, 360});
    FrameCompositor& compositor = prepared.compositor;
    const QRectF rect = compositor.videoRect(64);
    const QRgb background = qRgb(0x33, 0x66, 0xCC);

    // Without a shadow there is no black backing either: even the centre, which the video will
    // cover, has the background colour.
    const QImage plain = *compositor.baseLayer(solidBackground(0), rect);
    for (const QPoint at : {QPoint(10, 10), QPoint(320, 180), QPoint(630, 350)}) {
        EXPECT_EQ(plain.pixel(at), background) << at.x();
    }

    const QImage shadowed = *compositor.baseLayer(solidBackground(100), rect);
    EXPECT_EQ(shadowed.pixel(320, 180), qRgb(0, 0, 0)); // the backing under the video
    EXPECT_EQ(shadowed.pixel(10, 10), background);       // far from the video
    // The default shadow falls down and to the left (135°): darker just below the video's
    // bottom-left part than just above its top-right part.
    const QRgb below = shadowed.pixel(static_cast<int>(rect.left()) + 40, static_cast<int>(rect.bottom()) + 4);
    // Both samples lie about four pixels outside the video. Blue is the background's strongest
    // channel, so darkening by the shadow shows most clearly there.
    const QRgb above = shadowed.pixel(static_cast<int>(rect.right()) - 40, static_cast<int>(rect.top()) - 4);
    EXPECT_LT(qBlue(below), qBlue(above));
    EXPECT_LT(qBlue(below), qBlue(background));
}

TEST(FrameCompositorCanvas, MakesTransparentCanvasesOfWholePixelsOrNone)
{
    // Fractions are cut off, not rounded up: 100.7 by 50.2 gives 100 by 50.
    const QImage canvas = FrameCompositor::makeBitmapContext({100.7, 50.2});
    ASSERT_FALSE(canvas.isNull());
    EXPECT_EQ(canvas.size(), QSize(100, 50));
    EXPECT_EQ(canvas.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(canvas.pixel(50, 25)), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Sizes that are zero, negative, not finite or too large for an int must give a null image, so
    // callers have to check isNull before painting.
    for (const QSizeF size : {QSizeF(0, 10), QSizeF(nan, 10), QSizeF(10, inf), QSizeF(1e20, 10), QSizeF(-5, 10)}) {
        EXPECT_TRUE(FrameCompositor::makeBitmapContext(size).isNull()) << size.width() << "x" << size.height();
    }
}
