// Face detection per camera frame at the tracking's decode size (640 x 360): a frame with
// the portrait photograph in it and one without a face. Tracking samples 8 frames per
// second of recording, so 1/8 s over this time is how much faster than real time it runs.
#include "rendering/FaceDetector.h"

#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tavren;

namespace {

// From Debian's python-matplotlib-data package.
constexpr const char* portraitFile = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

QImage cameraFrame(bool withFace)
{
    QImage frame(640, 360, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(80, 80, 80));
    if (withFace) {
        QPainter(&frame).drawImage(QRectF(200, 20, 274, 320), QImage(portraitFile));
    }
    return frame;
}

void BM_DetectFace640x360(benchmark::State& state)
{
    const bool withFace = state.range(0) != 0;
    const QImage frame = cameraFrame(withFace);
    const FaceDetector detector;
    if (!detector.canDetectFaces() || (withFace && !detector.detectFace(frame))) {
        state.SkipWithError("no frontal-face cascade, or the portrait is missing");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(detector.detectFace(frame));
    }
}
BENCHMARK(BM_DetectFace640x360)->ArgName("face")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
