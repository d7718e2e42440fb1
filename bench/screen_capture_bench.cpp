// A 20 s recording of a 1920x1080 display at 60 fps while a window moves across it:
// frames written against frames expected, where the missing ones were lost (as the
// recorder's log counts them), and CPU seconds per recorded second.
// BM_MovingScene only plays the scene, for the x11grab comparison in compare-capture.sh.
//   TAVREN_BENCH_OUTPUT=folder keeps screen.mov there for the script to count its frames.
#include "capture/MovieCaptureWriter.h"
#include "capture/ScreenCaptureService.h"
#include "platform/DebugLog.h"
#include "platform/PreferencesStore.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11ShareableContent.h"

#include "CountFrames.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace tavren;

namespace {

constexpr int seconds = 20;
constexpr int frameRate = 60;

// A window that crosses the screen and changes colour, redrawn at about 120 Hz.
class MovingScene {
public:
    MovingScene()
    {
        thread_ = std::thread([this] { run(); });
    }
    ~MovingScene()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void run()
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        uint32_t colour = 0x3366ff;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 200, 600, 500, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &colour);
        xcb_map_window(c, window);
        for (int step = 0; !stop_; ++step) {
            const uint32_t position[] = {static_cast<uint32_t>((step * 7) % 1320), static_cast<uint32_t>(200 + (step * 3) % 380)};
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
            colour = 0x3366ff ^ static_cast<uint32_t>(step * 0x010203);
            xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &colour);
            xcb_clear_area(c, 0, window, 0, 0, 0, 0);
            xcb_flush(c);
            std::this_thread::sleep_for(std::chrono::microseconds(8333));
        }
        xcb_disconnect(c);
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The count in the log line that says `phrase` ("Skipped 12 frames while ..."), or 0.
double loggedCount(const std::vector<std::string>& lines, std::string_view phrase)
{
    for (const std::string& line : lines) {
        if (line.find(phrase) != std::string::npos) {
            const std::size_t digits = line.find_first_of("0123456789");
            return digits == std::string::npos ? 0 : std::stod(line.substr(digits));
        }
    }
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_RecordDisplay1080p60(benchmark::State& state)
{
    const char* kept = std::getenv("TAVREN_BENCH_OUTPUT");
    const std::filesystem::path folder = kept ? kept : std::filesystem::temp_directory_path();
    const std::filesystem::path movie = folder / "screen.mov";
    X11ScreenCapture backend;
    InMemoryPreferencesStore preferences;
    preferences.set("systemAudioMode", std::string("none"));
    XConnection x;
    const std::uint32_t display = listDisplays(x).at(0).displayID;
    for (auto _ : state) {
        MovingScene scene;
        DebugLogCapture log;
        ScreenCaptureService::Dependencies dependencies;
        dependencies.backend = &backend;
        dependencies.makeWriter = makeMovieCaptureWriter;
        dependencies.preferences = &preferences;
        ScreenCaptureService service(std::move(dependencies));
        service.startCapture({.displayID = display, .width = 1920, .height = 1080, .frameRate = frameRate}, movie, [] {});
        while (!service.isReady()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double cpuBefore = cpuSeconds();
        service.beginSynchronizedRecording(service.firstFrameTime());
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        service.stopCapture();
        const double cpu = cpuSeconds() - cpuBefore;
        const long frames = countFrames(movie);
        state.counters["frames_written"] = static_cast<double>(frames);
        // The frame at zero, one per interval, and the trailing one at the stop.
        state.counters["frames_expected"] = seconds * frameRate + 1;
        state.counters["written_percent"] = 100.0 * frames / (seconds * frameRate + 1);
        state.counters["cpu_s_per_recorded_s"] = cpu / seconds;
        // Where frames go missing: grab times that passed while the grab thread ran late,
        // grabs with every shared image still held downstream, and frames the writer's
        // queue before the encoder had no room for.
        const std::vector<std::string> lines = log.lines();
        state.counters["lost_grab_late"] = loggedCount(lines, "frame times while grabs ran late");
        state.counters["lost_no_free_image"] = loggedCount(lines, "frames while every image was still in use");
        state.counters["lost_writer_busy"] = loggedCount(lines, "frames dropped while the writer was busy");
    }
    if (!kept) {
        std::filesystem::remove(movie);
    }
}
BENCHMARK(BM_RecordDisplay1080p60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MovingScene(benchmark::State& state)
{
    for (auto _ : state) {
        MovingScene scene;
        std::this_thread::sleep_for(std::chrono::seconds(seconds + 5));
    }
}
BENCHMARK(BM_MovingScene)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
