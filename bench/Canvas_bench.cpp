// Per-frame costs of the canvas helpers at 1080p: the blur, a large soft shadow, the
// rounded clip layer and a cached pointer draw.
#include "platform/canvas/Canvas.h"
#include "platform/canvas/GaussianBlur.h"
#include "platform/canvas/RoundedClip.h"
#include "platform/canvas/SoftShadow.h"
#include "rendering/CursorRenderer.h"
#include "rendering/CursorStyleArtwork.h"

#include <benchmark/benchmark.h>

using namespace tavren;

namespace {

// Set-up pictures share this size, so the costs below can be compared with each other.
const QSize frame(1920, 1080);

// The two 960-pixel halves meet in one hard vertical edge at x = 960, which gives the blur a sharp
// step to smear; the rest is flat colour.
QImage filledFrame()
{
    QImage image = makeCanvas(frame);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 960, 1080), QColor(30, 90, 200));
    painter.fillRect(QRect(960, 0, 960, 1080), QColor(220, 120, 40));
    return image;
}

void BM_GaussianBlur1080p(benchmark::State& state)
{
    const QImage source = filledFrame();
    const double sigma = static_cast<double>(state.range(0));
    for (auto _ : state) {
        // A fresh deep copy for each iteration, because blurring the same image again would start
        // from an already soft edge. The copy is inside the timed loop, so its cost is part of the
        // result.
        QImage image = source.copy();
        gaussianBlur(image, sigma);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GaussianBlur1080p)->Arg(4)->Arg(16)->Arg(38)->Unit(benchmark::kMillisecond);

void BM_SoftShadowOfTheVideo(benchmark::State& state)
{
    QImage image = filledFrame();
    QPainterPath video = roundedRectPath(QRectF(160, 90, 1600, 900), 20);
    for (auto _ : state) {
        QPainter painter(&image);
        drawSoftShadow(painter, video, SoftShadow{Qt::black, 0.5, 40, QPointF(0, 12)});
    }
}
BENCHMARK(BM_SoftShadowOfTheVideo)->Unit(benchmark::kMillisecond);

void BM_RoundedClipOfTheVideo(benchmark::State& state)
{
    QImage image = filledFrame();
    // Scaled once outside the loop to the exact size of the clip, so the timed draw places pixels
    // one to one and measures the layer, not resampling.
    const QImage video = filledFrame().scaled(1600, 900);
    for (auto _ : state) {
        QPainter painter(&image);
        // Declared after the painter, so it is destroyed first: the layer ends while the painter
        // is still active, and within the timed iteration.
        RoundedClipLayer clip(painter, QRectF(160, 90, 1600, 900), 20);
        clip.painter().drawImage(QPointF(160, 90), video);
    }
}
BENCHMARK(BM_RoundedClipOfTheVideo)->Unit(benchmark::kMillisecond);

void BM_CachedCursorDraw(benchmark::State& state)
{
    QImage image = filledFrame();
    // Kept outside the loop so that what the renderer caches survives from one iteration to the
    // next; a renderer made inside would measure the first draw every time.
    CursorRenderer renderer;
    const CursorImage arrow = cursorImage(CursorStyle::cursor1, CursorArtworkShape::arrow);
    for (auto _ : state) {
        QPainter painter(&image);
        renderer.drawCursor(painter, QPointF(900, 500), 48, arrow, 10, 0.9);
    }
}
BENCHMARK(BM_CachedCursorDraw)->Unit(benchmark::kMicrosecond);

} // namespace
