#include "platform/media/BgraToYuv.h"
#include "platform/media/FFmpegSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tavren::media;

namespace {

struct Rgb {
    int r, g, b;
};

// A BGRA picture whose rows are padded with bytes that must never reach the output.
struct Picture {
    int width, height;
    std::ptrdiff_t bytesPerRow;
    std::vector<std::uint8_t> bytes;

    Picture(int w, int h) : width(w), height(h), bytesPerRow(w * 4 + 12), bytes(bytesPerRow * h, 0xa5) {}
    void set(int x, int y, Rgb c)
    {
        std::uint8_t* p = &bytes[y * bytesPerRow + 4 * x];
        p[0] = static_cast<std::uint8_t>(c.b);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.r);
        p[3] = 0xff;
    }
    void fill(Rgb c)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                set(x, y, c);
            }
        }
    }
};

struct Yuv420 {
    int width, height, chromaWidth, chromaHeight;
    std::vector<std::uint8_t> y, u, v;

    explicit Yuv420(const Picture& picture)
        : width(picture.width), height(picture.height), chromaWidth((width + 1) / 2), chromaHeight((height + 1) / 2),
          y(width * height), u(chromaWidth * chromaHeight), v(chromaWidth * chromaHeight)
    {
        bgraToYuv420(picture.bytes.data(), picture.bytesPerRow, width, height,
                     YuvPlanes{y.data(), u.data(), v.data(), width, chromaWidth, chromaWidth});
    }
    int luma(int x, int row) const { return y[row * width + x]; }
    int blue(int x, int row) const { return u[row * chromaWidth + x]; }
    int red(int x, int row) const { return v[row * chromaWidth + x]; }
};

struct ColourCase {
    const char* name;
    Rgb rgb;
    int y, u, v;
};

} // namespace

// The BT.709 limited-range values of the primaries and greys: a BT.601 matrix or full-range
// output would give other numbers (BT.601 red has luma 81).
TEST(BgraToYuv, FlatColoursGetTheirBt709LimitedRangeValues)
{
    const ColourCase cases[] = {
        {"black", {0, 0, 0}, 16, 128, 128},       {"white", {255, 255, 255}, 235, 128, 128},
        {"grey", {128, 128, 128}, 126, 128, 128}, {"red", {255, 0, 0}, 63, 102, 240},
        {"green", {0, 255, 0}, 173, 42, 26},      {"blue", {0, 0, 255}, 32, 240, 118},
    };
    for (const ColourCase& c : cases) {
        Picture picture(6, 4);
        picture.fill(c.rgb);
        const Yuv420 out(picture);
        for (int row = 0; row < 4; ++row) {
            for (int x = 0; x < 6; ++x) {
                ASSERT_EQ(out.luma(x, row), c.y) << c.name << " at " << x << "," << row;
            }
        }
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 3; ++x) {
                ASSERT_EQ(out.blue(x, row), c.u) << c.name;
                ASSERT_EQ(out.red(x, row), c.v) << c.name;
            }
        }
    }
}

// Each chroma sample is the mean of its two columns over four rows weighted 1 3 3 1 (its own
// two and one either side), with the edges repeated: a colour band reaches one row into the
// neighbouring samples, and an odd last column takes only its own pixels.
TEST(BgraToYuv, ChromaWeighsFourRowsAndTwoColumnsWithTheEdgesRepeated)
{
    const Rgb red{255, 0, 0};
    const Rgb blue{0, 0, 255};
    Picture flatRed(2, 2);
    flatRed.fill(red);
    Picture flatBlue(2, 2);
    flatBlue.fill(blue);
    const Yuv420 r(flatRed);
    const Yuv420 b(flatBlue);
    // The chroma of `redEighths` red and the rest blue, as the weighted sums give it.
    const auto expectMix = [&](const Yuv420& out, int x, int row, int redEighths) {
        const auto mix = [&](int ofRed, int ofBlue) { return (redEighths * ofRed + (8 - redEighths) * ofBlue) / 8.0; };
        EXPECT_NEAR(out.blue(x, row), mix(r.blue(0, 0), b.blue(0, 0)), 1) << x << "," << row;
        EXPECT_NEAR(out.red(x, row), mix(r.red(0, 0), b.red(0, 0)), 1) << x << "," << row;
    };

    // Rows 0-3 red, 4-7 blue.
    Picture bands(2, 8);
    for (int y = 0; y < 8; ++y) {
        bands.set(0, y, y < 4 ? red : blue);
        bands.set(1, y, y < 4 ? red : blue);
    }
    const Yuv420 banded(bands);
    const int bandRedEighths[] = {8, 7, 1, 0};
    for (int row = 0; row < 4; ++row) {
        expectMix(banded, 0, row, bandRedEighths[row]);
    }

    // Columns red, blue, red, blue, blue over three rows; the padding bytes of each row never count.
    Picture columns(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            columns.set(x, y, x % 2 == 0 && x < 4 ? red : blue);
        }
    }
    const Yuv420 split(columns);
    for (const int row : {0, 1}) {
        expectMix(split, 0, row, 4);
        expectMix(split, 1, row, 4);
        expectMix(split, 2, row, 0);
    }
    EXPECT_EQ(split.luma(0, 2), 63);
    EXPECT_EQ(split.luma(4, 2), 32);
}

// Luma agrees with libswscale's BT.709 conversion on every pixel of a picture with all
// levels of each channel, to within its rounding.
TEST(BgraToYuv, LumaMatchesLibswscale)
{
    constexpr int width = 256;
    constexpr int height = 64;
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, Rgb{x, (x * 7 + y * 13) % 256, (255 - x + y * 29) % 256});
        }
    }
    const Yuv420 ours(picture);

    SwsPtr context(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                  nullptr, nullptr, nullptr));
    ASSERT_TRUE(context);
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    ASSERT_GE(sws_setColorspaceDetails(context.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16), 0);
    std::vector<std::uint8_t> y(width * height), u(width * height / 4), v(width * height / 4);
    // libswscale reads four planes' pointers and strides, whatever the format uses.
    const std::uint8_t* source[4] = {picture.bytes.data()};
    const int sourceStride[4] = {static_cast<int>(picture.bytesPerRow)};
    std::uint8_t* target[4] = {y.data(), u.data(), v.data()};
    const int targetStride[4] = {width, width / 2, width / 2};
    ASSERT_EQ(sws_scale(context.get(), source, sourceStride, 0, height, target, targetStride), height);
    for (int i = 0; i < width * height; ++i) {
        ASSERT_LE(std::abs(ours.y[i] - y[i]), 1) << "pixel " << i % width << "," << i / width;
    }
}

// A wide picture is converted in passes of some hundreds of pixels: every chroma sample still
// takes its own two columns, wherever a pass ends, and an odd last column its own pixel.
TEST(BgraToYuv, WidePicturesKeepEverySampleOnItsOwnColumns)
{
    const Rgb red{255, 0, 0};
    const Rgb blue{0, 0, 255};
    constexpr int width = 1101;
    Picture picture(width, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, (x / 2) % 3 == 0 ? red : blue);
        }
    }
    const Yuv420 out(picture);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < out.chromaWidth; ++c) {
            const bool isRed = c % 3 == 0;
            ASSERT_EQ(out.blue(c, row), isRed ? 102 : 240) << c << "," << row;
            ASSERT_EQ(out.red(c, row), isRed ? 240 : 118) << c << "," << row;
        }
    }
    for (int x = 0; x < width; ++x) {
        ASSERT_EQ(out.luma(x, 3), (x / 2) % 3 == 0 ? 63 : 32) << x;
    }
}

// A picture converted in bands of rows, as several threads convert a recording's pictures,
// comes out the same as converted whole: each band reads the rows on either side of it for
// its chroma, and writes nothing of its neighbours', whatever the sizes' evenness.
TEST(BgraToYuv, BandsGiveTheWholePicturesPlanes)
{
    struct BandCase {
        int width, height;
        std::vector<int> cuts; // rows where a band ends and the next begins
    };
    const BandCase cases[] = {
        {8, 8, {4}}, {7, 9, {2, 4}}, {33, 17, {6, 8, 16}}, {5, 3, {2}}, {1100, 6, {2, 4}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Picture picture(c.width, c.height);
        std::srand(c.width * 31 + c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                picture.set(x, y, Rgb{std::rand() % 256, std::rand() % 256, std::rand() % 256});
            }
        }
        const Yuv420 whole(picture);
        // Planes filled with a marker, so that a row no band wrote shows.
        std::vector<std::uint8_t> y(whole.y.size(), 0x5a), u(whole.u.size(), 0x5a), v(whole.v.size(), 0x5a);
        const YuvPlanes planes{y.data(), u.data(), v.data(), c.width, whole.chromaWidth, whole.chromaWidth};
        int first = 0;
        std::vector<int> ends = c.cuts;
        ends.push_back(c.height);
        for (const int end : ends) {
            bgraToYuv420Rows(picture.bytes.data(), picture.bytesPerRow, c.width, c.height, planes, first, end);
            first = end;
        }
        EXPECT_EQ(y, whole.y);
        EXPECT_EQ(u, whole.u);
        EXPECT_EQ(v, whole.v);
    }
}
