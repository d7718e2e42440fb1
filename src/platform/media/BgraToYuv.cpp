#include "platform/media/BgraToYuv.h"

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

// The chroma of one block from the sums of its four pixels.
std::uint8_t chroma(int r, int g, int b, int cr, int cg, int cb)
{
    // Sums of four pixels: two more bits to drop.
    constexpr int shift = kShift + 2;
    constexpr int offset = (128 << shift) + (1 << (shift - 1));
    return static_cast<std::uint8_t>((cr * r + cg * g + cb * b + offset) >> shift);
}

// The chroma of the blocks of rows `top` and `bottom` (the same row for an odd last one).
void chromaRow(const std::uint8_t* top, const std::uint8_t* bottom, int width, std::uint8_t* u, std::uint8_t* v)
{
    const auto block = [&](int c, int left, int right) {
        const int r = red(top, left) + red(top, right) + red(bottom, left) + red(bottom, right);
        const int g = green(top, left) + green(top, right) + green(bottom, left) + green(bottom, right);
        const int b = blue(top, left) + blue(top, right) + blue(bottom, left) + blue(bottom, right);
        u[c] = chroma(r, g, b, kUr, kUg, kUb);
        v[c] = chroma(r, g, b, kVr, kVg, kVb);
    };
    const int whole = width / 2;
    for (int c = 0; c < whole; ++c) {
        block(c, 2 * c, 2 * c + 1);
    }
    if (width & 1) {
        block(whole, width - 1, width - 1);
    }
}

} // namespace

void bgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t bytesPerRow, int width, int height, const YuvPlanes& target)
{
    const auto row = [&](int y) { return bgra + y * bytesPerRow; };
    for (int y = 0; y < height; y += 2) {
        const int below = y + 1 < height ? y + 1 : y;
        lumaRow(row(y), width, target.y + y * target.yStride);
        if (below != y) {
            lumaRow(row(below), width, target.y + below * target.yStride);
        }
        chromaRow(row(y), row(below), width, target.u + (y / 2) * target.uStride, target.v + (y / 2) * target.vStride);
    }
}

} // namespace tavren::media
