// The editor timeline of a one-hour project cut into 200 slices at mixed speeds, with 100
// zoom frames and the microphone waveform (12,000 levels, the most the editor makes):
// one full paint (a selection change each time, so the lanes are drawn anew rather than
// copied from the last paint), and one step of hover scrubbing (the hover handling, its preview seek
// request and the repaint it causes). Both must stay well under a 60 Hz frame (16.7 ms).
// Painted at twice the point size, as on a HiDPI screen. And one playback step of the shown
// timeline: the playhead moves a sixtieth of a second and the view repaints what it asks to;
// painted_pixels_per_step tells how much of the view that is.

#include "editor/EditorViewModel.h"
#include "ui/editor/timeline/EditorTimelineView.h"

#include "OffscreenBenchMain.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace tavren;

namespace {

constexpr double hour = 3600;
constexpr int sliceCount = 200;
constexpr int zoomFrameCount = 100;
constexpr int viewportWidth = 1400;

struct HourProject {
    EditorViewModel model;
    // Preview seeks asked of the view model (each one a player seek once players exist).
    int seeks = 0;
    std::unique_ptr<EditorTimelineView> view;
    QImage canvas;

    explicit HourProject(std::optional<double> visibleSeconds)
    {
        LoadedProject project;
        project.metadata = RecordingMetadata();
        project.metadata->duration = hour;
        project.duration = hour;
        model.setProject(std::move(project));
        QObject::connect(&model, &EditorViewModel::playheadChanged, [this](EditorViewModel::Field field) {
            seeks += field == EditorViewModel::Field::currentTime ? 1 : 0;
        });
        const SegmentSpeed speeds[] = {SegmentSpeed::x1, SegmentSpeed::x2, SegmentSpeed::x0_75, SegmentSpeed::x1_4};
        std::vector<VideoSegment> slices;
        const double step = hour / sliceCount;
        for (int i = 0; i < sliceCount; ++i) {
            VideoSegment slice;
            slice.id = Uuid::random();
            slice.startTime = i * step;
            slice.endTime = (i + 1) * step - (i % 3 == 0 ? 2.0 : 0.0); // some cuts between slices
            slice.speed = speeds[i % 4];
            slice.hideCursor = i % 5 == 0;
            slice.microphoneMuted = i % 7 == 0;
            slices.push_back(slice);
        }
        model.setVideoSegments(slices);
        const double kept = model.displayDuration();
        std::vector<ZoomKeyframe> frames;
        for (int i = 0; i < zoomFrameCount; ++i) {
            ZoomKeyframe frame;
            frame.id = Uuid::random();
            frame.startTime = kept * i / zoomFrameCount;
            frame.endTime = frame.startTime + kept / zoomFrameCount * 0.6;
            frames.push_back(frame);
        }
        model.setZoomKeyframes(frames);
        std::vector<float> levels(12000);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            levels[i] = static_cast<float>(0.5 + 0.5 * std::sin(static_cast<double>(i) * 0.37));
        }
        model.setAudioWaveformSamples(levels);
        model.setTimelineVisibleSeconds(visibleSeconds);
        model.selectSegment(slices[3].id);

        view = std::make_unique<EditorTimelineView>(model);
        view->resize(viewportWidth + 2 * EditorTimelineView::horizontalPadding, view->sizeHint().height());
        canvas = QImage(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2);
        paint(); // delivers the size to the timeline, as showing it would
    }

    void paint()
    {
        view->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
};

void BM_TimelinePaint(benchmark::State& state)
{
    // 0: the whole hour in view; otherwise that many seconds of output across the viewport.
    HourProject project(state.range(0) > 0 ? std::optional(static_cast<double>(state.range(0))) : std::nullopt);
    if (state.range(0) > 0) {
        project.view->controller().handleScroll(-project.view->controller().contentWidth() / 2);
    }
    const SharedList<VideoSegment>& slices = project.model.videoSegments();
    std::size_t selected = 3;
    for (auto _ : state) {
        selected = selected == 3 ? 4 : 3;
        project.model.selectSegment(slices[selected].id);
        project.paint();
    }
}
BENCHMARK(BM_TimelinePaint)->Arg(0)->Arg(600)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_TimelineScrubStep(benchmark::State& state)
{
    HourProject project(state.range(0) > 0 ? std::optional(static_cast<double>(state.range(0))) : std::nullopt);
    TimelineController& timeline = project.view->controller();
    const double width = timeline.contentWidth();
    double x = 0;
    int steps = 0;
    const int seeksBefore = project.seeks;
    for (auto _ : state) {
        x = std::fmod(x + 7, viewportWidth);
        timeline.handleHover(TimelinePoint{timeline.clampedScrollX() + x, 55}, width);
        project.paint();
        ++steps;
    }
    state.counters["seeks_per_step"] = static_cast<double>(project.seeks - seeksBefore) / std::max(steps, 1);
}
BENCHMARK(BM_TimelineScrubStep)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

// Adds up the area of the view's paints.
struct PaintedArea : QObject {
    double pixels = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
                pixels += static_cast<double>(rect.width()) * rect.height();
            }
        }
        return false;
    }
};

void BM_TimelinePlaybackStep(benchmark::State& state)
{
    HourProject project(state.range(0) > 0 ? std::optional(static_cast<double>(state.range(0))) : std::nullopt);
    project.view->show();
    QCoreApplication::processEvents();
    project.model.setIsPlaying(true);
    QCoreApplication::processEvents();
    PaintedArea painted;
    project.view->installEventFilter(&painted);
    double time = 60;
    int steps = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        project.model.setCurrentTime(time);
        QCoreApplication::processEvents();
        ++steps;
    }
    state.counters["painted_pixels_per_step"] = painted.pixels / std::max(steps, 1);
}
BENCHMARK(BM_TimelinePlaybackStep)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
