// Automatic zooms for a one-hour recording: the pointer log holds 60 moves a second and a
// click every 5 s. Each 5 s the pointer travels for 3 s and rests for 2 s with a slight
// jitter, so rests, clicks and span grouping all get work.
#include "rendering/AutoZoom.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace tavren;

namespace {

constexpr double hour = 3600;
constexpr double width = 1920;
constexpr double height = 1080;

CursorData hourOfPointer()
{
    std::vector<CursorEvent> events;
    events.reserve(static_cast<std::size_t>(hour * 61));
    for (int frame = 0; frame < hour * 60; ++frame) {
        const double t = frame / 60.0;
        const int block = static_cast<int>(t / 5);
        const double inBlock = t - block * 5;
        // Each block rests at its own spot on a coarse grid over the area.
        const double restX = 100 + (block * 397) % 1700;
        const double restY = 100 + (block * 211) % 880;
        const double travel = std::min(inBlock / 3, 1.0);
        CursorEvent move;
        move.timestamp = t;
        move.relativeX = restX - 300 * (1 - travel) + 2 * std::sin(frame);
        move.relativeY = restY - 150 * (1 - travel) + 2 * std::cos(frame);
        events.push_back(move);
        if (frame % 300 == 240) {
            CursorEvent click = move;
            click.eventType = CursorEventType::leftClickDown;
            events.push_back(click);
        }
    }
    return CursorData(CursorData::currentVersion, Date{700000000}, 0, 0, width, height, 2, 60, std::move(events));
}

void BM_generateAutoZoomKeyframes_oneHour(benchmark::State& state)
{
    const CursorData log = hourOfPointer();
    const std::vector<PausePeriod> pauses{{600, 630}, {1800, 1900}};
    const double contentLength = hour - 130;
    std::size_t frames = 0;
    for (auto _ : state) {
        const std::vector<ZoomKeyframe> result = generateAutoZoomKeyframes(&log, pauses, contentLength);
        frames = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["events"] = static_cast<double>(log.events().size());
}
BENCHMARK(BM_generateAutoZoomKeyframes_oneHour)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
