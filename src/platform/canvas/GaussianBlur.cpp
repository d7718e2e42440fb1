#include "platform/canvas/GaussianBlur.h"

#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavren {
namespace {

constexpr int passes = 3;

// Radii of the three boxes whose repeated application has the variance of the Gaussian
// (the usual construction: two box widths two apart, mixed to hit sigma^2 exactly).
std::array<int, passes> boxRadii(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double mixIdeal = (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes)
                            / (-4.0 * lower - 4.0);
    const int lowerCount = static_cast<int>(std::lround(mixIdeal));
    std::array<int, passes> radii{};
    for (int i = 0; i < passes; ++i) {
        radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    }
    return radii;
}

// Division by the box width, rounded to nearest. Sums stay below 2^24 (255 times at most
// 2 x 16384 + 1 pixels), so single-precision floats hold them exactly, and the loops using
// this vectorise.
struct BoxDivider {
    explicit BoxDivider(int radius) : factor(1.0f / static_cast<float>(2 * radius + 1)) {}
    std::uint8_t operator()(std::uint32_t sum) const
    {
        return static_cast<std::uint8_t>(static_cast<float>(sum) * factor + 0.5f);
    }
    float factor;
};

// One horizontal box pass over a row of `width` pixels (4 bytes each), from `in` to `out`.
void boxRow(const std::uint8_t* in, std::uint8_t* out, int width, int radius, const BoxDivider& divide)
{
    std::array<std::uint32_t, 4> sum{};
    for (int x = 0; x <= std::min(radius, width - 1); ++x) {
        for (int c = 0; c < 4; ++c) {
            sum[c] += in[4 * x + c];
        }
    }
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
            out[4 * x + c] = divide(sum[c]);
        }
        const int entering = x + radius + 1;
        const int leaving = x - radius;
        if (entering < width) {
            for (int c = 0; c < 4; ++c) {
                sum[c] += in[4 * entering + c];
            }
        }
        if (leaving >= 0) {
            for (int c = 0; c < 4; ++c) {
                sum[c] -= in[4 * leaving + c];
            }
        }
    }
}

void boxHorizontal(const QImage& in, QImage& out, int radius)
{
    const BoxDivider divide(radius);
    for (int y = 0; y < in.height(); ++y) {
        boxRow(in.constScanLine(y), out.scanLine(y), in.width(), radius, divide);
    }
}

// The vertical pass walks rows, not columns, keeping one running sum per byte of a row so
// that every read and write is sequential in memory.
void boxVertical(const QImage& in, QImage& out, int radius, std::vector<std::uint32_t>& sums)
{
    const BoxDivider divide(radius);
    const int rowBytes = 4 * in.width();
    const int height = in.height();
    sums.assign(static_cast<std::size_t>(rowBytes), 0);
    for (int y = 0; y <= std::min(radius, height - 1); ++y) {
        const std::uint8_t* row = in.constScanLine(y);
        for (int i = 0; i < rowBytes; ++i) {
            sums[i] += row[i];
        }
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* target = out.scanLine(y);
        for (int i = 0; i < rowBytes; ++i) {
            target[i] = divide(sums[i]);
        }
        const int entering = y + radius + 1;
        const int leaving = y - radius;
        if (entering < height) {
            const std::uint8_t* row = in.constScanLine(entering);
            for (int i = 0; i < rowBytes; ++i) {
                sums[i] += row[i];
            }
        }
        if (leaving >= 0) {
            const std::uint8_t* row = in.constScanLine(leaving);
            for (int i = 0; i < rowBytes; ++i) {
                sums[i] -= row[i];
            }
        }
    }
}

void copyRows(const QImage& from, QPoint fromOrigin, QImage& to, QPoint toOrigin, QSize size)
{
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(to.scanLine(toOrigin.y() + y) + 4 * toOrigin.x(), from.constScanLine(fromOrigin.y() + y) + 4 * fromOrigin.x(),
                    static_cast<std::size_t>(4 * size.width()));
    }
}

} // namespace

void gaussianBlur(QImage& image, double sigma)
{
    if (!std::isfinite(sigma) || sigma < 0.5 || image.isNull()) {
        return;
    }
    if (image.format() != canvasFormat) {
        image.convertTo(canvasFormat);
    }
    // A deviation of a sixth of the picture already spreads every pixel over all of it;
    // wider ones would only grow the margin below.
    const double limit = std::max(image.width(), image.height()) / 6.0;
    const auto radii = boxRadii(std::min(sigma, std::max(limit, 0.5)));
    // Each pass spreads colour outwards; a margin keeps what spreads past the edge, so the
    // next pass sees it as the blur of a picture on a transparent plane would.
    int margin = 0;
    for (const int radius : radii) {
        margin += radius;
    }
    QImage work(image.width() + 2 * margin, image.height() + 2 * margin, canvasFormat);
    work.fill(Qt::transparent);
    copyRows(image, QPoint(0, 0), work, QPoint(margin, margin), image.size());
    QImage scratch(work.size(), canvasFormat);
    std::vector<std::uint32_t> sums;
    for (const int radius : radii) {
        if (radius <= 0) {
            continue;
        }
        boxHorizontal(work, scratch, radius);
        boxVertical(scratch, work, radius, sums);
    }
    copyRows(work, QPoint(margin, margin), image, QPoint(0, 0), image.size());
}

void gaussianBlurOpaque(QImage& image, double sigma)
{
    if (image.isNull()) {
        return;
    }
    gaussianBlur(image, sigma);
    if (image.format() != canvasFormat) {
        image.convertTo(canvasFormat);
    }
    // Blurring against a transparent outside leaves each pixel's colour weighted by how much
    // of its neighbourhood lies inside the picture, and that share is its alpha: dividing by
    // it is the mean over the inside alone.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 255) {
                continue;
            }
            if (alpha == 0) {
                row[x] = qRgb(0, 0, 0);
                continue;
            }
            const auto spread = [alpha](int channel) { return std::min(255, (channel * 255 + alpha / 2) / alpha); };
            row[x] = qRgb(spread(qRed(row[x])), spread(qGreen(row[x])), spread(qBlue(row[x])));
        }
    }
}

} // namespace tavren
