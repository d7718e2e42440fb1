/*
 * Computes centred, proportion-keeping rectangles: the padding setting becomes a length, which is
 * limited so the video keeps some room, and the video is then fitted into what remains.
 */
#include "rendering/CanvasFit.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr double defaultAspect = 16.0 / 9.0;

bool drawable(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

} // namespace

double canvasPadding(double paddingPercent, double canvasWidth)
{
    // A setting of 10 on a canvas 1920 wide gives 96 on each side.
    return paddingPercent / 100 * canvasWidth * 0.5;
}

QRectF fittedVideoRect(QSizeF canvas, double padding, QSizeF videoSize)
{
    if (!drawable(canvas)) {
        return {};
    }
    const double shorter = std::min(canvas.width(), canvas.height());
    // For 1920 x 1080 this is 486, which leaves 108 of the height.
    const double largestPadding = shorter * (1 - minimumVideoShare) * 0.5;
    // NaN would pass through std::clamp unchanged, so it is replaced by 0 first.
    const double p = std::isnan(padding) ? 0.0 : std::clamp(padding, 0.0, largestPadding);
    const double availableWidth = canvas.width() - 2 * p;
    const double availableHeight = canvas.height() - 2 * p;
    const double aspect = drawable(videoSize) ? videoSize.width() / videoSize.height() : defaultAspect;
    double width = availableWidth;
    double height = availableHeight;
    // The height limits a space wider than the video: 4:3 in an unpadded 1920 x 1080 becomes 1440
    // x 1080 at x 240.
    if (availableWidth / availableHeight > aspect) {
        width = aspect * availableHeight;
    } else {
        height = availableWidth / aspect;
    }
    return {(canvas.width() - width) * 0.5, (canvas.height() - height) * 0.5, width, height};
}

QSizeF fittedFrameSize(QSizeF area, QSizeF proportions)
{
    if (!drawable(area) || !drawable(proportions)) {
        return {0, 0};
    }
    const double aspect = proportions.width() / proportions.height();
    if (area.width() / area.height() > aspect) {
        return {area.height() * aspect, area.height()};
    }
    return {area.width(), area.width() / aspect};
}

} // namespace tavren
