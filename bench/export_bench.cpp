// One whole MP4 export of a 1920x1080 screen recording at 30 frames per second through the
// export service: timeline, compositor (background, screen, pointer), video writer and the
// move into place. compare-export.sh runs it beside the plain ffmpeg command line that
// decodes the same recording and encodes it with the same codec settings. A second run
// exports slices of it, to show what each cut costs.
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

// Exports the recording's slices of `project` once, as the export dialog would.
void exportOnce(benchmark::State& state, ExportProject project)
{
    application();
    project.videoURL = std::getenv("TAVREN_BENCH_SCREEN");
    project.videoSize = QSizeF(1920, 1080);
    project.aspectRatio = 16.0 / 9.0;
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

std::optional<double> benchSeconds(benchmark::State& state)
{
    const char* seconds = std::getenv("TAVREN_BENCH_SECONDS");
    if (!std::getenv("TAVREN_BENCH_SCREEN") || !seconds) {
        state.SkipWithError("TAVREN_BENCH_SCREEN and TAVREN_BENCH_SECONDS not set");
        return std::nullopt;
    }
    return std::atof(seconds);
}

// The whole recording as one slice.
void BM_ExportMP4(benchmark::State& state)
{
    const std::optional<double> seconds = benchSeconds(state);
    if (!seconds) {
        return;
    }
    ExportProject project;
    project.slices = {VideoSegment{Uuid::random(), 0.0, *seconds}};
    exportOnce(state, std::move(project));
}
BENCHMARK(BM_ExportMP4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Slices of 0.8 s every 2 s, as a recording cut up in the editor: every slice starts
// decoding again from the key frame before it.
void BM_ExportCutsMP4(benchmark::State& state)
{
    const std::optional<double> seconds = benchSeconds(state);
    if (!seconds) {
        return;
    }
    ExportProject project;
    for (double start = 0.5; start + 0.8 <= *seconds; start += 2.0) {
        project.slices.push_back(VideoSegment{Uuid::random(), start, start + 0.8});
    }
    exportOnce(state, std::move(project));
}
BENCHMARK(BM_ExportCutsMP4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
