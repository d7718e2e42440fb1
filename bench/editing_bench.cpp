// The editor's cost per step on projects cut into many slices (1,000, 10,000 and 100,000,
// one after the other over a 1,000 s recording): one edit of a slice committed as the
// sidebar commits it (undo step and save included) with the memory its undo step holds of
// its own (undo_step_kb), one undo, and one opening of the project folder with its edit
// document. Then two big folders: a pointer log of 500,000
// events, and an edit document of about 250 MB, opened while a timer on the main thread
// measures how late it runs (max_main_thread_wait_ms).
//
// Every measurement is of the main thread's work: opening ends when loadProject says so.
// The recording is a tiny real movie (the folder is probed as the application probes it);
// no player is built.

#include "editor/EditorViewModel.h"
#include "models/CursorData.h"
#include "models/EditorProjectData.h"
#include "models/RecordingMetadata.h"
#include "OffscreenBenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>

using namespace tavren;

namespace {

namespace fs = std::filesystem;

constexpr double recordingSeconds = 1000;

// A tiny screen recording, made once per machine.
fs::path tinyScreenMovie()
{
    const fs::path path = fs::temp_directory_path() / "tavren-bench-tiny-screen.mov";
    if (fs::exists(path)) {
        return path;
    }
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=320x180:r=10:d=2 -c:v libx264 "
                                "-pix_fmt yuv420p '" + path.string() + ".part.mov' && mv '" + path.string() +
                                ".part.mov' '" + path.string() + "'";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return path;
}

std::vector<VideoSegment> slicesOf(std::int64_t count)
{
    std::vector<VideoSegment> slices;
    slices.reserve(static_cast<std::size_t>(count));
    const double step = recordingSeconds / static_cast<double>(count);
    for (std::int64_t i = 0; i < count; ++i) {
        VideoSegment slice;
        slice.id = Uuid::random();
        slice.startTime = static_cast<double>(i) * step;
        slice.endTime = slice.startTime + step * (i % 3 == 0 ? 0.9 : 1.0); // some cuts between slices
        slices.push_back(slice);
    }
    return slices;
}

// A project folder: the tiny recording named screen.mov with metadata saying it lasts
// recordingSeconds, and what the caller adds.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name)
    {
        path = fs::temp_directory_path() / ("tavren-bench-" + name + "-" + std::to_string(::getpid()) + ".tavren");
        fs::remove_all(path);
        fs::create_directories(path);
        fs::copy_file(tinyScreenMovie(), path / "screen.mov");
        RecordingMetadata metadata;
        metadata.duration = recordingSeconds;
        metadata.width = 320;
        metadata.height = 180;
        metadata.frameRate = 60;
        metadata.write(path / "metadata.json");
    }
    ~Folder() { fs::remove_all(path); }
};

// Opens the folder in `model` and runs the main thread until opening has ended.
void open(EditorViewModel& model, const fs::path& folder)
{
    bool ended = false;
    model.loadProject(folder, [&ended] { ended = true; });
    while (!ended) {
        // Sleeps until an event comes (the overload with a time limit would spin instead,
        // and count its spinning as the main thread's work).
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// What `list` holds that `previous` does not share: its chunk index and the chunks of its own.
template <typename T>
double bytesOfItsOwn(const SharedList<T>& list, const SharedList<T>& previous)
{
    std::unordered_set<const T*> shared;
    for (std::size_t c = 0; c < previous.chunkCount(); ++c) {
        shared.insert(previous.chunk(c).data());
    }
    auto bytes = static_cast<double>(list.chunkCount() * (sizeof(std::shared_ptr<void>) + sizeof(std::size_t)));
    for (std::size_t c = 0; c < list.chunkCount(); ++c) {
        if (!shared.contains(list.chunk(c).data())) {
            bytes += static_cast<double>(list.chunk(c).size_bytes());
        }
    }
    return bytes;
}

// A folder whose edit document holds `count` slices, with an undo history of one step.
void writeSlicedDocument(const fs::path& folder, std::int64_t count)
{
    EditorProjectData document;
    document.videoSegments = slicesOf(count);
    EditorStateSnapshot before;
    before.videoSegments = document.videoSegments;
    before.videoSegments.pop_back();
    EditorStateSnapshot now;
    now.videoSegments = document.videoSegments;
    document.undoRedoData = UndoRedoData{{before}, {}, now};
    document.save(folder / EditorViewModel::editorStateFileName);
}

void BM_EditOneSlice(benchmark::State& state)
{
    Folder folder("edit");
    writeSlicedDocument(folder.path, state.range(0));
    EditorViewModel model;
    open(model, folder.path);
    const SharedList<VideoSegment>& slices = model.videoSegments();
    const Uuid middle = slices[slices.size() / 2].id;
    bool faster = true;
    for (auto _ : state) {
        model.setSegmentSpeed(middle, faster ? SegmentSpeed::x2 : SegmentSpeed::x1);
        model.commitEditorChange();
        faster = !faster;
    }
    state.counters["undo_steps"] = static_cast<double>(model.document().undoStepCount());
    const ProjectDocument::Value before = model.document().shared();
    model.setSegmentSpeed(middle, faster ? SegmentSpeed::x2 : SegmentSpeed::x1);
    model.commitEditorChange();
    state.counters["undo_step_kb"] =
        bytesOfItsOwn(model.document().value().videoSegments, before->videoSegments) / 1e3;
}

void BM_UndoOneEdit(benchmark::State& state)
{
    Folder folder("undo");
    writeSlicedDocument(folder.path, state.range(0));
    EditorViewModel model;
    open(model, folder.path);
    const Uuid middle = model.videoSegments()[model.videoSegments().size() / 2].id;
    model.setSegmentSpeed(middle, SegmentSpeed::x2);
    model.commitEditorChange();
    for (auto _ : state) {
        model.undo();
        state.PauseTiming();
        model.redo();
        state.ResumeTiming();
    }
}

void BM_OpenSlicedProject(benchmark::State& state)
{
    Folder folder("open");
    writeSlicedDocument(folder.path, state.range(0));
    state.counters["document_mb"] =
        static_cast<double>(fs::file_size(folder.path / EditorViewModel::editorStateFileName)) / 1e6;
    for (auto _ : state) {
        auto model = std::make_unique<EditorViewModel>();
        open(*model, folder.path);
        if (model->videoSegments().size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the slices did not load");
        }
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

// Runs `opening` while a 10 ms timer on the main thread notes how late it fires.
template <typename Opening>
double worstMainThreadWait(Opening opening)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    last = clock.nsecsElapsed();
    ticks.start();
    opening();
    const qint64 now = clock.nsecsElapsed();
    worst = std::max(worst, now - last);
    return static_cast<double>(worst) / 1e6;
}

// A pointer log of `count` events, moves with a click every 500, written as the tracker
// writes it.
void writeLongPointerLog(const fs::path& folder, std::size_t count)
{
    std::vector<CursorEvent> events;
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        CursorEvent event;
        event.timestamp = static_cast<double>(i) / 90.0;
        event.eventType = i % 500 == 0 ? CursorEventType::leftClickDown
                          : i % 500 == 1 ? CursorEventType::leftClickUp
                                         : CursorEventType::move;
        event.globalX = 100 + static_cast<double>(i % 1700);
        event.globalY = 100 + static_cast<double>(i % 900);
        event.relativeX = event.globalX;
        event.relativeY = event.globalY;
        event.cursorType = CursorType::arrow;
        events.push_back(event);
    }
    CursorData(CursorData::currentVersion, Date{700000000}, 0, 0, 1920, 1080, 1, 60, std::move(events))
        .write(folder / CursorData::fileName);
}

void BM_OpenLongPointerLog(benchmark::State& state)
{
    Folder folder("pointer");
    writeLongPointerLog(folder.path, static_cast<std::size_t>(state.range(0)));
    state.counters["log_mb"] = static_cast<double>(fs::file_size(folder.path / CursorData::fileName)) / 1e6;
    double worst = 0;
    for (auto _ : state) {
        auto model = std::make_unique<EditorViewModel>();
        worst = std::max(worst, worstMainThreadWait([&] { open(*model, folder.path); }));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["max_main_thread_wait_ms"] = worst;
}

// The same log read alone, on the calling thread: its CPU time is the reading's own cost,
// which the machine's load does not hide as it does the opening's time.
void BM_ReadLongPointerLog(benchmark::State& state)
{
    Folder folder("pointer-read");
    writeLongPointerLog(folder.path, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const CursorData log = CursorData::read(folder.path / CursorData::fileName);
        benchmark::DoNotOptimize(log.events().data());
    }
}

void BM_OpenLargeEditDocument(benchmark::State& state)
{
    Folder folder("large");
    // Slices, in the document and in each snapshot of its undo history, until it is about
    // 240 MB (under the reader's cap of 256 MiB: a slice of the history takes about 310
    // bytes, indented as it is, and the document holds 26 lists).
    constexpr std::int64_t slicesPerSnapshot = 30000;
    EditorProjectData document;
    document.videoSegments = slicesOf(slicesPerSnapshot);
    UndoRedoData history;
    for (int step = 0; step < 24; ++step) {
        EditorStateSnapshot snapshot;
        snapshot.videoSegments = document.videoSegments;
        const std::size_t kept = snapshot.videoSegments.size() - static_cast<std::size_t>(step);
        snapshot.videoSegments.erase(kept, snapshot.videoSegments.size());
        history.undoStack.push_back(std::move(snapshot));
    }
    history.currentState = EditorStateSnapshot{};
    history.currentState->videoSegments = document.videoSegments;
    document.undoRedoData = std::move(history);
    document.save(folder.path / EditorViewModel::editorStateFileName);
    state.counters["document_mb"] =
        static_cast<double>(fs::file_size(folder.path / EditorViewModel::editorStateFileName)) / 1e6;
    double worst = 0;
    for (auto _ : state) {
        auto model = std::make_unique<EditorViewModel>();
        worst = std::max(worst, worstMainThreadWait([&] { open(*model, folder.path); }));
        if (model->videoSegments().size() != static_cast<std::size_t>(slicesPerSnapshot)) {
            state.SkipWithError("the document did not load");
        }
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["max_main_thread_wait_ms"] = worst;
}

} // namespace

BENCHMARK(BM_EditOneSlice)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOneEdit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSlicedProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenLongPointerLog)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadLongPointerLog)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenLargeEditDocument)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks<QCoreApplication>(argc, argv);
}
