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

// Built for processors with and without 256-bit vectors, picked when the program starts:
// with them the plain loops below run over twice the pixels per instruction, and the
// conversion takes less than half the time.
// The loops run for every picture of every recording, and checked by the sanitizers they
// take fourteen times as long (126 ms a 1080p picture instead of 9 ms): a sanitized build
// would record a few pictures a second, with a second of them waiting in the capture's
// queue. They are left unchecked there; the memory-checked tests (tests/memcheck) check
// their every read and write instead.
#if defined(__GNUC__)
#define TAVREN_UNCHECKED __attribute__((no_sanitize("address", "undefined")))
#else
#define TAVREN_UNCHECKED
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define TAVREN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TAVREN_WIDE_VECTORS
#endif
// The helpers are inlined into the function above, so they are built for its processor.
#define TAVREN_INLINE [[gnu::always_inline]] TAVREN_UNCHECKED inline

// Pixels whose weighted rows one pass keeps on the stack: an even number, so that chroma
// samples never straddle two passes.
constexpr int kChunk = 512;

// Plain loops that the compiler turns into vector code; pixels are blue, green, red, alpha.
TAVREN_INLINE void lumaRow(const std::uint8_t* __restrict pixels, int width, std::uint8_t* __restrict luma)
{
    constexpr int offset = (16 << kShift) + (1 << (kShift - 1));
    for (int x = 0; x < width; ++x) {
        luma[x] = static_cast<std::uint8_t>(
            (kYr * pixels[4 * x + 2] + kYg * pixels[4 * x + 1] + kYb * pixels[4 * x] + offset) >> kShift);
    }
}

// Every byte of four rows weighted 1 3 3 1 (at most 8 x 255: no overflow).
TAVREN_INLINE void weighRows(const std::uint8_t* const rows[4], int bytes, std::uint16_t* __restrict sums)
{
    const std::uint8_t* __restrict a = rows[0];
    const std::uint8_t* __restrict b = rows[1];
    const std::uint8_t* __restrict c = rows[2];
    const std::uint8_t* __restrict d = rows[3];
    for (int k = 0; k < bytes; ++k) {
        sums[k] = static_cast<std::uint16_t>(a[k] + 3 * (b[k] + c[k]) + d[k]);
    }
}

// The chroma of one sample from its weighted sums (weights adding up to sixteen).
TAVREN_INLINE std::uint8_t chroma(int r, int g, int b, int cr, int cg, int cb)
{
    constexpr int shift = kShift + 4;
    constexpr int offset = (128 << shift) + (1 << (shift - 1));
    return static_cast<std::uint8_t>((cr * r + cg * g + cb * b + offset) >> shift);
}

// Chroma samples from the weighted rows of `width` pixels: each adds its two columns (the
// last one twice for an odd width).
TAVREN_INLINE void chromaRow(const std::uint16_t* __restrict sums, int width, std::uint8_t* __restrict u,
                             std::uint8_t* __restrict v)
{
    const int pairs = width / 2;
    for (int c = 0; c < pairs; ++c) {
        const std::uint16_t* s = sums + 8 * c;
        const int b = s[0] + s[4], g = s[1] + s[5], r = s[2] + s[6];
        u[c] = chroma(r, g, b, kUr, kUg, kUb);
        v[c] = chroma(r, g, b, kVr, kVg, kVb);
    }
    if (width % 2 != 0) {
        const std::uint16_t* s = sums + 4 * (width - 1);
        const int b = 2 * s[0], g = 2 * s[1], r = 2 * s[2];
        u[pairs] = chroma(r, g, b, kUr, kUg, kUb);
        v[pairs] = chroma(r, g, b, kVr, kVg, kVb);
    }
}

} // namespace

TAVREN_WIDE_VECTORS TAVREN_UNCHECKED
void bgraToYuv420Rows(const std::uint8_t* bgra, std::ptrdiff_t bytesPerRow, int width, int height,
                      const YuvPlanes& target, int firstRow, int endRow)
{
    const auto row = [&](int y) { return bgra + y * bytesPerRow; };
    const auto clamped = [&](int y) { return row(std::clamp(y, 0, height - 1)); };
    std::uint16_t sums[4 * kChunk];
    for (int y = firstRow; y < std::min(endRow, height); y += 2) {
        const int below = y + 1 < height ? y + 1 : y;
        lumaRow(row(y), width, target.y + y * target.yStride);
        if (below != y) {
            lumaRow(row(below), width, target.y + below * target.yStride);
        }
        std::uint8_t* u = target.u + (y / 2) * target.uStride;
        std::uint8_t* v = target.v + (y / 2) * target.vStride;
        for (int x = 0; x < width; x += kChunk) {
            const int pixels = std::min(kChunk, width - x);
            const std::uint8_t* rows[4] = {clamped(y - 1) + 4 * x, row(y) + 4 * x, row(below) + 4 * x,
                                           clamped(y + 2) + 4 * x};
            weighRows(rows, 4 * pixels, sums);
            chromaRow(sums, pixels, u + x / 2, v + x / 2);
        }
    }
}

void bgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t bytesPerRow, int width, int height, const YuvPlanes& target)
{
    bgraToYuv420Rows(bgra, bytesPerRow, width, height, target, 0, height);
}

} // namespace tavren::media
