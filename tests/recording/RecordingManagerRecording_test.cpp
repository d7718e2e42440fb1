// Starting, pausing and stopping recordings on fake recorders and a fake clock: the common
// reference time, warnings, the clock with pauses, the files of the stop and the failures.
#include "RecordingFakes.h"

#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "platform/StrictJson.h"
#include "recording/RecordingError.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tavren;
using namespace tavren::test;
using Source = AppState::RecordingSource;

namespace {

// The manager, its fake recorders, the clock and the app state come from RecordingManagerFixture.
// This class adds a starting state in which screen, microphone and camera all have a device and a
// first sample time.
class RecordingTest : public ::testing::Test, public RecordingManagerFixture {
protected:
    RecordingTest()
    {
        // Keeps the session folders inside the test's own folder instead of the default projects
        // path.
        preferences.set(RecordingManager::projectsPathKey, (folder / "Projects").string());
        microphone->defaultDevice = AudioInputDevice{"mic-0", "Built-in"};
        camera->defaultDevice = CameraDevice{"cam-0", "Integrated", CameraDeviceType::builtInWideAngle};
        appState.setIsCameraEnabled(true);
        // First sample times on the host clock, in the order screen, microphone, camera. Tests
        // with other needs call it again before they start.
        readyAt(100.02, 100.03, 100.04);
    }

    // Runs a start to its end and returns the case of the RecordingError it fails with. Another
    // kind of exception passes through, and a start that succeeds throws as well, so neither can
    // be mistaken for an expected refusal.
    RecordingError::Case startFailure()
    {
        try {
            finish(manager->startRecording());
        } catch (const RecordingError& error) {
            return error.which();
        }
        throw std::runtime_error("the start did not fail with a RecordingError");
    }

    // Moves both clocks to `t` seconds after the recording's synchronised start.
    void at(double t)
    {
        // Needs a recording whose start time is set, because the optional is dereferenced. The
        // clock is moved by the difference to its present wall time, so at(3.0) after at(2.0)
        // advances it by one second.
        const double wall = manager->recordingStartTime()->secondsSinceReferenceDate + t;
        clock->advance(wall - clock->wall);
    }

    static Json readJson(const std::filesystem::path& file) { return Json::parse(readFile(file, 1 << 20)); }

    // Parameters of the sent signals with this name, in the order they were sent; the size of the
    // result tells how often the signal went out.
    std::vector<SignalParameters> signalsNamed(std::string_view name)
    {
        std::vector<SignalParameters> found;
        for (const auto& [event, parameters] : analytics.sent) {
            if (event == name) {
                found.push_back(parameters);
            }
        }
        return found;
    }
};

// Each case makes a different recorder the last to deliver. The three must share the largest first
// sample time: with 100.20, 100.35 and 100.30 the reference is 100.35.
TEST_F(RecordingTest, EveryRecorderStartsAtTheLatestFirstSample)
{
    struct Case {
        double screen;
        double microphone;
        double camera;
        const char* latest;
        double reference;
    };
    const std::vector<Case> cases{
        {100.20, 100.35, 100.30, "microphone", 100.35},
        {100.50, 100.50, 100.10, "screen", 100.50},   // a tie goes to the earlier recorder
        {100.05, 100.06, 100.40, "camera", 100.40},
    };
    for (const Case& c : cases) {
        // The first sample times are absolute host times, so the host clock, which the round
        // before moved on, has to go back to 100. The wall clock is not reset, hence the fresh
        // reading in each round.
        clock->host = seconds(100);
        readyAt(c.screen, c.microphone, c.camera);
        const double wallBefore = clock->wall;
        DebugLogCapture log;
        finish(manager->startRecording());
        const HostTime reference = seconds(c.reference);
        // The fake keeps the reference it was handed, so equal values here show that the recorders
        // were started against one common time.
        EXPECT_EQ(screen->script.reference, reference);
        EXPECT_EQ(microphone->script.reference, reference);
        EXPECT_EQ(camera->script.reference, reference);
        EXPECT_TRUE(log.contains("[RecordingManager] Waiting for 3 services to be ready..."));
        EXPECT_TRUE(log.contains(std::string("Using maximum first sample time from '") + c.latest + "'"));
        // The wall-clock instant at which the host clock showed the reference.
        EXPECT_NEAR(manager->recordingStartTime()->secondsSinceReferenceDate, wallBefore + (c.reference - 100), 1e-6);
        EXPECT_FALSE(manager->isStarting());
        EXPECT_TRUE(appState.isRecording());
        EXPECT_EQ(appState.recordingDuration(), 0);
        ASSERT_TRUE(manager->recordingTimer());
        EXPECT_EQ(manager->recordingTimer()->interval(), 100);
        EXPECT_TRUE(mouseTracker.isTracking());
        EXPECT_TRUE(keyboardTracker.isTracking());
        EXPECT_TRUE(manager->warnings().empty());
        // Without this stop the next round's start would be refused with alreadyRecording.
        finish(manager->stopRecording());
    }
    const auto started = signalsNamed("recording_started");
    // One signal per round. The assertion guards the index below, which would be out of range on
    // an empty result.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], (SignalParameters{{"source", "display"}, {"has_camera", "true"}, {"has_microphone", "true"},
                                            {"has_system_audio", "true"}}));
}

// The screen delivers at 100.2, the microphone not at all and the camera at 106.0, after the wait
// has been given up. The start must still succeed, taking its reference from the one recorder that
// delivered in time.
TEST_F(RecordingTest, RecordersThatSendNothingBecomeWarningsUntilTheyDeliver)
{
    readyAt(100.2, std::nullopt, 106.0);
    DebugLogCapture log;
    finish(manager->startRecording());
    EXPECT_TRUE(log.contains("[RecordingManager] WARNING: Timeout waiting for services, proceeding anyway"));
    EXPECT_EQ(screen->script.reference, seconds(100.2));
    EXPECT_EQ(manager->warnings().at("microphone"), "Microphone \"Built-in\" isn't sending any audio.");
    EXPECT_EQ(manager->warnings().at("camera"),
              "Camera \"Integrated\" isn't sending any video. It may be in use by another app.");
    // The joined text follows the order of the warning keys, so "camera" comes before
    // "microphone".
    EXPECT_EQ(*appState.recordingWarning(), manager->warnings().at("camera") + "\n" + manager->warnings().at("microphone"));

    // The wait ended a little after 105, so one more second carries the host clock past 106.0. The
    // warning may go only once the event loop has run, hence the spinning; the silent microphone
    // keeps its warning.
    clock->advance(1.0); // the camera delivers late
    EXPECT_TRUE(spinUntil([&] { return !manager->warnings().contains("camera"); }));
    EXPECT_TRUE(manager->warnings().contains("microphone"));
    finish(manager->stopRecording());
}

// With microphone and camera switched off and the screen silent there is no first sample to take a
// maximum of, so the reference has to come from the host clock itself.
TEST_F(RecordingTest, NoRecorderDeliveringStartsAtTheCurrentHostTime)
{
    readyAt(0);
    // An empty time means that the fake delivers no first sample.
    screen->script.readyAt.reset();
    appState.setIsMicrophoneEnabled(false);
    appState.setIsCameraEnabled(false);
    finish(manager->startRecording());
    ASSERT_TRUE(screen->script.reference);
    // The reference is the host time at the moment the wait gives up. That is slightly past 105
    // and depends on the steps in which the clock advances, so the test allows a range.
    EXPECT_GT(*screen->script.reference, seconds(105.0));
    EXPECT_LT(*screen->script.reference, seconds(105.1));
    EXPECT_TRUE(appState.isRecording());
    finish(manager->stopRecording());
}

// The microphone fails to open and the camera opens a different device than the chosen one. Both
// are survivable: the recording runs, and each problem gets its own warning key.
TEST_F(RecordingTest, DevicesThatCannotStartAreWarningsAndLeftOut)
{
    // The chosen devices are known here by these remembered names, which is where the warnings
    // below get "Headset" and "Front".
    preferences.set(RecordingManager::deviceNamesKey, PreferenceDictionary{{"mic-1", "Headset"}, {"cam-1", "Front"}});
    appState.setSelectedMicrophoneID("mic-1");
    appState.setSelectedCameraID("cam-1");
    // The text of this exception ends up both in the log and at the end of the warning.
    microphone->script.startError = std::make_exception_ptr(std::runtime_error("The input is busy"));
    camera->substitute = CameraDevice{"cam-2", "USB", CameraDeviceType::external};
    appState.setCameraResolution("");
    DebugLogCapture log;
    finish(manager->startRecording());
    // Two, not three: the microphone has already dropped out when the waiting begins, so it cannot
    // hold up the start.
    EXPECT_TRUE(log.contains("[RecordingManager] Waiting for 2 services to be ready..."));
    EXPECT_TRUE(log.contains("[RecordingManager] Failed to start microphone capture: The input is busy"));
    EXPECT_EQ(manager->warnings().at("microphone"),
              "Microphone \"Headset\" couldn't be used, so this recording has no microphone audio. The input is busy");
    EXPECT_EQ(manager->warnings().at("cameraSubstitute"),
              "Camera \"Front\" isn't available. Recording from \"USB\" instead.");
    EXPECT_EQ(camera->capturedResolution, CameraResolution::hd1080p);
    // A recorder that failed to start is given no reference. The common time is then the later of
    // the screen's 100.02 and the camera's 100.04.
    EXPECT_FALSE(microphone->script.reference);
    EXPECT_EQ(camera->script.reference, seconds(100.04));
    finish(manager->stopRecording());
    // The metadata tells what was really recorded. The microphone was switched on and permitted,
    // yet it is stored as disabled because it did not start.
    const RecordingMetadata metadata = RecordingMetadata::read(*manager->currentSessionURL() / "metadata.json");
    EXPECT_FALSE(metadata.microphoneEnabled);
    EXPECT_TRUE(metadata.cameraEnabled);
}

// A missing permission is treated differently from a device that fails: the input is skipped
// without a warning, and the start signal reports it as absent.
TEST_F(RecordingTest, InputsSwitchedOnWithoutPermissionAreNotStarted)
{
    privacy->microphonePermitted = false;
    privacy->cameraPermitted = false;
    DebugLogCapture log;
    finish(manager->startRecording());
    EXPECT_EQ(microphone->script.starts, 0);
    EXPECT_EQ(camera->script.starts, 0);
    EXPECT_TRUE(log.contains("Waiting for 1 services"));
    EXPECT_TRUE(manager->warnings().empty());
    EXPECT_EQ(signalsNamed("recording_started").at(0).at("has_microphone"), "false");
    finish(manager->stopRecording());
}

TEST_F(RecordingTest, WithoutPointerTrackingTheCursorIsDrawnIntoTheVideo)
{
    // Two ways to lose tracking: the permission is missing, or it is granted but the input source
    // refuses the tap. Both must end in the same warning and the same configuration.
    for (const bool trusted : {false, true}) {
        privacy->trusted = trusted;
        input.refusesTaps = trusted; // trusted, but the probe fails
        DebugLogCapture log;
        finish(manager->startRecording());
        ASSERT_TRUE(screen->configuration);
        // No pointer log will exist to draw a cursor from later, so the cursor has to be part of
        // the captured frames.
        EXPECT_TRUE(screen->configuration->showsCursor);
        EXPECT_EQ(manager->warnings().at("cursor"),
                  "Cursor tracking is unavailable: the display doesn't report pointer input (XInput 2). The cursor "
                  "stays in the video and can't be edited.");
        EXPECT_TRUE(log.contains("[RecordingManager] Mouse/keyboard tracking skipped - no accessibility permission"));
        EXPECT_FALSE(mouseTracker.isTracking());
        EXPECT_FALSE(keyboardTracker.isTracking());
        EXPECT_TRUE(appState.isRecording());
        finish(manager->stopRecording());
        EXPECT_FALSE(std::filesystem::exists(*manager->currentSessionURL() / "cursor.json"));
        EXPECT_TRUE(std::filesystem::exists(*manager->currentSessionURL() / "metadata.json"));
        // The folder name carries the wall clock's millisecond, so ten milliseconds are enough to
        // keep the second round apart from the first.
        clock->advance(0.01); // a new session folder
    }
}

// The checks follow the order of the start: permission first, then the session folder, then the
// choice of a display. What is left on disk shows how far each attempt came.
TEST_F(RecordingTest, RefusalsAndFailuresBeforeTheRecorders)
{
    privacy->screenPermitted = false;
    DebugLogCapture log;
    EXPECT_EQ(startFailure(), RecordingError::Case::permissionDenied);
    EXPECT_TRUE(log.contains("[RecordingManager] Screen recording permission: false"));
    EXPECT_TRUE(log.contains("[RecordingManager] ERROR: Permission denied"));
    // The permission is checked before anything is created, so not even the projects folder may
    // exist.
    EXPECT_FALSE(std::filesystem::exists(folder / "Projects"));
    EXPECT_FALSE(manager->isStarting());
    EXPECT_FALSE(appState.hasScreenRecordingPermission());

    privacy->screenPermitted = true;
    screen->displays.clear();
    EXPECT_EQ(startFailure(), RecordingError::Case::noDisplaySelected);
    // This failure comes after the session folder was made but before a log or a video was written
    // into it.
    EXPECT_TRUE(std::filesystem::is_empty(*manager->currentSessionURL()));

    screen->displays = {ShareableDisplay{1, "eDP-1", {}, 60}};
    // The call returns with the start still under way. The task is kept and finished below, which
    // also shows that the refused second start did not disturb the first.
    auto running = manager->startRecording();
    EXPECT_EQ(startFailure(), RecordingError::Case::alreadyRecording); // while the first start waits
    finish(std::move(running));
    EXPECT_EQ(startFailure(), RecordingError::Case::alreadyRecording); // while recording
    finish(manager->stopRecording());
}

// A stop during the start yields no file and a pause has no effect. The start then completes
// normally, and the stop after it returns the screen file.
TEST_F(RecordingTest, StopAndPauseAreRefusedWhileStarting)
{
    auto running = manager->startRecording();
    ASSERT_TRUE(manager->isStarting());
    EXPECT_EQ(finish(manager->stopRecording()), std::nullopt);
    manager->pauseRecording();
    EXPECT_FALSE(appState.isPaused());
    finish(std::move(running));
    EXPECT_TRUE(screen->isCapturing());
    EXPECT_TRUE(finish(manager->stopRecording()));
}

TEST_F(RecordingTest, AStartThatFailsLateStopsWhatItStarted)
{
    screen->windows = {ShareableWindow{11, "Notes", "Editor", 1, PixelRect{10, 10, 400, 300}, true}};
    appState.setSelectedSource(Source::window);
    appState.setSelectedWindowID(11);
    readyAt(100.1, 100.1, 100.1);
    // Holds the start in its wait for the first sample until the hook below sets a time.
    screen->script.readyAt.reset();
    // The window closes while the recorders come up, and a refresh of the sources sees it
    // gone before the screen delivers its first frame.
    std::optional<MainTask<>> refresh;
    // Runs whenever the fake clock advances, also during the wait of the start. The test on
    // refresh lets it act once, and the test on isCapturing keeps it from acting before the screen
    // recorder is up.
    clock->onAdvance.push_back([&] {
        if (!refresh && screen->isCapturing()) {
            screen->windows.clear();
            refresh.emplace(manager->refreshAvailableSources());
            ASSERT_TRUE(spinUntil([&] { return refresh->isDone(); }));
            // A first sample at the present host time ends the wait, so the start goes on with a
            // window list that no longer holds window 11.
            screen->script.readyAt = clock->host;
        }
    });
    EXPECT_EQ(startFailure(), RecordingError::Case::windowNotFound);
    // By now the recorders were running, so the failure must undo them as well as the start time,
    // the timer, the tracking and the app state.
    EXPECT_FALSE(screen->isCapturing());
    EXPECT_FALSE(microphone->isCapturing());
    EXPECT_FALSE(camera->isCapturing());
    EXPECT_FALSE(manager->isStarting());
    EXPECT_FALSE(manager->recordingStartTime());
    EXPECT_FALSE(manager->recordingTimer());
    EXPECT_FALSE(mouseTracker.isTracking());
    EXPECT_FALSE(appState.isRecording());

    // Nothing is left running that would refuse the next start.
    screen->windows = {ShareableWindow{11, "Notes", "Editor", 1, PixelRect{10, 10, 400, 300}, true}};
    refresh.emplace(manager->refreshAvailableSources());
    finish(std::move(*refresh));
    clock->onAdvance.pop_back();
    finish(manager->startRecording());
    // A window recording has this second timer, at 200 ms beside the 100 ms of the duration clock.
    // The stop must remove it too.
    ASSERT_TRUE(manager->windowFrameTimer());
    EXPECT_EQ(manager->windowFrameTimer()->interval(), 200);
    finish(manager->stopRecording());
    EXPECT_FALSE(manager->windowFrameTimer());
}

// An interruption that arrives during the start is held back and delivered when the start
// completes. After that it is passed on at once, so the count goes 0, 1, 2.
TEST_F(RecordingTest, AnInterruptionDuringTheStartIsReportedOnceItCompletes)
{
    int interruptions = 0;
    QObject::connect(manager.get(), &RecordingManager::captureInterrupted, [&](std::exception_ptr) { ++interruptions; });
    bool reported = false;
    // The hook runs on many clock steps; the flag limits it to a single interruption.
    clock->onAdvance.push_back([&] {
        if (!reported && screen->isCapturing()) {
            reported = true;
            screen->onInterrupted(std::make_exception_ptr(std::runtime_error("stream stopped")));
            EXPECT_EQ(interruptions, 0);
        }
    });
    finish(manager->startRecording());
    EXPECT_EQ(interruptions, 1);
    screen->onInterrupted(std::make_exception_ptr(std::runtime_error("again")));
    EXPECT_EQ(interruptions, 2);
    finish(manager->stopRecording());
}

TEST_F(RecordingTest, TheClockShowsRecordingTimeWithoutThePauses)
{
    finish(manager->startRecording());
    at(2.0);
    manager->pauseRecording();
    EXPECT_TRUE(appState.isPaused());
    // A pause drops the timer and a resume makes one again, so the pointer is empty in between.
    EXPECT_FALSE(manager->recordingTimer());
    EXPECT_TRUE(mouseTracker.isPaused());
    EXPECT_TRUE(keyboardTracker.isPaused());
    at(3.0);
    manager->updateRecordingDuration(); // stays where it was while paused
    // Still 0 although two seconds were recorded, because no update ran before the pause and an
    // update during a pause changes nothing.
    EXPECT_EQ(appState.recordingDuration(), 0);
    at(4.0);
    manager->resumeRecording();
    EXPECT_FALSE(appState.isPaused());
    EXPECT_TRUE(manager->recordingTimer());
    EXPECT_FALSE(mouseTracker.isPaused());
    at(5.0);
    manager->updateRecordingDuration();
    // Five seconds since the start less the pause from 2.0 to 4.0.
    EXPECT_NEAR(appState.recordingDuration(), 3.0, 1e-9);
    at(6.0);
    manager->pauseRecording();
    at(6.5);
    manager->pauseRecording(); // a second pause replaces the pause start
    at(7.5);
    manager->resumeRecording();
    manager->resumeRecording(); // not paused: nothing
    at(10.0);
    // The same update also copies the microphone level into the app state.
    microphone->level = 0.5f;
    manager->updateRecordingDuration();
    // 10.0 less 2.0 for the first pause and 1.0 for the second, which counts from 6.5 to 7.5 and
    // not from 6.0.
    EXPECT_NEAR(appState.recordingDuration(), 7.0, 1e-9);
    EXPECT_EQ(appState.microphoneLevel(), 0.5f);
    // The pause begun at 6.0 leaves no entry of its own. Pause times are stored in seconds since
    // the recording's start.
    ASSERT_EQ(manager->currentMetadata()->pausePeriods.size(), 2u);
    EXPECT_NEAR(manager->currentMetadata()->pausePeriods[1].pauseTime, 6.5, 1e-9);
    finish(manager->stopRecording());
}

TEST_F(RecordingTest, ClosedPausesAreSubtractedUpToNow)
{
    finish(manager->startRecording());
    for (const auto& [pause, resume] : std::vector<std::pair<double, double>>{{2.0, 4.0}, {6.0, 7.5}}) {
        at(pause);
        manager->pauseRecording();
        at(resume);
        manager->resumeRecording();
    }
    const double start = manager->recordingStartTime()->secondsSinceReferenceDate;
    // The pauses are 2.0 to 4.0 and 6.0 to 7.5. At 10.0 both count in full, 10 - 2 - 1.5 = 6.5. At
    // 7.0 the second counts up to now, 7 - 2 - 1 = 4. At 3.0 one second of the first counts and
    // the later one not at all.
    for (const auto& [now, expected] : std::vector<std::pair<double, double>>{{10.0, 6.5}, {7.0, 4.0}, {5.0, 3.0}, {3.0, 2.0}}) {
        // Set directly because these times run backwards; the host clock stays where it is.
        clock->wall = start + now;
        manager->updateRecordingDuration();
        EXPECT_NEAR(appState.recordingDuration(), expected, 1e-9) << now;
    }
    finish(manager->stopRecording());
}

TEST_F(RecordingTest, StopWritesTheThreeLogsAndEndsAPauseStillRunning)
{
    finish(manager->startRecording());
    // One event, so that the pointer log read back below is not empty.
    input.send(pointerEvent(InputEventType::leftMouseDown, 20, 30));
    at(4.0);
    manager->pauseRecording();
    at(12.9);
    const std::optional<std::filesystem::path> screenFile = finish(manager->stopRecording());
    // The session folder stays known after the stop, whereas the start time, the metadata and the
    // pause start are cleared.
    const std::filesystem::path session = *manager->currentSessionURL();
    EXPECT_EQ(screenFile, session / "screen.mov");
    EXPECT_FALSE(manager->recordingStartTime());
    EXPECT_FALSE(manager->currentMetadata());
    EXPECT_FALSE(manager->currentPauseStartTime());
    EXPECT_FALSE(appState.isRecording());
    EXPECT_FALSE(appState.isPaused());
    EXPECT_EQ(screen->script.stops, 1);
    EXPECT_EQ(microphone->script.stops, 1);
    EXPECT_EQ(camera->script.stops, 1);

    const RecordingMetadata metadata = RecordingMetadata::read(session / "metadata.json");
    // The stored duration is the whole span including the pause, unlike the duration shown in the
    // app. The open pause is closed at the moment of the stop, 12.9.
    EXPECT_NEAR(metadata.duration, 12.9, 1e-6);
    ASSERT_EQ(metadata.pausePeriods.size(), 1u);
    EXPECT_NEAR(metadata.pausePeriods[0].pauseTime, 4.0, 1e-6);
    EXPECT_NEAR(metadata.pausePeriods[0].resumeTime, 12.9, 1e-6);
    EXPECT_TRUE(metadata.microphoneEnabled);
    // Dates: a number in the pointer log, ISO 8601 text in the key log and the metadata.
    EXPECT_TRUE(readJson(session / "cursor.json").at("recordingStartTime").is_number());
    EXPECT_TRUE(readJson(session / "keyboard.json").at("recordingStartTime").is_string());
    EXPECT_TRUE(readJson(session / "metadata.json").at("recordingStartTime").is_string());
    EXPECT_FALSE(CursorData::read(session / "cursor.json").events().empty());
    // Whole seconds are cut, not rounded: 12.9 is sent as 12.
    EXPECT_EQ(signalsNamed("recording_stopped").at(0),
              (SignalParameters{{"duration_seconds", "12"}, {"pause_count", "1"}}));

    // A second stop finds nothing to stop and writes nothing.
    std::filesystem::remove(session / "metadata.json");
    EXPECT_EQ(finish(manager->stopRecording()), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(session / "metadata.json"));
    EXPECT_EQ(signalsNamed("recording_stopped").size(), 1u);
}

TEST_F(RecordingTest, LogsThatCannotBeWrittenBecomeWarnings)
{
    finish(manager->startRecording());
    const std::filesystem::path session = *manager->currentSessionURL();
    // The start writes the logs once on a thread of their own (metadata.json last). It is
    // waited for without running the event loop, so that no later checkpoint is queued,
    // and directories then stand where the logs were.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Since metadata.json comes last, its appearance means the other two logs have had their turn.
    // The deadline turns a start that writes nothing into a failed assertion instead of an endless
    // loop.
    while (!std::filesystem::exists(session / "metadata.json") && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::exists(session / "metadata.json")) << "the start wrote no logs";
    for (const char* name : {"cursor.json", "keyboard.json", "metadata.json"}) {
        std::filesystem::remove(session / name);
        std::filesystem::create_directory(session / name);
    }
    // Makes the stop return no screen file, so the test covers a failed video together with failed
    // logs.
    screen->script.completesFile = false;
    DebugLogCapture log;
    EXPECT_EQ(finish(manager->stopRecording()), std::nullopt);
    EXPECT_TRUE(log.contains("[RecordingManager] Failed to save cursor data: "));
    EXPECT_TRUE(log.contains("[RecordingManager] Failed to save metadata: "));
    // Each log has its own key, so one failure does not hide another.
    for (const auto key : {RecordingManager::cursorLogWarning, RecordingManager::keyboardLogWarning,
                           RecordingManager::metadataLogWarning}) {
        EXPECT_TRUE(manager->warnings().contains(key)) << key;
    }
    EXPECT_TRUE(appState.recordingWarning());
    EXPECT_EQ(signalsNamed("recording_stopped").size(), 1u); // sent all the same
}

} // namespace

// Whole numbers from 1 to 240 are taken as they are; others, and values of another type, give 60.
// The text "30" and the floating-point 30.0 are not converted. The range has to be checked on the
// 64-bit value, before it is narrowed to int.
TEST_F(RecordingTest, AStoredFrameRateTheWritersCannotTakeCountsAsNone)
{
    const struct {
        PreferenceValue stored;
        int frameRate;
    } cases[] = {
        {std::int64_t{30}, 30},
        {std::int64_t{1}, 1},
        {std::int64_t{240}, 240},
        {std::int64_t{241}, 60},
        {std::int64_t{0}, 60},
        {std::int64_t{-30}, 60},
        // Would be 30 once cut to 32 bits.
        {std::int64_t{(std::int64_t{1} << 32) + 30}, 60},
        {std::string("30"), 60},
        {30.0, 60},
    };
    for (const auto& c : cases) {
        preferences.set(RecordingManager::recordingFPSKey, c.stored);
        // The rate is picked up by the start, so each value needs a recording of its own. The
        // configuration and the metadata must agree on the result.
        finish(manager->startRecording());
        ASSERT_TRUE(screen->configuration);
        EXPECT_EQ(screen->configuration->frameRate, c.frameRate) << static_cast<int>(typeOf(c.stored));
        EXPECT_EQ(manager->currentMetadata()->frameRate, c.frameRate);
        finish(manager->stopRecording());
    }
}
