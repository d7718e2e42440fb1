// The editor's preview playing a 60 frames-per-second 2560x1600 recording made the way the
// recorder makes them, with a sound track and without one, with a wallpaper, a shadow, a 2x
// zoom frame and the pointer, in a 1500 x 1000 editor window, at rate 1 and rate 2. A
// picture counts as shown when the canvas paints it, and as late when the clock had already
// reached the next picture's time by then. Counters per run:
//   shown_percent             the played stretch's pictures painted on time (aim: 99 %)
//   late_percent              its pictures painted after their successor was due
//   main_thread_ms_per_frame  the main thread's processor time per painted frame
//   main_thread_ms_per_picture  the same per picture of the played stretch: fewer frames
//                             lower it, while they raise the per-frame figure, which also
//                             holds the window's other views, painted as often either way
//   frames_per_picture        frames painted per picture of the played stretch
// Run under scripts/test-env.sh so that sound goes to a sound server and windows to a display.
#include "FineSoundClock.h"
#include "RecorderMovie.h"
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
#include <set>

using namespace tavren;

namespace {

constexpr double kPlayedFrom = 1.0;
constexpr double kPlayedTo = 8.0;
constexpr double kFrameRate = kRecorderMovieFrameRate;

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
        // Blocks as the application's own loop does (the canvas's steps come every 1/60 s):
        // the main thread's time is then what the preview costs, not polling.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

std::filesystem::path projectFolder(bool withSound)
{
    const std::filesystem::path movie = recorderMovie(withSound);
    if (movie.empty()) {
        return {};
    }
    const auto folder = std::filesystem::temp_directory_path() /
                        (std::string("tavren-bench-preview-") + (withSound ? "sound" : "silent") + ".tavren");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(movie, folder / "screen.mov", std::filesystem::copy_options::skip_existing);
    // The pointer circles the recorded area (1280 x 800 points at a scale of 2).
    std::vector<CursorEvent> events;
    for (int i = 0; i <= kRecorderMovieSeconds * 30; ++i) {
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
}

// The editor's media, keeping hold of the last player made (the screen's): its clock is
// read as each picture is painted, the view model's playhead only steps every 1/60 s.
class WatchedMedia final : public EditorMedia {
public:
    std::shared_ptr<EditorPlayer> makePlayer(const std::shared_ptr<const MediaAsset>& asset) override
    {
        std::shared_ptr<EditorPlayer> player = media_.makePlayer(asset);
        last_ = player;
        return player;
    }
    void loadTracks(const std::shared_ptr<const MediaAsset>& asset, TracksLoaded done) override
    {
        media_.loadTracks(asset, std::move(done));
    }
    double clock() const
    {
        const std::shared_ptr<EditorPlayer> player = last_.lock();
        return player ? player->currentTime() : 0;
    }

private:
    FFmpegEditorMedia media_;
    std::weak_ptr<EditorPlayer> last_;
};

// Notes every picture the canvas paints, with the clock's time as it paints it.
class PaintWatch final : public QObject {
public:
    PaintWatch(PreviewCanvas& canvas, const EditorViewModel& model, const WatchedMedia& media)
        : model_(model), media_(media)
    {
        canvas.installEventFilter(this);
    }

    // Counts from here the pictures after the one at `from`: that one was on screen before
    // playing and is not one of the played stretch's.
    void restart(double from)
    {
        painted_.clear();
        late_ = 0;
        from_ = from;
    }
    std::size_t onTime() const { return painted_.size() - late_; }
    std::size_t late() const { return late_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The canvas paints the view model's picture as it is now.
        const double time = model_.screenPicture().time;
        if (event->type() == QEvent::Paint && time > from_ + 0.5 / kFrameRate && painted_.insert(time).second &&
            media_.clock() >= time + 1.0 / kFrameRate) {
            ++late_;
        }
        return false;
    }

private:
    const EditorViewModel& model_;
    const WatchedMedia& media_;
    std::set<double> painted_;
    std::size_t late_ = 0;
    double from_ = 0;
};

void preview(benchmark::State& state, bool withSound, float rate)
{
    const std::filesystem::path folder = projectFolder(withSound);
    if (folder.empty()) {
        state.SkipWithError("the recording could not be made");
        return;
    }
    InMemoryPreferencesStore preferences;
    AppState appState(preferences);
    EditorWindowServices windowServices;
    windowServices.appState = &appState;
    windowServices.preferences = &preferences;
    const auto media = std::make_shared<WatchedMedia>();
    windowServices.editorServices = [media] {
        EditorServices services;
        services.media = media;
        return services;
    };
    EditorWindowController controller(windowServices);
    controller.openProject(folder);
    EditorWindow* window = controller.editorWindow();
    window->resize(1500, 1000);
    ProjectEditor* editor = window->root()->projectEditor();
    EditorViewModel& model = *editor->viewModel();
    runEventsUntil([&] { return model.project().isLoaded || model.project().loadError; });
    if (!model.project().isLoaded) {
        state.SkipWithError("the project did not load");
        return;
    }
    BackgroundSettings background = model.document().value().backgroundSettings;
    background.backgroundType = BackgroundType::wallpaper;
    background.selectedWallpaper = BuiltInWallpaper::all().front().id;
    background.padding = 10;
    model.document().set(&EditorStateSnapshot::backgroundSettings, background);
    ZoomKeyframe zoom;
    zoom.id = Uuid::random();
    zoom.startTime = 2;
    zoom.endTime = 6;
    zoom.zoomLevel = 2;
    model.setZoomKeyframes({zoom});
    PreviewCanvas* canvas = editor->content()->previewArea()->canvas();
    PaintWatch watch(*canvas, model, *media);

    double shownShare = 0;
    double lateShare = 0;
    double millisecondsPerFrame = 0;
    double framesPerPicture = 0;
    double millisecondsPerPicture = 0;
    for (auto _ : state) {
        model.pause();
        model.document().set(&EditorStateSnapshot::playbackRate, rate);
        model.seek(kPlayedFrom);
        runEventsUntil([&] { return std::abs(model.screenPicture().time - kPlayedFrom) < 0.5 / kFrameRate; });
        watch.restart(kPlayedFrom);
        const std::uint64_t drawnBefore = canvas->framesDrawn();
        const double cpuBefore = threadSeconds();
        model.play();
        runEventsUntil([&] { return model.currentTime() >= kPlayedTo || !model.isPlaying(); });
        const double cpu = threadSeconds() - cpuBefore;
        const double pictures = std::round((model.currentTime() - kPlayedFrom) * kFrameRate);
        model.pause();
        const auto drawn = static_cast<double>(canvas->framesDrawn() - drawnBefore);
        shownShare = static_cast<double>(watch.onTime()) / pictures;
        lateShare = static_cast<double>(watch.late()) / pictures;
        millisecondsPerFrame = drawn > 0 ? cpu * 1000 / drawn : 0;
        framesPerPicture = drawn / pictures;
        millisecondsPerPicture = cpu * 1000 / pictures;
    }
    state.counters["shown_percent"] = shownShare * 100;
    state.counters["late_percent"] = lateShare * 100;
    state.counters["main_thread_ms_per_frame"] = millisecondsPerFrame;
    state.counters["frames_per_picture"] = framesPerPicture;
    state.counters["main_thread_ms_per_picture"] = millisecondsPerPicture;
    controller.closeEditorWindow();
}

} // namespace

BENCHMARK_CAPTURE(preview, sound_rate1, true, 1.0F)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(preview, sound_rate2, true, 2.0F)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(preview, silent_rate1, false, 1.0F)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(preview, silent_rate2, false, 2.0F)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runPlaybackBenchmarks(argc, argv);
}
