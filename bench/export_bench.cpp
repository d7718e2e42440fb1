// One whole MP4 export of a 1920x1080 screen recording at 30 frames per second through the
// export service: timeline, compositor (background, screen, pointer), video writer and the
// move into place. compare-export.sh runs it beside the plain ffmpeg command line that
// decodes the same recording and encodes it with the same codec settings.
//   TAVREN_BENCH_SCREEN    the screen recording (1920x1080)
//   TAVREN_BENCH_SECONDS   its length in seconds
#include "export/ExportService.h"
#include "platform/Uuid.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace tavren;

namespace {

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "export_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

void BM_ExportMP4(benchmark::State& state)
{
    const char* screen = std::getenv("TAVREN_BENCH_SCREEN");
    const char* seconds = std::getenv("TAVREN_BENCH_SECONDS");
    if (!screen || !seconds) {
        state.SkipWithError("TAVREN_BENCH_SCREEN and TAVREN_BENCH_SECONDS not set");
        return;
    }
    application();
    ExportProject project;
    project.videoURL = screen;
    project.videoSize = QSizeF(1920, 1080);
    project.aspectRatio = 16.0 / 9.0;
    project.slices = {VideoSegment{Uuid::random(), 0.0, std::atof(seconds)}};
    ExportSettings settings; // 1080p, 30 frames per second, H.264 High at 8 Mbit/s
    const auto destination = std::filesystem::temp_directory_path() / ("export_bench_" + Uuid::random().toString() + ".mp4");

    ExportService service;
    for (auto _ : state) {
        std::optional<ExportResult> result;
        service.exportProject(project, settings, destination, [&](const ExportResult& r) { result = r; });
        // Sleeps until the road posts something: the overload with a time limit ignores
        // WaitForMoreEvents and would spin a core that the export needs.
        while (!result || service.isRunning()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!result->succeeded()) {
            state.SkipWithError("the export failed");
        }
        state.counters["frames"] = static_cast<double>(service.progress().processedFrames());
    }
    std::filesystem::remove(destination);
}
BENCHMARK(BM_ExportMP4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
