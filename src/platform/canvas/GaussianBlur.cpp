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

// Deviations of at least twice this are blurred on a copy shrunk by a whole factor, so
// that the deviation there is between this and twice this many pixels.
constexpr double largestFullSizeSigma = 8.0;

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

void blurAtFullSize(QImage& image, double sigma)
{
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

// Each pixel of the result is the rounded mean of a factor x factor box of `image` (of the
// part of it inside the image, at the right and bottom edges).
QImage shrunk(const QImage& image, int factor)
{
    const int width = (image.width() + factor - 1) / factor;
    const int height = (image.height() + factor - 1) / factor;
    QImage result(width, height, canvasFormat);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(4 * width));
    for (int cellY = 0; cellY < height; ++cellY) {
        std::fill(sums.begin(), sums.end(), 0);
        const int top = cellY * factor;
        const int rows = std::min(factor, image.height() - top);
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t* row = image.constScanLine(y);
            for (int cellX = 0; cellX < width; ++cellX) {
                const int end = std::min((cellX + 1) * factor, image.width());
                std::uint32_t* sum = &sums[4 * cellX];
                for (int x = cellX * factor; x < end; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += row[4 * x + c];
                    }
                }
            }
        }
        std::uint8_t* target = result.scanLine(cellY);
        for (int cellX = 0; cellX < width; ++cellX) {
            const std::uint32_t count = static_cast<std::uint32_t>(rows * std::min(factor, image.width() - cellX * factor));
            for (int c = 0; c < 4; ++c) {
                target[4 * cellX + c] = static_cast<std::uint8_t>((sums[4 * cellX + c] + count / 2) / count);
            }
        }
    }
    return result;
}

// Where each full-size column or row samples the shrunk image: the two neighbours and the
// second one's weight out of 256, for linear interpolation between box centres.
struct Tap {
    int first;
    int second;
    std::uint32_t weight;
};

std::vector<Tap> taps(int fullSize, int smallSize, int factor)
{
    std::vector<Tap> result(static_cast<std::size_t>(fullSize));
    for (int i = 0; i < fullSize; ++i) {
        const double position = (i + 0.5) / factor - 0.5;
        const int first = static_cast<int>(std::floor(position));
        const auto weight = static_cast<std::uint32_t>(std::lround((position - first) * 256));
        result[i] = {std::clamp(first, 0, smallSize - 1), std::clamp(first + 1, 0, smallSize - 1), weight};
    }
    return result;
}

// Linear interpolation of `small` back onto every pixel of `image`, rounded to nearest so
// that no weight is lost on the way.
void grow(const QImage& small, int factor, QImage& image)
{
    const std::vector<Tap> columns = taps(image.width(), small.width(), factor);
    const std::vector<Tap> rows = taps(image.height(), small.height(), factor);
    for (int y = 0; y < image.height(); ++y) {
        const Tap row = rows[y];
        const std::uint8_t* upper = small.constScanLine(row.first);
        const std::uint8_t* lower = small.constScanLine(row.second);
        std::uint8_t* target = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const Tap column = columns[x];
            for (int c = 0; c < 4; ++c) {
                const std::uint32_t top = upper[4 * column.first + c] * (256 - column.weight) + upper[4 * column.second + c] * column.weight;
                const std::uint32_t bottom = lower[4 * column.first + c] * (256 - column.weight) + lower[4 * column.second + c] * column.weight;
                target[4 * x + c] = static_cast<std::uint8_t>((top * (256 - row.weight) + bottom * row.weight + 32768) >> 16);
            }
        }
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
    const int factor = static_cast<int>(sigma / largestFullSizeSigma);
    if (factor < 2) {
        blurAtFullSize(image, sigma);
        return;
    }
    // A wide blur leaves no detail a smaller copy could lose, and the cost falls with the
    // square of the factor. Shrinking averages boxes of one reduced pixel (variance 1/12 of a
    // reduced pixel squared) and growing back interpolates linearly (1/6); the blur on the
    // copy makes up the rest of the requested variance.
    QImage small = shrunk(image, factor);
    const double reducedSigma = sigma / factor;
    blurAtFullSize(small, std::sqrt(std::max(reducedSigma * reducedSigma - 0.25, 0.25)));
    grow(small, factor, image);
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
