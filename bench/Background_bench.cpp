// Costs of the decorations drawn per export: a blurred background base layer at 1080p (drawn
// once per export and again when the preview is resized), the camera bubble and the shortcut
// label drawn into every frame.
#include "platform/canvas/Canvas.h"
#include "rendering/BackgroundRenderer.h"
#include "rendering/CameraRenderer.h"
#include "rendering/KeyboardRenderer.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

using namespace tavren;

namespace {

const QSize frame(1920, 1080);

void BM_BlurredWallpaper1080p(benchmark::State& state)
{
    BackgroundRenderer renderer;
    BackgroundSettings settings;
    settings.blur = static_cast<double>(state.range(0));
    QImage canvas = makeCanvas(frame);
    renderer.draw(canvas, settings); // decodes the wallpaper once
    for (auto _ : state) {
        renderer.draw(canvas, settings);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_BlurredWallpaper1080p)->Arg(0)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CameraBubble1080p(benchmark::State& state)
{
    QImage camera(1280, 720, QImage::Format_RGB32);
    camera.fill(QColor(90, 120, 200));
    QImage canvas = makeCanvas(frame);
    CameraSettings settings;
    settings.mirrorHorizontally = true;
    for (auto _ : state) {
        QPainter painter(&canvas);
        CameraRenderer().draw(painter, camera, settings, ShadowSettings(), canvas.size(), std::nullopt);
    }
}
BENCHMARK(BM_CameraBubble1080p)->Unit(benchmark::kMillisecond);

void BM_ShortcutLabel1080p(benchmark::State& state)
{
    QImage canvas = makeCanvas(frame);
    KeyboardEvent event;
    event.keyCode = 8;
    event.charactersIgnoringModifiers = "c";
    event.modifiers.command = true;
    event.modifiers.shift = true;
    for (auto _ : state) {
        KeyboardRenderer::drawLabel(canvas, event, 1.0);
    }
}
BENCHMARK(BM_ShortcutLabel1080p)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
