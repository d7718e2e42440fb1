// The editor's preview playing a 60 frames-per-second 2560x1600 HEVC recording with a
// wallpaper, a shadow, a 2x zoom frame and the pointer, in a 1500 x 1000 editor window,
// at rate 1 and rate 2. Counters per run: the share of the recording's pictures in the
// played stretch that the preview drew (aim: at least 99 %), and the main thread's
// processor time per drawn frame in milliseconds.
//   TAVREN_BENCH_PREVIEW_MOVIE  an existing 2560x1600 recording to play; otherwise generated
// Run under scripts/test-env.sh so that sound goes to a sound server and windows to a display.
#include "editor/FFmpegEditorMedia.h"
#include "models/AppState.h"
#include "models/BuiltInWallpaper.h"
#include "models/CursorData.h"
#include "platform/PreferencesStore.h"
#include "ui/editor/EditorContent.h"
#include "ui/editor/EditorRoot.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"
#include "ui/editor/PreviewArea.h"
#include "ui/editor/PreviewCanvas.h"
#include "ui/editor/ProjectEditor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace tavren;

namespace {

constexpr int kSeconds = 10;
constexpr double kPlayedFrom = 1.0;
constexpr double kPlayedTo = 8.0;
constexpr double kFrameRate = 60;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void runEventsUntil(const std::function<bool()>& done, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

std::filesystem::path projectFolder()
{
    static const std::filesystem::path made = []() -> std::filesystem::path {
        const auto folder = std::filesystem::temp_directory_path() / "tavren-bench-preview.tavren";
        std::filesystem::create_directories(folder);
        const auto movie = folder / "screen.mov";
        if (const char* given = std::getenv("TAVREN_BENCH_PREVIEW_MOVIE")) {
            std::filesystem::copy_file(given, movie, std::filesystem::copy_options::overwrite_existing);
        } else if (!std::filesystem::exists(movie)) {
            const std::string command =
                "ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=2560x1600:r=60:d=" + std::to_string(kSeconds) +
                " -f lavfi -i sine=f=440:d=" + std::to_string(kSeconds) +
                " -c:v libx265 -preset ultrafast -tag:v hvc1 -pix_fmt yuv420p -c:a aac '" + movie.string() + "'";
            if (std::system(command.c_str()) != 0) {
                return {};
            }
        }
        // The pointer circles the recorded area (1280 x 800 points at a scale of 2).
        std::vector<CursorEvent> events;
        for (int i = 0; i <= kSeconds * 30; ++i) {
            CursorEvent move;
            move.timestamp = i / 30.0;
            move.relativeX = 640 + 400 * std::cos(i / 30.0);
            move.relativeY = 400 + 250 * std::sin(i / 30.0);
            move.globalX = move.relativeX;
            move.globalY = move.relativeY;
            events.push_back(move);
        }
        CursorData(CursorData::currentVersion, Date{700000000}, 0, 0, 1280, 800, 2, 60, std::move(events))
            .write(folder / "cursor.json");
        return folder;
    }();
    return made;
}

void preview(benchmark::State& state, float rate)
{
    const std::filesystem::path folder = projectFolder();
    if (folder.empty()) {
        state.SkipWithError("the recording could not be made");
        return;
    }
    InMemoryPreferencesStore preferences;
    AppState appState(preferences);
    EditorWindowController controller(EditorWindowServices{&appState, &preferences, nullptr, nullptr, nullptr, [] {
                                                               EditorServices services;
                                                               services.media = std::make_shared<FFmpegEditorMedia>();
                                                               return services;
                                                           }});
    controller.openProject(folder);
    EditorWindow* window = controller.editorWindow();
    window->resize(1500, 1000);
    ProjectEditor* editor = window->root()->projectEditor();
    EditorViewModel& model = *editor->viewModel();
    runEventsUntil([&] { return model.isLoaded() || model.loadError(); });
    if (!model.isLoaded()) {
        state.SkipWithError("the project did not load");
        return;
    }
    BackgroundSettings background = model.backgroundSettings();
    background.backgroundType = BackgroundType::wallpaper;
    background.selectedWallpaper = BuiltInWallpaper::all().front().id;
    background.padding = 10;
    model.setBackgroundSettings(background);
    ZoomKeyframe zoom;
    zoom.id = Uuid::random();
    zoom.startTime = 2;
    zoom.endTime = 6;
    zoom.zoomLevel = 2;
    model.setZoomKeyframes({zoom});
    PreviewCanvas* canvas = editor->content()->previewArea()->canvas();

    double shownShare = 0;
    double millisecondsPerFrame = 0;
    for (auto _ : state) {
        model.pause();
        model.setPlaybackRate(rate);
        model.seek(kPlayedFrom);
        runEventsUntil([&] { return std::abs(model.screenPicture().time - kPlayedFrom) < 0.5 / kFrameRate; });
        const std::uint64_t shownBefore = canvas->picturesShown();
        const std::uint64_t drawnBefore = canvas->framesDrawn();
        const double cpuBefore = threadSeconds();
        model.play();
        runEventsUntil([&] { return model.currentTime() >= kPlayedTo || !model.isPlaying(); });
        const double cpu = threadSeconds() - cpuBefore;
        const double played = model.currentTime() - kPlayedFrom;
        model.pause();
        const auto shown = static_cast<double>(canvas->picturesShown() - shownBefore);
        const auto drawn = static_cast<double>(canvas->framesDrawn() - drawnBefore);
        shownShare = shown / (played * kFrameRate);
        millisecondsPerFrame = drawn > 0 ? cpu * 1000 / drawn : 0;
    }
    state.counters["pictures_shown_percent"] = shownShare * 100;
    state.counters["main_thread_ms_per_frame"] = millisecondsPerFrame;
    controller.closeEditorWindow();
}

} // namespace

BENCHMARK_CAPTURE(preview, rate1, 1.0F)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(preview, rate2, 2.0F)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
