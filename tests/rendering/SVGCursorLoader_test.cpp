/*
 * Checks how named SVG files in a directory become cursor images of a requested size. The loader
 * keeps images by name and whole-number size, so the tests rewrite files between calls to tell a
 * kept image from a newly rendered one. Other tests call renderSVG directly with document text,
 * without a file or the loader's cache. Failures show as empty results, and for files also as a
 * log line.
 */
#include "rendering/SVGCursorLoader.h"

#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavren;

namespace {

// One solid colour fills the picture, so a single pixel tells which version of a file was
// rendered.
std::string squareSvg(const char* colour)
{
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)")
           + R"(<rect width="32" height="32" fill=")" + colour + R"("/></svg>)";
}

QRgb middle(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(SVGCursorLoader, SizesWithTheSameWholeNumberShareOneEntryTheFirstRequestDecides)
{
    test::TempDir dir;
    writeFile(dir / "dot.svg", squareSvg("#FF0000"));
    SVGCursorLoader loader(dir.path());
    const auto first = loader.image("dot", 47.2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(47, 47));

    writeFile(dir / "dot.svg", squareSvg("#0000FF"));
    // Sizes are cut down, not rounded, so 47.9 still counts as 47.
    const auto second = loader.image("dot", 47.9);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first); // from the cache, not the changed file
    const auto other = loader.image("dot", 48.0);
    ASSERT_TRUE(other);
    // Blue shows that the changed file is what a new read gives, so the equal image above was not
    // read again.
    EXPECT_EQ(middle(*other), qRgba(0, 0, 255, 255));
}

TEST(SVGCursorLoader, UnreadableArtworkGivesNoImageALogLineAndIsTriedAgain)
{
    test::TempDir dir;
    writeFile(dir / "garbage.svg", "this is not an svg document");
    // The bytes 0xE9 0xFF are not valid UTF-8, while the markup around them is well formed, so the
    // encoding is what gets this file refused.
    writeFile(dir / "latin1.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><!-- )") + "\xE9\xFF" + " --></svg>");
    std::filesystem::create_directory(dir / "folder.svg");
    SVGCursorLoader loader(dir.path());
    for (const char* name : {"missing", "garbage", "latin1", "folder"}) {
        // A fresh capture for each name keeps a line logged for one file from satisfying the
        // checks of the next.
        DebugLogCapture log;
        EXPECT_FALSE(loader.image(name, 32)) << name;
        EXPECT_TRUE(log.contains("[SVGCursorLoader] ERROR:")) << name;
        EXPECT_TRUE(log.contains(name)) << name;
    }
    // Failures are not kept: the file appearing later is found.
    writeFile(dir / "missing.svg", squareSvg("#00FF00"));
    EXPECT_TRUE(loader.image("missing", 32));
}

TEST(SVGCursorLoader, SizesFromSettingsAreBoundedBeforeAnythingIsAllocated)
{
    test::TempDir dir;
    writeFile(dir / "dot.svg", squareSvg("#FF0000"));
    SVGCursorLoader loader(dir.path());
    // 1e300 does not fit an int, so the limit has to apply before any conversion to one.
    const auto huge = loader.image("dot", 1e300);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width(), int(maxCursorRasterEdge));
    // 0.2 would cut down to 0, an empty image, so the edge is raised to 1.
    const auto tiny = loader.image("dot", 0.2);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->size(), QSize(1, 1));
    EXPECT_FALSE(loader.image("dot", std::nan("")));
    // Infinity is refused, not brought down to the limit as the finite 1e300 is.
    EXPECT_FALSE(SVGCursorLoader::renderSVG(QByteArray::fromStdString(squareSvg("#FF0000")), INFINITY));
}

TEST(SVGCursorLoader, TextTheReaderRefusesIsReadAgainWithItsOwnProportions)
{
    // A bare "&" makes the width and height attributes malformed; the rewritten document
    // is readable and comes back at the size fitted to its own proportions.
    struct Case {
        const char* attributes;
        QSize expected;
    };
    // The longer side gets the requested 64 and the other follows: 32 × 16 becomes 64 × 32.
    // Without a usable viewBox the result is a square.
    const Case cases[] = {
        {R"(width="&" height="&" viewBox="0 0 32 16")", QSize(64, 32)},
        {R"(width="&" height="&" viewBox="0 0 16 32")", QSize(32, 64)},
        {R"(width="&" height="&" viewBox="0,0,32,16")", QSize(64, 64)},   // not four blank-separated parts
        {R"(width="&" height="&" viewBox="0 0 wide 16")", QSize(64, 64)}, // not numbers
    };
    for (const auto& c : cases) {
        // The rect has width, height and stroke-width attributes of its own; the expected sizes
        // depend on the root's viewBox alone.
        const QByteArray svg = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + c.attributes
                               + R"(><rect stroke-width="3" width="4" height="4" fill="#FF0000"/></svg>)";
        const auto image = SVGCursorLoader::renderSVG(svg, 64);
        ASSERT_TRUE(image) << c.attributes;
        EXPECT_EQ(image->size(), c.expected) << c.attributes;
    }
    // Mismatched tags stay unreadable even after the rewrite, so there is no image.
    EXPECT_FALSE(SVGCursorLoader::renderSVG("<svg><unclosed></svg>", 64));
}
