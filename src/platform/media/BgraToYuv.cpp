#include "platform/media/BgraToYuv.h"

#include <algorithm>

namespace tavren::media {
namespace {

// BT.709 in limited range (luma 16-235, chroma 16-240) from full-range RGB, scaled by 2^16:
// Y = 16 + 219/255 (0.2126 R + 0.7152 G + 0.0722 B), U and V from B - Y and R - Y.
constexpr int kShift = 16;
constexpr int kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int kUr = -6596, kUg = -22189, kUb = 28785;
constexpr int kVr = 28785, kVg = -26145, kVb = -2639;

// Bytes of pixel x: blue, green, red, alpha.
constexpr int blue(const std::uint8_t* row, int x) { return row[4 * x]; }
constexpr int green(const std::uint8_t* row, int x) { return row[4 * x + 1]; }
constexpr int red(const std::uint8_t* row, int x) { return row[4 * x + 2]; }

// Plain loops that the compiler turns into vector code.
void lumaRow(const std::uint8_t* pixels, int width, std::uint8_t* luma)
{
    constexpr int offset = (16 << kShift) + (1 << (kShift - 1));
    for (int x = 0; x < width; ++x) {
        luma[x] = static_cast<std::uint8_t>(
            (kYr * red(pixels, x) + kYg * green(pixels, x) + kYb * blue(pixels, x) + offset) >> kShift);
    }
}

// The chroma of one sample from its weighted sums (weights adding up to sixteen).
std::uint8_t chroma(int r, int g, int b, int cr, int cg, int cb)
{
    constexpr int shift = kShift + 4;
    constexpr int offset = (128 << shift) + (1 << (shift - 1));
    return static_cast<std::uint8_t>((cr * r + cg * g + cb * b + offset) >> shift);
}

// One row of chroma from the four rows around it (`rows`, edges already repeated), weighted
// 1 3 3 1, and the two columns of each sample (the last one alone for an odd width).
void chromaRow(const std::uint8_t* const rows[4], int width, std::uint8_t* u, std::uint8_t* v)
{
    constexpr int weights[4] = {1, 3, 3, 1};
    const int samples = (width + 1) / 2;
    for (int c = 0; c < samples; ++c) {
        const int left = 2 * c;
        const int right = left + 1 < width ? left + 1 : left;
        int r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            r += weights[i] * (red(rows[i], left) + red(rows[i], right));
            g += weights[i] * (green(rows[i], left) + green(rows[i], right));
            b += weights[i] * (blue(rows[i], left) + blue(rows[i], right));
        }
        u[c] = chroma(r, g, b, kUr, kUg, kUb);
        v[c] = chroma(r, g, b, kVr, kVg, kVb);
    }
}

} // namespace

void bgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t bytesPerRow, int width, int height, const YuvPlanes& target)
{
    const auto row = [&](int y) { return bgra + y * bytesPerRow; };
    const auto clamped = [&](int y) { return row(std::clamp(y, 0, height - 1)); };
    for (int y = 0; y < height; y += 2) {
        const int below = y + 1 < height ? y + 1 : y;
        lumaRow(row(y), width, target.y + y * target.yStride);
        if (below != y) {
            lumaRow(row(below), width, target.y + below * target.yStride);
        }
        const std::uint8_t* rows[4] = {clamped(y - 1), row(y), row(below), clamped(y + 2)};
        chromaRow(rows, width, target.u + (y / 2) * target.uStride, target.v + (y / 2) * target.vStride);
    }
}

} // namespace tavren::media
