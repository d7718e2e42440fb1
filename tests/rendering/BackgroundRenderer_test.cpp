#include "rendering/BackgroundRenderer.h"

#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "platform/canvas/Canvas.h"
#include "models/BuiltInWallpaper.h"
#include "support/TempDir.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <thread>

using namespace tavren;

namespace {

// Colours compared as 0 ... 255 components, within `tolerance`.
void expectColour(QRgb pixel, int red, int green, int blue, int tolerance, const std::string& where)
{
    // Alpha is not compared: a fully transparent pixel passes as black. Tests for which opacity
    // matters check qAlpha as well.
    EXPECT_NEAR(qRed(pixel), red, tolerance) << where;
    EXPECT_NEAR(qGreen(pixel), green, tolerance) << where;
    EXPECT_NEAR(qBlue(pixel), blue, tolerance) << where;
}

// An image of three equal bands, red, green and blue, side by side or stacked.
QImage threeBands(QSize size, bool sideBySide)
{
    // QImage leaves new pixels uninitialised, so the bands have to cover the whole image. They do
    // when the divided side is a multiple of 3, as with the 300 used here: bands start at 0, 100
    // and 200.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const QRect band = sideBySide ? QRect(i * size.width() / 3, 0, size.width() / 3, size.height())
                                      : QRect(0, i * size.height() / 3, size.width(), size.height() / 3);
        painter.fillRect(band, colours[i]);
    }
    return image;
}

// Writes PNG data whatever extension the name has, and returns the full path as the settings
// expect it. A failed save is reported but does not stop the test, which then goes on with a path
// that may lead to no usable picture.
std::string saved(const QImage& image, const test::TempDir& folder, const std::string& name)
{
    const std::string path = (folder / name).string();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

// Sets only the type and the path. The blur keeps its default, under which pictures are drawn
// sharp and undarkened, so colours can be compared directly.
BackgroundSettings imageBackground(const std::string& path)
{
    BackgroundSettings settings;
    settings.backgroundType = BackgroundType::image;
    settings.customImagePath = path;
    return settings;
}

} // namespace

TEST(BackgroundRenderer, AspectFillCutsTheOverflowEvenlyOnBothSides)
{
    struct Case {
        QSizeF image, canvas;
        QRectF expected;
    };
    // The larger of the two side ratios is the scale, and the overflow is halved. For 3840x2160 on
    // 1080x1080 the ratios are 0.28 and 0.5, so the picture becomes 1920x1080 and starts at (1080
    // - 1920) / 2 = -420.
    const Case cases[] = {
        {{300, 100}, {100, 100}, {-100, 0, 300, 100}}, // wider: cut left and right
        {{100, 300}, {100, 100}, {0, -100, 100, 300}}, // taller: cut top and bottom
        {{3840, 2160}, {1920, 1080}, {0, 0, 1920, 1080}},
        {{3840, 2160}, {1080, 1080}, {-420, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aspectFillRect(c.image, c.canvas), c.expected) << c.image.width() << "x" << c.image.height();
    }
    // In pixels: only the middle band of a three-band picture is left on a square canvas.
    test::TempDir folder;
    BackgroundRenderer renderer(folder.path());
    for (const bool sideBySide : {true, false}) {
        const QImage bands = threeBands(sideBySide ? QSize(300, 100) : QSize(100, 300), sideBySide);
        QImage canvas = makeCanvas(QSize(100, 100));
        // The two pictures need different names: one renderer serves both passes and keeps the
        // pictures it has loaded, so a reused path could bring back the first one.
        renderer.draw(canvas, imageBackground(saved(bands, folder, sideBySide ? "wide.png" : "tall.png")));
        // The corners matter most: the green band covers exactly the 100 visible pixels, so a crop
        // shifted by one pixel would let red or blue in at an edge.
        for (const QPoint point : {QPoint(0, 0), QPoint(99, 99), QPoint(0, 99), QPoint(50, 50)}) {
            expectColour(canvas.pixel(point), 0, 255, 0, 2, sideBySide ? "wide" : "tall");
        }
    }
}

TEST(BackgroundRenderer, WallpapersComeFromTheirFolderAndAnUnknownIdGivesTheFallbackGradient)
{
    test::TempDir folder;
    // Resources are found by content, not by file name extension.
    threeBands(QSize(300, 100), true).save(QString::fromStdString((folder / "wallpaper-macos-3.jpg").string()), "PNG");
    // The folder given here is where wallpapers are looked up: the id "macos-3" leads to
    // wallpaper-macos-3.jpg in it.
    BackgroundRenderer renderer(folder.path());
    // The background type is left at its default, which is the wallpaper.
    BackgroundSettings settings;
    settings.selectedWallpaper = "macos-3";
    QImage canvas = makeCanvas(QSize(100, 100));
    renderer.draw(canvas, settings);
    // Wallpapers are cropped like custom images. A picture squeezed into the square instead would
    // show its red band at x = 0.
    expectColour(canvas.pixel(0, 50), 0, 255, 0, 2, "wallpaper");

    // Blue on the left, purple on the right; every draw tries to load the wallpaper again.
    DebugLogCapture log;
    for (const std::string id : {"macos-18", "Macos-1", "macos-18"}) {
        settings.selectedWallpaper = id;
        QImage fallback = makeCanvas(QSize(256, 16));
        renderer.draw(fallback, settings);
        // The ends are the fractions 0.2, 0.4, 0.8 and 0.5, 0.2, 0.7 of 255. Pixel centres lie
        // half a pixel inside the ends, but over 256 pixels a component changes by less than half
        // a step per pixel, well within the tolerance of 2.
        expectColour(fallback.pixel(0, 8), 51, 102, 204, 2, id);
        expectColour(fallback.pixel(255, 8), 128, 51, 179, 2, id);
    }
    // One line per draw. If a failed load were remembered, the repeated "macos-18" would add no
    // line and the count would be 2.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(BackgroundRenderer, TheBuiltInWallpapersAreLargeEnoughAndHaveThumbnails)
{
    const auto folder = BackgroundRenderer::builtInWallpaperFolder();
    // Asks the reader for the size without decoding the picture. A missing or unreadable file
    // gives an invalid size of -1 by -1, which fails the minimum sizes below.
    const auto sizeOf = [&](const std::string& fileName) {
        return QImageReader(QString::fromStdString((folder / (fileName + ".jpg")).string())).size();
    };
    for (const auto& wallpaper : BuiltInWallpaper::all()) {
        const QSize full = sizeOf(wallpaper.fileName);
        EXPECT_GE(full.width(), 3840) << wallpaper.id;
        EXPECT_GE(full.height(), 2160) << wallpaper.id;
        const QSize thumbnail = sizeOf(wallpaper.thumbnailFileName);
        // Needed besides the width comparison: the width of -1 from a missing thumbnail would pass
        // as smaller than the full picture.
        EXPECT_TRUE(thumbnail.isValid()) << wallpaper.thumbnailFileName;
        EXPECT_LT(thumbnail.width(), full.width()) << wallpaper.thumbnailFileName;
    }
    // The default one decodes through the renderer, with no more pixels than the canvas it
    // fills needs.
    const std::pair<QSize, QSize> decodes[] = {
        {{1920, 1080}, {1920, 1080}}, {{1280, 800}, {1423, 800}}, {{3840, 2160}, {3840, 2160}}, {{5000, 2000}, {3840, 2160}}};
    // The decoded picture has to cover the canvas in its own proportions, rounded up: for 1280x800
    // the height decides, 3840 * 800 / 2160 = 1422.2, hence 1423. It is not enlarged beyond the
    // file, so 5000x2000 still gives 3840x2160.
    for (const auto& [canvas, expected] : decodes) {
        const auto image = BackgroundRenderer().loadWallpaperImage(BackgroundSettings().selectedWallpaper, canvas);
        // Fatal, because the result is dereferenced in the next line.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), expected) << canvas.width() << "x" << canvas.height();
    }
}

TEST(BackgroundRenderer, GradientsRunFromTheFirstColourAtTheLeftToTheLastAtTheRight)
{
    struct Case {
        std::vector<std::string> custom;
        GradientPreset preset;
        std::vector<QRgb> expected; // at the left edge, the centre, the right edge
    };
    // The centre of a two-colour gradient is the mean of its ends: red to blue gives 127.5,
    // rounded to 128, and sunset's green component gives (0x6B + 0xD9) / 2 = 0xA2. The first two
    // rows also name a preset, which must not show while two or more custom colours can be read.
    const Case cases[] = {
        {{"#FF0000", "#0000FF"}, GradientPreset::ocean, {qRgb(255, 0, 0), qRgb(128, 0, 128), qRgb(0, 0, 255)}},
        {{"#FF0000", "#00FF00", "#0000FF"}, GradientPreset::ocean, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
        // Fewer than two readable colours: the preset's two colours instead.
        {{"#FF0000", "no colour"}, GradientPreset::sunset, {qRgb(0xFF, 0x6B, 0x6B), qRgb(0xFF, 0xA2, 0x54), qRgb(0xFF, 0xD9, 0x3D)}},
        {{}, GradientPreset::ocean, {qRgb(0x00, 0x77, 0xB6), qRgb(0x48, 0xAC, 0xD3), qRgb(0x90, 0xE0, 0xEF)}},
    };
    for (const auto& c : cases) {
        BackgroundSettings settings;
        settings.backgroundType = BackgroundType::gradient;
        settings.customGradientColors = c.custom;
        settings.gradientPreset = c.preset;
        // 401 pixels have a true middle one: the samples at 0, 200 and 400 are the first, the
        // central and the last pixel.
        QImage canvas = makeCanvas(QSize(401, 8));
        BackgroundRenderer().draw(canvas, settings);
        // front() must not be called on an empty vector, which the last case has.
        const std::string name = c.custom.empty() ? "empty" : c.custom.front() + "...";
        for (int i = 0; i < 3; ++i) {
            const QRgb want = c.expected[i];
            expectColour(canvas.pixel(i * 200, 4), qRed(want), qGreen(want), qBlue(want), 3, name + " at " + std::to_string(i));
        }
    }
}

TEST(BackgroundRenderer, SolidColourOrItsFallback)
{
    struct Case {
        std::string text;
        QRgb expected;
    };
    const Case cases[] = {{"#00FF00", qRgb(0, 255, 0)}, {"  #1a1a2e ", qRgb(0x1A, 0x1A, 0x2E)}, {"", qRgb(26, 26, 46)}, {"#zz", qRgb(26, 26, 46)}};
    for (const auto& c : cases) {
        BackgroundSettings settings;
        settings.backgroundType = BackgroundType::color;
        settings.solidColor = c.text;
        QImage canvas = makeCanvas(QSize(4, 4));
        BackgroundRenderer().draw(canvas, settings);
        expectColour(canvas.pixel(2, 2), qRed(c.expected), qGreen(c.expected), qBlue(c.expected), 1, c.text);
        // A canvas starts out transparent, so the opacity has to come from the drawing, for the
        // fallback colour too.
        EXPECT_EQ(qAlpha(canvas.pixel(2, 2)), 255);
    }
}

TEST(BackgroundRenderer, BlurRadiusAndDarkeningFollowTheBlurValue)
{
    struct Case {
        double blur;
        int width;
        double radius;
        double darkening;
    };
    // The radius is half the blur value, scaled by canvas width / 1280: 50 on 1920 gives 25 * 1.5
    // = 37.5, and 10 on 640 gives 5 * 0.5 = 2.5. The darkening is 0.002 per blur step whatever the
    // width, so 50 gives 0.10.
    const Case cases[] = {{50, 1920, 37.5, 0.10}, {100, 1280, 50, 0.20}, {10, 640, 2.5, 0.02}, {0, 1920, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(BackgroundRenderer::blurRadius(c.blur, c.width), c.radius) << c.blur;
        EXPECT_DOUBLE_EQ(BackgroundRenderer::blurDarkening(c.blur), c.darkening) << c.blur;
    }
    // In pixels: a uniform background is only darkened, by the same share up to its edges
    // (the blur leaves no dark or transparent rim), and a blur of 0 changes nothing.
    BackgroundSettings settings;
    settings.backgroundType = BackgroundType::color;
    settings.solidColor = "#C86432";
    QImage sharp = makeCanvas(QSize(192, 108));
    BackgroundRenderer().draw(sharp, settings);
    // applyBlur changes the image it is given, so it works on a copy and the sharp drawing stays
    // available for the comparison.
    QImage unchanged = sharp.copy();
    BackgroundRenderer::applyBlur(unchanged, settings);
    EXPECT_EQ(unchanged, sharp);
    settings.blur = 50;
    QImage blurred = makeCanvas(QSize(192, 108));
    BackgroundRenderer().draw(blurred, settings);
    for (const QPoint point : {QPoint(0, 0), QPoint(191, 107), QPoint(96, 54)}) {
        const QRgb pixel = blurred.pixel(point);
        EXPECT_EQ(qAlpha(pixel), 255);
        // #C86432 is (200, 100, 50); darkened by 10 % it is (180, 90, 45). Had the blur mixed in
        // anything from outside the canvas, the two corners would differ from the centre.
        expectColour(pixel, 180, 90, 45, 2, "blurred");
    }
}

TEST(BackgroundRenderer, BlurSoftensEdgesInTheZoomedPicture)
{
    test::TempDir folder;
    BackgroundSettings settings = imageBackground(saved(threeBands(QSize(300, 100), true), folder, "bands.png"));
    settings.blur = 20; // radius 10 units on a 1280-wide canvas
    QImage canvas = makeCanvas(QSize(1280, 100));
    BackgroundRenderer().draw(canvas, settings);
    // The picture is zoomed by 1.1 about the centre: the red-green seam moves from x = 426.7
    // to 405.3, and becomes a blend of both there; the far ends keep their colours, darkened by 4 %.
    const QRgb seam = canvas.pixel(405, 50);
    // The seam lies at 405.3, not exactly in the middle of pixel 405, so red and green are only
    // nearly equal.
    EXPECT_NEAR(qRed(seam), qGreen(seam), 12);
    // Equal components alone would also fit a pixel that has neither red nor green. An even blend,
    // darkened by 4 %, has about 255 * 0.96 / 2 = 122 of each.
    EXPECT_GT(qRed(seam), 90);
    expectColour(canvas.pixel(0, 50), 245, 0, 0, 2, "left edge");
    expectColour(canvas.pixel(1279, 50), 0, 0, 245, 2, "right edge");
}

TEST(BackgroundRenderer, AnUnusablePictureLeavesBlackAndLogsOnceWithoutHanging)
{
    test::TempDir folder;
    const std::string fifo = (folder / "pipe.png").string();
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here: a renderer that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.png");
    writeFile(folder / "text.png", "no picture here");
    const std::string sparse = (folder / "huge.png").string();
    {
        // Only creates the empty file. The block closes the stream before the file is resized.
        std::ofstream file(sparse);
    }
    // One byte over the limit, the smallest size that has to be refused. Growing a file this way
    // writes no data, so on file systems with holes it takes hardly any disk space.
    std::filesystem::resize_file(sparse, maxBackgroundImageBytes + 1);

    // Each path fails in its own way: a pipe, a directory, a device that never ends, nothing at
    // all, a file that is no picture, and one that is too large.
    for (const std::string& path : {fifo, (folder / "folder.png").string(), std::string("/dev/zero"), (folder / "missing.png").string(),
                                   (folder / "text.png").string(), sparse}) {
        // A new capture for each path, so that the count below belongs to this one draw.
        DebugLogCapture log;
        QImage canvas = makeCanvas(QSize(8, 8));
        BackgroundRenderer().draw(canvas, imageBackground(path));
        expectColour(canvas.pixel(4, 4), 0, 0, 0, 0, path);
        // An untouched canvas would also read as 0, 0, 0. Only the opacity shows that black was
        // really painted.
        EXPECT_EQ(qAlpha(canvas.pixel(4, 4)), 255) << path;
        EXPECT_EQ(log.lines().size(), 1u) << path;
    }
    // Without a path nothing is drawn over the black.
    QImage canvas = makeCanvas(QSize(8, 8));
    BackgroundSettings noPath;
    noPath.backgroundType = BackgroundType::image;
    BackgroundRenderer().draw(canvas, noPath);
    // qRgb has full alpha, so this comparison covers the opacity as well.
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(0, 0, 0));
}

TEST(BackgroundRenderer, PicturesAreKeptOnceLoadedAndMayBeDecodedOnAnotherThread)
{
    test::TempDir folder;
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    const std::string loadedHere = saved(green, folder, "here.png");
    const std::string loadedThere = saved(green, folder, "there.png");

    BackgroundRenderer renderer(folder.path());
    QImage canvas = makeCanvas(QSize(10, 10));
    renderer.draw(canvas, imageBackground(loadedHere));
    std::filesystem::remove(loadedHere);
    // Wipes the green of the first draw, which would otherwise satisfy the check even if the
    // second draw painted nothing.
    canvas.fill(Qt::transparent);
    renderer.draw(canvas, imageBackground(loadedHere)); // from the cache: the file is gone
    expectColour(canvas.pixel(5, 5), 0, 255, 0, 0, "cached");

    std::optional<QImage> decoded;
    // The decoding is a static call that touches no renderer. The worker writes into a local
    // variable of this thread, which may be read only after join().
    std::thread worker([&] { decoded = BackgroundRenderer::loadCustomImage(loadedThere); });
    worker.join();
    ASSERT_TRUE(decoded);
    // With the file gone, the green can only come from the adopted picture.
    std::filesystem::remove(loadedThere);
    // Hands the finished picture to the renderer on the thread that draws. The path is the key:
    // the settings drawn below must name the same one.
    renderer.adoptCustomImage(loadedThere, *decoded);
    canvas.fill(Qt::transparent);
    renderer.draw(canvas, imageBackground(loadedThere));
    expectColour(canvas.pixel(5, 5), 0, 255, 0, 0, "adopted");
}

// A renderer that may not read files takes its pictures from a source: a picture still being
// read is drawn as nothing (black), a missing wallpaper as its stand-in gradient, and no file
// is opened by the renderer itself.
TEST(BackgroundRenderer, APictureSourceStandsInForTheFiles)
{
    test::TempDir folder;
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    // The file is green while the source hands out blue, so a renderer that read the file itself
    // would give itself away by its colour.
    const std::string onDisk = saved(green, folder, "picture.png");
    BackgroundSettings wallpaper;
    wallpaper.selectedWallpaper = BuiltInWallpaper::all().front().id;

    struct Case {
        std::string name;
        BackgroundSettings settings;
        BackgroundRenderer::Picture given;
        QRgb expected;
    };
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The flag beside the picture says that it is still being read. It counts only when there is
    // no picture: {blue, true} is drawn as blue, and {nullopt, true} leaves black.
    const std::vector<Case> cases{
        {"wallpaper read", wallpaper, {blue, false}, qRgb(0, 0, 255)},
        {"wallpaper being read", wallpaper, {std::nullopt, true}, qRgb(0, 0, 0)},
        {"image read", imageBackground(onDisk), {blue, true}, qRgb(0, 0, 255)},
        {"image being read, though on disk", imageBackground(onDisk), {std::nullopt, true}, qRgb(0, 0, 0)},
        {"image unreadable", imageBackground(onDisk), {std::nullopt, false}, qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // A new renderer for each case, so that no picture kept from the case before can answer in
        // place of the source.
        BackgroundRenderer renderer(folder.path());
        std::vector<std::filesystem::path> asked;
        renderer.setPictureSource([&](const std::filesystem::path& file) {
            asked.push_back(file);
            return c.given;
        });
        QImage canvas = makeCanvas(QSize(10, 10));
        renderer.draw(canvas, c.settings);
        expectColour(canvas.pixel(5, 5), qRed(c.expected), qGreen(c.expected), qBlue(c.expected), 0, c.name);
        // The wallpaper's path must be known although this folder holds no such file:
        // wallpaperFile names the place and its result is dereferenced here.
        const std::filesystem::path file = c.settings.backgroundType == BackgroundType::image
                                               ? std::filesystem::path(onDisk)
                                               : *renderer.wallpaperFile(c.settings.selectedWallpaper);
        // Exactly one question per draw, for exactly this file: neither a second request nor one
        // for another path is allowed.
        EXPECT_EQ(asked, std::vector<std::filesystem::path>{file}) << c.name;
    }

    // A wallpaper that could not be read shows the same stand-in as without a source.
    BackgroundRenderer reading(folder.path());
    BackgroundRenderer sourced(folder.path());
    // An empty Picture has to count as a failed read, not as one under way, which would leave the
    // canvas black.
    sourced.setPictureSource([](const std::filesystem::path&) { return BackgroundRenderer::Picture{}; });
    QImage expected = makeCanvas(QSize(10, 10));
    QImage drawn = makeCanvas(QSize(10, 10));
    reading.draw(expected, wallpaper); // no wallpaper files in this folder
    sourced.draw(drawn, wallpaper);
    EXPECT_EQ(drawn, expected);
}
