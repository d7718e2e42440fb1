/*
 * Lets a test drive a RecordingManager by moving time by hand. RecordingManagerFixture builds the
 * fakes, keeps plain pointers to them and gives their ownership to the manager, so a test scripts
 * a recorder through the pointer while the manager calls it through its interface. They all hang
 * on one shared ClockState: a sleep of the manager or a direct advance moves it, and each move
 * lets the three recorder scripts send the ready notices that have fallen due. Ready times
 * therefore have to be set before the clock passes the point where a test expects them, and finish
 * keeps the event loop turning meanwhile.
 */
#pragma once
// A recording manager on fakes: recorders that become ready at a chosen host time (or
// never) or fail to start, a clock that only moves when the manager sleeps or the test
// says so, screens and windows of the test's choosing, probes of permissions and an
// analytics client that keeps what it was sent. The trackers are the real ones on a fake
// input source.

#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"
#include "capture/PermissionsManager.h"
#include "models/AppState.h"
#include "platform/AnalyticsClient.h"
#include "platform/PreferencesStore.h"
#include "platform/privacy/PrivacyAccess.h"
#include "recording/RecordingManager.h"
#include "support/FakeInputSource.h"
#include "support/TempDir.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tavren::test {

// Converts to nanoseconds. The added half makes the truncating cast round to the nearest for
// values from zero up: a product of 289999999.99 gives 290000000, not 289999999.
constexpr HostTime seconds(double value)
{
    return static_cast<HostTime>(value * 1e9 + 0.5);
}

// Runs the event loop until the task is done (the fake clock makes waits instant).
template <typename T>
T finish(MainTask<T> task)
{
    // The limit runs on the real steady clock, because a task that is stuck may never move the
    // fake one.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task.isDone() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!task.isDone()) {
        throw std::runtime_error("the task did not finish");
    }
    return task.result();
}

// Wall and host time moving together.
struct ClockState {
    std::atomic<double> wall{800'000'000.0}; // seconds since 2001
    std::atomic<HostTime> host{seconds(100)};
    std::vector<std::function<void()>> onAdvance; // main thread

    void advance(double by)
    {
        // Both times are set before the callbacks run, so these see the new time. They run once
        // per call however long the jump: advance(5) from the start calls them once, at 105
        // seconds. Reading and writing are separate steps, so only one thread at a time may move
        // the clock.
        wall = wall + by;
        host = host + seconds(by);
        for (const auto& each : onAdvance) {
            each();
        }
    }
};

class FakeClock final : public RecordingClock {
public:
    explicit FakeClock(std::shared_ptr<ClockState> state) : state_(std::move(state)) {}
    Date now() override { return Date{state_->wall}; }
    HostTime hostTimeNow() override { return state_->host; }
    MainTask<> sleep(std::chrono::milliseconds delay) override
    {
        // A delay of 50 ms advances the clock by 0.05 at once. The jump comes before the task
        // yields, so the notices it makes due are already on their way by then.
        state_->advance(std::chrono::duration<double>(delay).count());
        co_await nextMainTurn();
    }

private:
    std::shared_ptr<ClockState> state_;
};

// What one fake recorder was asked and how it answers. Starts run on a worker thread.
struct RecorderScript {
    // Guards the plain fields, which a worker's start and the main thread both touch; the atomics
    // can also be read without it.
    std::mutex mutex;
    std::exception_ptr startError;
    std::optional<HostTime> readyAt; // none: never delivers
    // When false, stop returns no file even after a recording that was started and begun.
    bool completesFile = true;

    std::atomic<bool> capturing{false};
    std::atomic<bool> ready{false};
    std::atomic<HostTime> firstSample{0};
    ReadyNotice notice;
    std::optional<std::filesystem::path> url;
    std::optional<HostTime> reference;
    int starts = 0;
    int stops = 0;

    void start(const std::filesystem::path& file, ReadyNotice readyNotice)
    {
        std::lock_guard lock(mutex);
        // Counted before the error is thrown, so failed starts are included. The error stays set
        // and fails later starts too, until the test clears it.
        ++starts;
        if (startError) {
            std::rethrow_exception(startError);
        }
        url = file;
        notice = std::move(readyNotice);
        // Clears what an earlier capture left: an old ready flag would keep deliverIfDue from
        // sending the notice again, and an old reference would let stop return a file for a
        // capture that never began. The capturing flag comes last, so a reader without the lock
        // that sees it set also sees the two atomics reset.
        ready = false;
        firstSample = 0;
        reference.reset();
        capturing = true;
    }
    // Main thread, at every move of the clock.
    void deliverIfDue(HostTime now)
    {
        std::lock_guard lock(mutex);
        // The ready flag limits this to one notice per start. A recorder started after its ready
        // time still waits for the next move of the clock.
        if (capturing && !ready && readyAt && now >= *readyAt) {
            ready = true;
            // The scripted time is kept, not the clock's: with readyAt at 100.3 s and a jump from
            // 100.25 to 100.5, the first sample is at 100.3.
            firstSample = *readyAt;
            // A direct call would run with the mutex held and lock up if it led to stop or begin.
            postToMain(notice);
        }
    }
    std::optional<std::filesystem::path> stop()
    {
        std::lock_guard lock(mutex);
        ++stops;
        // The exchange makes a second stop return nothing, as the first has already cleared the
        // flag.
        const bool was = capturing.exchange(false);
        // A file comes back only if begin was called after the last start, so the order is start,
        // begin, stop.
        return was && reference && completesFile ? url : std::nullopt;
    }
    void begin(HostTime time)
    {
        std::lock_guard lock(mutex);
        reference = time;
    }
};

// The calls every recorder answers alike, from its script.
template <typename Interface>
class ScriptedRecorder : public Interface {
public:
    // Public, so that a test sets the answers here and reads the counts back.
    RecorderScript script;
    void beginSynchronizedRecording(HostTime reference) override { script.begin(reference); }
    std::optional<std::filesystem::path> stopCapture() override { return script.stop(); }
    bool isCapturing() const override { return script.capturing; }
    bool isReady() const override { return script.ready; }
};

class FakeScreenRecorder final : public ScriptedRecorder<ScreenRecorder> {
public:
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableWindow> windows;
    std::exception_ptr listError;
    std::optional<CaptureConfiguration> configuration;
    std::function<void(std::exception_ptr)> onInterrupted;

    std::vector<ShareableDisplay> availableDisplays() override
    {
        std::lock_guard lock(script.mutex);
        if (listError) {
            std::rethrow_exception(listError);
        }
        return displays;
    }
    std::vector<ShareableWindow> availableWindows() override
    {
        std::lock_guard lock(script.mutex);
        if (listError) {
            std::rethrow_exception(listError);
        }
        return windows;
    }
    void startCapture(const CaptureConfiguration& config, const std::filesystem::path& url, ReadyNotice notice) override
    {
        script.start(url, std::move(notice));
        // Locked only after script.start has returned, since that takes the same mutex, which is
        // not recursive. If the start throws, the configuration keeps its earlier value.
        std::lock_guard lock(script.mutex);
        configuration = config;
    }
    HostTime firstFrameTime() const override { return script.firstSample; }
    // Kept so that a test can call it to play an interruption.
    void setOnInterrupted(std::function<void(std::exception_ptr)> handler) override { onInterrupted = std::move(handler); }
};

class FakeMicrophoneRecorder final : public ScriptedRecorder<MicrophoneRecorder> {
public:
    std::vector<AudioInputDevice> microphones;
    std::optional<AudioInputDevice> defaultDevice;
    std::exception_ptr monitoringError;
    bool monitoring = false;
    std::optional<std::string> monitoredID;
    int monitoringStarts = 0;
    float level = 0;
    std::optional<std::string> capturedID;
    std::function<void()> onDeviceFailed;

    std::vector<AudioInputDevice> availableMicrophones() override { return microphones; }
    std::optional<AudioInputDevice> defaultMicrophone() override { return defaultDevice; }
    void startMonitoring(const std::optional<std::string>& uniqueID) override
    {
        // A second start is ignored, even for another microphone, and is not counted; changing the
        // device takes a stopMonitoring first.
        if (monitoring) {
            return;
        }
        if (monitoringError) {
            std::rethrow_exception(monitoringError);
        }
        ++monitoringStarts;
        monitoring = true;
        monitoredID = uniqueID;
    }
    void stopMonitoring() override
    {
        // The monitored ID stays, so a test can still see which device was asked for last.
        monitoring = false;
        level = 0;
    }
    bool isMonitoring() const override { return monitoring; }
    float audioLevel() const override { return level; }
    void startCapture(const std::filesystem::path& url, const std::optional<std::string>& uniqueID,
                      ReadyNotice notice) override
    {
        script.start(url, std::move(notice));
        // Set only when the start did not throw.
        capturedID = uniqueID;
    }
    HostTime firstBufferHostTime() const override { return script.firstSample; }
    void setOnDeviceFailed(std::function<void()> handler) override { onDeviceFailed = std::move(handler); }
};

class FakeCameraRecorder final : public ScriptedRecorder<CameraRecorder> {
public:
    std::vector<CameraDevice> cameras;
    std::optional<CameraDevice> defaultDevice;
    std::exception_ptr previewError;
    std::vector<std::pair<std::optional<std::string>, CameraResolution>> previews;
    int previewStops = 0;
    std::optional<CameraResolution> capturedResolution;
    // The camera a start opens when the chosen one is not listed (none: the chosen id).
    std::optional<CameraDevice> substitute;
    std::optional<CameraDevice> opened;
    std::function<void()> onDeviceFailed;

    std::vector<CameraDevice> availableCameras() override { return cameras; }
    std::optional<CameraDevice> defaultCamera() override { return defaultDevice; }
    void startPreview(const std::optional<std::string>& uniqueID, CameraResolution resolution) override
    {
        if (previewError) {
            std::rethrow_exception(previewError);
        }
        // Keeps every preview that started, in order, so a test can check both the device and the
        // resolution of each request.
        previews.emplace_back(uniqueID, resolution);
    }
    void stopPreview() override { ++previewStops; }
    std::shared_ptr<CameraPreviewLayer> previewLayer() const override { return nullptr; }
    void startCapture(const std::filesystem::path& url, const std::optional<std::string>& uniqueID,
                      CameraResolution resolution, ReadyNotice notice) override
    {
        script.start(url, std::move(notice));
        capturedResolution = resolution;
        // A substitute wins whatever was asked for; the list of cameras is not consulted. Without
        // one, the camera takes the requested ID, or "default" when none was given.
        opened = substitute ? *substitute : CameraDevice{uniqueID.value_or("default"), "Camera", {}};
    }
    HostTime firstFrameTime() const override { return script.firstSample; }
    std::optional<CameraDevice> videoInput() const override { return opened; }
    void setOnDeviceFailed(std::function<void()> handler) override { onDeviceFailed = std::move(handler); }
};

class FakeDisplays final : public RecordingDisplays {
public:
    RecordingDisplayLayout current;
    std::map<std::uint32_t, Rect> windowFrames;
    RecordingDisplayLayout layout() override { return current; }
    std::optional<Rect> windowBounds(std::uint32_t windowID) override
    {
        const auto found = windowFrames.find(windowID);
        // A window without an entry has no bounds.
        return found == windowFrames.end() ? std::nullopt : std::optional<Rect>(found->second);
    }
};

class FakePrivacy final : public PrivacyAccess {
public:
    std::atomic<bool> screenPermitted{true};
    std::atomic<bool> microphonePermitted{true};
    std::atomic<bool> cameraPermitted{true};
    std::atomic<bool> trusted{true};

    ShareableContent probeScreen() override
    {
        // Refusal shows as an exception. The content returned otherwise is empty, as the displays
        // a test lists are held by FakeScreenRecorder.
        if (!screenPermitted) {
            throw std::runtime_error("The screen cannot be read");
        }
        return {};
    }
    AuthorizationStatus authorizationStatus(CaptureMediaType type) override
    {
        // Any type other than audio is answered from the camera's flag.
        const bool granted = type == CaptureMediaType::audio ? microphonePermitted : cameraPermitted;
        return granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
    }
    // Asking changes nothing, so a test that wants access granted has to set the flag itself.
    void requestAccess(CaptureMediaType) override {}
    bool isTrustedForAccessibility() override { return trusted; }
};

class NoWorkspace final : public Workspace {
public:
    bool openURL(const std::string&) override { return true; }
};

class KeptSignals final : public AnalyticsClient {
public:
    std::mutex mutex;
    std::vector<std::pair<std::string, SignalParameters>> sent;
    void configure(std::string) override {}
    void signal(std::string_view eventName, SignalParameters parameters) override
    {
        // Signals may come from several threads. The name is copied because a string_view need not
        // outlive the call.
        std::lock_guard lock(mutex);
        sent.emplace_back(std::string(eventName), std::move(parameters));
    }
};

// One display 1440 x 900 points at scale 2 (2880 x 1800 pixels), id 1.
inline RecordingScreen retinaScreen()
{
    return RecordingScreen{Screen{"eDP-1", Rect{0, 0, 1440, 900}, 1}, 2.0, DisplayMode{2880, 1800, 1440, 900}};
}

class RecordingManagerFixture {
public:
    RecordingManagerFixture()
    {
        auto screenFake = std::make_unique<FakeScreenRecorder>();
        auto microphoneFake = std::make_unique<FakeMicrophoneRecorder>();
        auto cameraFake = std::make_unique<FakeCameraRecorder>();
        auto displaysFake = std::make_unique<FakeDisplays>();
        // Taken before the unique_ptrs are moved away. Moving those leaves the objects where they
        // are, so the pointers hold for as long as the manager keeps the fakes.
        screen = screenFake.get();
        microphone = microphoneFake.get();
        camera = cameraFake.get();
        displays = displaysFake.get();
        screen->displays = {ShareableDisplay{1, "eDP-1", PixelRect{0, 0, 2880, 1800}, 60}};
        displays->current.screens = {retinaScreen()};
        displays->current.mainDisplayID = 1;
        // Captures the fixture and follows its plain pointers, so the clock must not be advanced
        // once the manager, and the fakes with it, are gone.
        clock->onAdvance.push_back([this] {
            for (RecorderScript* script : {&screen->script, &microphone->script, &camera->script}) {
                script->deliverIfDue(clock->host);
            }
        });

        RecordingManager::Dependencies dependencies;
        dependencies.recorders = CaptureRecorders{std::move(screenFake), std::move(microphoneFake), std::move(cameraFake)};
        dependencies.mouseTracker = &mouseTracker;
        dependencies.keyboardTracker = &keyboardTracker;
        dependencies.canCreateEventTap = [this] { return MouseTracker::canCreateEventTap(input); };
        dependencies.permissions = &permissions;
        dependencies.privacy = privacy.get();
        dependencies.appState = &appState;
        dependencies.preferences = &preferences;
        dependencies.analytics = &analytics;
        dependencies.displays = std::move(displaysFake);
        // Shares its state with the fixture and the trackers, so a sleep of the manager also moves
        // the time that the trackers read.
        dependencies.clock = std::make_unique<FakeClock>(clock);
        // Inside the temporary folder, which keeps test projects out of the user's own documents.
        dependencies.defaultProjectsFolder = folder / "Documents" / "Tavren Projects";
        manager = std::make_unique<RecordingManager>(std::move(dependencies));
    }

    // Every recorder delivers its first sample at `at` seconds on the host clock.
    void readyAt(double screenAt, std::optional<double> microphoneAt = {}, std::optional<double> cameraAt = {})
    {
        // Times are absolute on a clock that starts at 100: readyAt(100.2, 100.5) readies the
        // screen 0.2 s in and the microphone 0.5 s in. A recorder left out never becomes ready,
        // even if an earlier call gave it a time.
        screen->script.readyAt = seconds(screenAt);
        microphone->script.readyAt = microphoneAt ? std::optional<HostTime>(seconds(*microphoneAt)) : std::nullopt;
        camera->script.readyAt = cameraAt ? std::optional<HostTime>(seconds(*cameraAt)) : std::nullopt;
    }

    // The order of these members matters: appState needs preferences, permissions needs privacy
    // and appState, and the trackers need input. The manager comes last, so it is destroyed first,
    // while everything it points to still exists.
    TempDir folder;
    std::shared_ptr<ClockState> clock = std::make_shared<ClockState>();
    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    std::shared_ptr<FakePrivacy> privacy = std::make_shared<FakePrivacy>();
    PermissionsManager permissions{privacy, std::make_shared<NoWorkspace>(), appState};
    FakeInputSource input;
    MouseTracker mouseTracker{input, [] { return CursorType::arrow; }, [this] { return HostTime(clock->host); }};
    KeyboardTracker keyboardTracker{input, preferences, [this] { return HostTime(clock->host); }};
    KeptSignals analytics;
    FakeScreenRecorder* screen = nullptr;
    FakeMicrophoneRecorder* microphone = nullptr;
    FakeCameraRecorder* camera = nullptr;
    FakeDisplays* displays = nullptr;
    std::unique_ptr<RecordingManager> manager;
};

} // namespace tavren::test
