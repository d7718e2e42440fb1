// A 20 s recording of a 1920x1080 display at 60 fps, once with nothing of ours on screen
// and once with the control bar and the recording panel shown while the clock ticks ten
// times a second and the level meter moves twenty times a second: frames written against
// frames expected in both, so the interface's cost shows as the difference.
// Needs a real X display (DISPLAY) with the XShm and XFixes extensions.
#include "capture/MovieCaptureWriter.h"
#include "capture/ScreenCaptureService.h"
#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11ShareableContent.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/kit/Theme.h"
#include "ui/recording/ControlBarView.h"
#include "ui/recording/RecordingControlsView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "CountFrames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace tavren;

namespace {

// Runs one timed recording routine twice, with and without the floating interface, and reports
// frame counts as benchmark counters. ShownInterface's timers write a running duration and a
// swinging level into the AppState its two views were built with, so the views have changing
// values during the recording. Those timers need a running Qt event loop on the main thread, so
// recordDisplay waits by processing events, not by sleeping. The frames are counted from the movie
// file once capture has stopped.
constexpr int seconds = 20;
constexpr int frameRate = 60;

// The two floating windows of a running recording, fed as the recording would feed them.
class ShownInterface {
public:
    // The timer callbacks capture this, so the object must stay at one address; recordDisplay
    // holds it through a unique_ptr.
    explicit ShownInterface(AppState& state) : state_(state)
    {
        ControlBarView::Actions bar;
        bar.onSource = [](AppState::RecordingSource) {};
        bar.onClose = [] {};
        bar.onMenuAction = [](DeviceMenuAction, std::optional<std::string>) {};
        bar.cameras = [] { return DeviceChoices{}; };
        bar.microphones = [] { return DeviceChoices{{{"mic", "Bench Microphone"}}, "mic", "mic", true, true}; };
        auto* barView = new ControlBarView(state, bar);
        // The view comes first because its layout gives the panel's size.
        controlBar_ = std::make_unique<FloatingPanel>(panelOptions(barView->layout().panel));
        controlBar_->setContent(barView);
        controlBar_->move(600, 900);
        controlBar_->fadeIn();

        RecordingControlsView::Actions panel;
        // One empty callback serves all four buttons, so a stray click cannot end or pause the
        // run.
        panel.onStop = panel.onPauseOrResume = panel.onReset = panel.onDelete = [] {};
        panel.activity = [] { return RecordingActivity{false, false, true, false}; };
        auto* panelView = new RecordingControlsView(state, panel);
        controls_ = std::make_unique<FloatingPanel>(panelOptions(panelView->layout().panel));
        controls_->setContent(panelView);
        controls_->move(805, 980);
        controls_->fadeIn();

        state.setHasMicrophonePermission(true);
        // Adding 0.1 every 100 ms keeps the shown time roughly level with real time.
        QObject::connect(&clock_, &QTimer::timeout, [this] { state_.setRecordingDuration(state_.recordingDuration() + 0.1); });
        QObject::connect(&meter_, &QTimer::timeout, [this] {
            phase_ += 0.7;
            // The level swings between 0.05 and 0.95; at 0.7 radians per 50 ms tick, a full swing
            // takes about 9 ticks, or 0.45 s.
            state_.setMicrophoneLevel(static_cast<float>(0.5 + 0.45 * std::sin(phase_)));
        });
        clock_.start(100);
        meter_.start(50);
    }

private:
    static FloatingPanel::Options panelOptions(const Size& size)
    {
        FloatingPanel::Options options;
        options.size = QSize(static_cast<int>(size.width), static_cast<int>(size.height));
        options.paintsBody = false;
        return options;
    }

    AppState& state_;
    std::unique_ptr<FloatingPanel> controlBar_;
    std::unique_ptr<FloatingPanel> controls_;
    // Declared after the panels, so the timers are destroyed first and no tick arrives while the
    // panels are going away.
    QTimer clock_;
    QTimer meter_;
    double phase_ = 0;
};

void recordDisplay(benchmark::State& state, bool withInterface)
{
    const std::filesystem::path movie = std::filesystem::temp_directory_path() / "recording-interface-bench.mov";
    // The service receives the backend and preferences by pointer, so both are declared outside
    // the loop and outlive it.
    X11ScreenCapture backend;
    InMemoryPreferencesStore preferences;
    preferences.set("systemAudioMode", std::string("none"));
    AppState appState(preferences);
    XConnection x;
    const std::uint32_t display = listDisplays(x).at(0).displayID;
    for (auto _ : state) {
        // Declared before the service, so it is destroyed after it; it stays null in the run
        // without the interface.
        std::unique_ptr<ShownInterface> shown;
        if (withInterface) {
            shown = std::make_unique<ShownInterface>(appState);
        }
        ScreenCaptureService::Dependencies dependencies;
        dependencies.backend = &backend;
        dependencies.makeWriter = makeMovieCaptureWriter;
        dependencies.preferences = &preferences;
        // Our windows are left out of the recording, as in the application.
        dependencies.ownApplication = "Recording_interface_bench";
        ScreenCaptureService service(std::move(dependencies));
        service.startCapture({.displayID = display, .width = 1920, .height = 1080, .frameRate = frameRate}, movie, [] {});
        // Pending events are handled between checks, so the interface keeps moving while capture
        // starts.
        while (!service.isReady()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        service.beginSynchronizedRecording(service.firstFrameTime());
        // A sleep here would stop both timers and freeze the interface; the nested loop keeps them
        // firing until the single shot quits it after 20000 ms.
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        service.stopCapture();
        const long frames = countFrames(movie);
        state.counters["frames_written"] = static_cast<double>(frames);
        // Both ends count: 20 s at 60 fps gives 1200 intervals and 1201 frames, so 1141 written
        // frames would read as 95 percent.
        state.counters["frames_expected"] = seconds * frameRate + 1;
        state.counters["written_percent"] = 100.0 * frames / (seconds * frameRate + 1);
    }
    std::filesystem::remove(movie);
}

void BM_RecordDisplayAlone(benchmark::State& state)
{
    recordDisplay(state, false);
}
// One iteration is a whole recording; wall time is reported because the thread mostly waits.
BENCHMARK(BM_RecordDisplayAlone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_RecordDisplayWithInterface(benchmark::State& state)
{
    recordDisplay(state, true);
}
BENCHMARK(BM_RecordDisplayWithInterface)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any panel is created. It also takes Qt's own options out of argv before
    // the benchmark library parses the rest.
    QApplication app(argc, argv);
    theme::applyToApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
