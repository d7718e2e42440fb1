// Whole exports through the export service, as the export dialog starts them: timeline,
// compositor, video or GIF writer and the move into place. compare-export.sh and
// compare-gif.sh run them beside the plain ffmpeg command lines that do the same work, and
// check both outputs.
//   BM_ExportMP4       the default MP4 export (1080p, 30 fps) of a recording edited as users
//                      do: a pointer log read from cursor.json, padding with a wallpaper and
//                      a shadow, rounded corners and a zoom frame in every 10 s
//   BM_ExportPlainMP4  the same export with no edits: the video fills the frame, so its
//                      pictures can be held against the recording's own (PSNR)
//   BM_ExportCutsMP4   slices of 0.8 s every 2 s: every slice decodes again from its key frame
//   BM_ExportGIF       the default GIF export (480p, 15 fps) with no edits
//   TAVREN_BENCH_SCREEN  the screen recording
//   TAVREN_BENCH_OUTPUT  where the export goes (kept); a temporary file, removed, without it
#include "export/ExportService.h"
#include "models/CursorData.h"
#include "platform/Uuid.h"
#include "platform/media/MovieProbe.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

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

// A recording's project with no edits: one slice over the whole recording, shown in its
// own proportions. Null when TAVREN_BENCH_SCREEN is not set.
std::optional<ExportProject> plainProject(benchmark::State& state)
{
    const char* screen = std::getenv("TAVREN_BENCH_SCREEN");
    if (!screen) {
        state.SkipWithError("TAVREN_BENCH_SCREEN not set");
        return std::nullopt;
    }
    const MovieInfo info = probeMovie(screen);
    if (info.videoTracks.empty()) {
        state.SkipWithError("TAVREN_BENCH_SCREEN has no video");
        return std::nullopt;
    }
    ExportProject project;
    project.videoURL = screen;
    project.videoSize = QSizeF(info.videoTracks.front().width, info.videoTracks.front().height);
    project.aspectRatio = project.videoSize.width() / project.videoSize.height();
    project.slices = {VideoSegment{Uuid::random(), 0.0, info.duration.seconds()}};
    return project;
}

std::filesystem::path destination(const char* extension)
{
    if (const char* output = std::getenv("TAVREN_BENCH_OUTPUT")) {
        return output;
    }
    return std::filesystem::temp_directory_path() / ("export_bench_" + Uuid::random().toString() + extension);
}

// The pointer as a recording logs it: moves at 60 Hz along a slow figure across the whole
// area, and a click every two seconds. Written to cursor.json and read back, as a project
// opens it.
CursorData pointerLog(const ExportProject& project, const std::filesystem::path& folder)
{
    const double width = project.videoSize.width();
    const double height = project.videoSize.height();
    const double seconds = project.slices.back().endTime;
    std::vector<CursorEvent> events;
    for (int tick = 0; tick <= static_cast<int>(seconds * 60); ++tick) {
        const double t = tick / 60.0;
        const double x = width * (0.5 + 0.4 * std::sin(t * 0.9));
        const double y = height * (0.5 + 0.4 * std::sin(t * 1.3));
        events.push_back({t, CursorEventType::move, x, y, x, y, {}, {}, CursorType::arrow});
        if (tick % 120 == 60) {
            events.push_back({t, CursorEventType::leftClickDown, x, y, x, y, {}, {}, CursorType::arrow});
            events.push_back({t + 0.1, CursorEventType::leftClickUp, x, y, x, y, {}, {}, CursorType::arrow});
        }
    }
    const auto file = folder / CursorData::fileName;
    CursorData(CursorData::currentVersion, Date::now(), 0, 0, width, height, 1, 60, std::move(events)).write(file);
    CursorData log = CursorData::read(file);
    std::filesystem::remove(file);
    return log;
}

// Exports `project` once, as the export dialog would, with `settings`.
void exportOnce(benchmark::State& state, const ExportProject& project, const ExportSettings& settings,
                const std::filesystem::path& output)
{
    application();
    ExportService service;
    for (auto _ : state) {
        std::optional<ExportResult> result;
        service.exportProject(project, settings, output, [&](const ExportResult& r) { result = r; });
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
    if (!std::getenv("TAVREN_BENCH_OUTPUT")) {
        std::filesystem::remove(output);
    }
}

void exportMP4(benchmark::State& state, const ExportProject& project)
{
    exportOnce(state, project, ExportSettings{}, destination(".mp4")); // 1080p, 30 fps, H.264 High at 8 Mbit/s
}

void BM_ExportMP4(benchmark::State& state)
{
    std::optional<ExportProject> project = plainProject(state);
    if (!project) {
        return;
    }
    const std::filesystem::path output = destination(".mp4");
    project->cursorData = std::make_shared<const CursorData>(pointerLog(*project, output.parent_path()));
    const double seconds = project->slices.back().endTime;
    project->changeEdits([&](EditorStateSnapshot& edits) {
        edits.backgroundSettings.padding = 10;
        edits.backgroundSettings.cornerRadius = 12;
        for (double start = 2; start + 3 <= seconds; start += 10) {
            edits.zoomKeyframes.insert(edits.zoomKeyframes.size(),
                                       ZoomKeyframe{Uuid::random(), start, start + 3, 2.0, false});
        }
    });
    project->maxZoomLevel = 2.0;
    exportOnce(state, *project, ExportSettings{}, output);
}
BENCHMARK(BM_ExportMP4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ExportPlainMP4(benchmark::State& state)
{
    if (const std::optional<ExportProject> project = plainProject(state)) {
        exportMP4(state, *project);
    }
}
BENCHMARK(BM_ExportPlainMP4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ExportCutsMP4(benchmark::State& state)
{
    std::optional<ExportProject> project = plainProject(state);
    if (!project) {
        return;
    }
    const double seconds = project->slices.back().endTime;
    project->slices.clear();
    for (double start = 0.5; start + 0.8 <= seconds; start += 2.0) {
        project->slices.push_back(VideoSegment{Uuid::random(), start, start + 0.8});
    }
    exportMP4(state, *project);
}
BENCHMARK(BM_ExportCutsMP4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ExportGIF(benchmark::State& state)
{
    if (const std::optional<ExportProject> project = plainProject(state)) {
        ExportSettings settings;
        settings.format = ExportFormat::gif; // 480p, 15 fps
        exportOnce(state, *project, settings, destination(".gif"));
    }
}
BENCHMARK(BM_ExportGIF)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
