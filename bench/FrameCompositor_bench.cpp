// Cost of one exported 1920 x 1080 frame composed from a 2560 x 1600 screen recording with
// everything on: wallpaper, rounded corners and shadow, a 2x zoom, the pointer with a click
// effect, and the camera bubble; then each layer on its own. These leave decoding out: the
// frames come from memory. BM_ComposeFramesFromMovie reads them from a real movie instead
// (TAVREN_BENCH_SCREEN_MOVIE, else a 3 s H.264 test pattern made with ffmpeg), decoding
// ahead on the reader's own thread while frames are composed.
#include "export/ExportPointerLayer.h"
#include "export/ExportProject.h"
#include "export/ExportTimelineCalculator.h"
#include "export/FrameCompositor.h"
#include "export/OutputFrameAssembly.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/RoundedClip.h"

#include "OffscreenBenchMain.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace tavren;

namespace {

const QSizeF output(1920, 1080);
// Twice the 1280 x 800 points of the pointer log below, which is recorded at a scale of 2. The two
// have to change together, or the pointer no longer fits the picture.
const QSize source(2560, 1600);

// Answers any requested time with the same picture and never reports an end. QImage shares its
// pixels between copies, so handing out a frame costs a reference count and not 16 MB of copying,
// which keeps reading out of the measured time.
class MemoryReader final : public RecordingFrameReader {
public:
    explicit MemoryReader(QImage image) : image_(std::move(image)) {}
    std::optional<QImage> frame(MediaTime) override { return image_; }

private:
    QImage image_;
};

QImage screenPicture()
{
    QImage image(source, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Sixteen bands of 160 pixels cover the full 2560, and the last hue is 15 * 22 = 330, inside
    // the 0 to 359 that fromHsv accepts.
    for (int band = 0; band < 16; ++band) {
        painter.fillRect(QRect(band * 160, 0, 160, 1600), QColor::fromHsv(band * 22, 160, 220));
    }
    painter.fillRect(QRect(200, 200, 1200, 800), QColor(250, 250, 250));
    return image;
}

// Stands in for files on disk: the path is only compared, never opened, and anything other than
// "camera.mov" is taken as the screen. The sizes reported by videoTrackSize must equal those of
// the images that open hands out.
RecordingOpener memoryRecordings()
{
    RecordingOpener opener;
    opener.videoTrackSize = [](const std::filesystem::path& path) -> std::optional<QSizeF> {
        return path == "camera.mov" ? QSizeF(1280, 720) : QSizeF(source);
    };
    opener.open = [](const std::filesystem::path& path, std::optional<QSizeF>) -> std::unique_ptr<RecordingFrameReader> {
        if (path == "camera.mov") {
            QImage camera(1280, 720, QImage::Format_ARGB32_Premultiplied);
            camera.fill(QColor(90, 120, 200));
            return std::make_unique<MemoryReader>(camera);
        }
        return std::make_unique<MemoryReader>(screenPicture());
    };
    return opener;
}

ExportProject everythingOn()
{
    ExportProject project;
    project.videoURL = "screen.mov";
    project.cameraURL = "camera.mov";
    project.videoSize = QSizeF(source);
    VideoSegment slice;
    slice.startTime = 0;
    slice.endTime = 60;
    project.slices = {slice};
    ZoomKeyframe zoom;
    zoom.startTime = 0;
    zoom.endTime = 60;
    zoom.zoomLevel = 2;
    // Set by hand to match the zoom frame above, since this value is what the compositor is
    // prepared with. Raise both together.
    project.maxZoomLevel = 2;
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.zoomKeyframes = {zoom};
        edits.backgroundSettings.padding = 10;
        edits.backgroundSettings.cornerRadius = 12;
        edits.cameraSettings.isHidden = false;
    });
    std::vector<CursorEvent> events;
    // Both ends are included, so there are 3601 moves from 0 to 60 s, matching the slice. The path
    // stays inside the 1280 x 800 area: x runs within 240 to 1040 and y within 200 to 600. Every
    // twelfth move, that is every 0.2 s, adds a click with the same time and place directly after
    // it, so the events stay in time order and click effects come up all the time.
    for (int i = 0; i <= 3600; ++i) {
        CursorEvent move;
        move.timestamp = i / 60.0;
        move.relativeX = 640 + 400 * std::sin(i / 90.0);
        move.relativeY = 400 + 200 * std::cos(i / 70.0);
        events.push_back(move);
        if (i % 12 == 0) {
            CursorEvent click = move;
            click.eventType = CursorEventType::leftClickDown;
            events.push_back(click);
        }
    }
    project.cursorData =
        std::make_shared<const CursorData>(CursorData::currentVersion, Date{700000000}, 0, 0, 1280, 800, 2, 60, events);
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.cursorSettings.cursorSway = true;
        edits.cursorSettings.clickBounce = true;
    });
    return project;
}

// Members are initialised in the order they are declared: the timeline reads the project's slices
// and pauses, so the project has to stay above it. The constructor body then prepares the
// compositor, once everything it reads exists.
struct Export {
    ExportProject project = everythingOn();
    ExportTimelineCalculator timeline{project.slices, project.pauseTimeline, 60};
    ZoomSmoother zoomSmoother;
    FrameCompositor compositor{memoryRecordings()};
    std::int64_t next = 0;

    Export() { compositor.prepare("screen.mov", project.cameraURL, output, project.maxZoomLevel); }

    // Each call moves on by one output frame, so successive iterations see the zoom and pointer
    // advance as an export does. After the last frame it wraps to 0, which lets a benchmark run
    // for more iterations than the timeline has frames. The index therefore stays within 0 to
    // totalFrames - 1, and the result is dereferenced without a check on that ground.
    OutputFrameValues values()
    {
        const std::int64_t index = next;
        next = (next + 1) % timeline.totalFrames;
        return *outputFrameValues(project, timeline, zoomSmoother, index);
    }
    QRectF videoRect() const
    {
        // Padding is a percentage of half the output width: 10 gives 10 / 100 * 1920 * 0.5 = 96
        // pixels.
        return compositor.videoRect(project.edits->backgroundSettings.padding / 100 * output.width() * 0.5);
    }
};

void BM_ComposeFrame1080pFrom2560x1600(benchmark::State& state)
{
    Export run;
    // This also uses up frame 0, so the timed loop starts at frame 1.
    composeFrame(run.compositor, run.project, run.values()); // draws the base layer once
    for (auto _ : state) {
        QImage frame = composeFrame(run.compositor, run.project, run.values());
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ComposeFrame1080pFrom2560x1600)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::filesystem::path screenMovie()
{
    // A given path is used as it stands and nothing is encoded. An empty value gives an empty
    // path, which the caller treats as no movie.
    if (const char* given = std::getenv("TAVREN_BENCH_SCREEN_MOVIE")) {
        return given;
    }
    // The static runs the encoder at most once per process, however often the benchmark function
    // is entered. The pattern lasts 3 s at 60 frames per second, so it holds 180 frames; if ffmpeg
    // fails, the empty path is remembered and the benchmark is skipped.
    static const std::filesystem::path made = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "tavren-bench-screen-2560x1600.mp4";
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=2560x1600:r=60:d=3 "
                                    "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" + path.string() + "'";
        return std::system(command.c_str()) == 0 ? path : std::filesystem::path();
    }();
    return made;
}

void BM_ComposeFramesFromMovie(benchmark::State& state)
{
    const std::filesystem::path movie = screenMovie();
    if (movie.empty()) {
        state.SkipWithError("no screen movie");
        return;
    }
    Export run;
    // A second compositor with the default opener, so frames come from the movie file; run only
    // supplies the project and the frame values. It gets no camera recording, and no frame is
    // composed beforehand, so the first timed iteration also bears the one-off drawing of the base
    // layer.
    FrameCompositor compositor;
    compositor.prepare(movie, std::nullopt, output, run.project.maxZoomLevel);
    for (auto _ : state) {
        QImage frame = composeFrame(compositor, run.project, run.values());
        benchmark::DoNotOptimize(frame.constBits());
    }
}
// Fewer frames than the movie holds: every one is read forwards.
BENCHMARK(BM_ComposeFramesFromMovie)->Unit(benchmark::kMillisecond)->Iterations(170);

void BM_FrameValues(benchmark::State& state)
{
    Export run;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.values());
    }
}
BENCHMARK(BM_FrameValues)->Unit(benchmark::kMicrosecond);

void BM_LayerCanvasAndBaseLayer(benchmark::State& state)
{
    Export run;
    const QRectF rect = run.videoRect();
    // Draws the layer before timing starts, so the loop measures a new canvas plus a copy of the
    // finished layer. BM_LayerBaseLayerRedraw measures the drawing itself.
    run.compositor.baseLayer(run.project.edits->backgroundSettings, rect);
    for (auto _ : state) {
        QImage frame = FrameCompositor::makeBitmapContext(output);
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), *run.compositor.baseLayer(run.project.edits->backgroundSettings, rect));
    }
}
BENCHMARK(BM_LayerCanvasAndBaseLayer)->Unit(benchmark::kMillisecond);

void BM_LayerBaseLayerRedraw(benchmark::State& state)
{
    Export run;
    const QRectF rect = run.videoRect();
    for (auto _ : state) {
        // Both calls are needed in each iteration to drop the kept layer; otherwise every pass
        // after the first would time only the lookup.
        run.compositor.reset();
        run.compositor.applyPendingReset();
        benchmark::DoNotOptimize(run.compositor.baseLayer(run.project.edits->backgroundSettings, rect));
    }
}
BENCHMARK(BM_LayerBaseLayerRedraw)->Unit(benchmark::kMillisecond);

void BM_LayerZoomedScreenInRoundedClip(benchmark::State& state)
{
    Export run;
    const QRectF rect = run.videoRect();
    const QImage screen = *run.compositor.videoFrame(MediaTime::zero());
    // A copy of its own: painting on it detaches the pixels, so the compositor's kept base layer
    // stays as it was.
    QImage frame = *run.compositor.baseLayer(run.project.edits->backgroundSettings, rect);
    const BackdropRoundedClip& clip = *run.compositor.videoClip();
    for (auto _ : state) {
        const OutputFrameValues values = run.values();
        QPainter painter(&frame);
        // At zoom 2 the picture is larger than the video's rectangle, so this plain rectangular
        // clip cuts off the excess. It still covers the corners, which restoreOutside puts back
        // afterwards; it must therefore come after the picture is drawn.
        painter.setClipRect(clip.bounds());
        setHighQualityHints(painter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(FrameCompositor::zoomedRect(rect, values.zoomUsed, values.zoomFocus), screen);
        clip.restoreOutside(painter);
    }
}
BENCHMARK(BM_LayerZoomedScreenInRoundedClip)->Unit(benchmark::kMillisecond);

void BM_LayerPointerAndClicks(benchmark::State& state)
{
    Export run;
    const QRectF rect = run.videoRect();
    QImage frame = FrameCompositor::makeBitmapContext(output);
    for (auto _ : state) {
        // Working out the values is timed along with the drawing; BM_FrameValues shows how much of
        // the result that is.
        const OutputFrameValues values = run.values();
        QPainter painter(&frame);
        drawPointerLayer(painter, run.compositor, run.project, values, rect);
    }
}
BENCHMARK(BM_LayerPointerAndClicks)->Unit(benchmark::kMillisecond);

void BM_LayerCameraBubble(benchmark::State& state)
{
    Export run;
    // Fetched once before the loop, so only the drawing of the bubble is timed. The frame is not
    // cleared between iterations, so bubbles are drawn over one another.
    const QImage camera = *run.compositor.cameraFrame(MediaTime::zero());
    QImage frame = FrameCompositor::makeBitmapContext(output);
    for (auto _ : state) {
        QPainter painter(&frame);
        run.compositor.cameraRenderer.draw(painter, camera, run.project.edits->cameraSettings,
                                           run.project.edits->backgroundSettings.shadow, output, std::nullopt);
    }
}
BENCHMARK(BM_LayerCameraBubble)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
