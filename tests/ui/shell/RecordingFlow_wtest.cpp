// The shell's recording flow on a recording manager with fake recorders: what the busy
// gate refuses, the three ways a recording ends and the alert each leaves, a failed start,
// the device choices a running recording keeps, the window and area roads with the veil
// around them, and the camera bubble.
#include "ui/shell/RecordingFlow.h"

#include "platform/Alerts.h"
#include "recording/RecordingFakes.h"
#include "support/SpinUntil.h"
#include "platform/HostClock.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/recording/CountdownView.h"
#include "ui/recording/RecordingDimmingView.h"
#include "ui/recording/RecordingPreferences.h"
#include "ui/recording/ScreenChoice.h"
#include "ui/recording/WindowSelectionView.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tavren;
using namespace tavren::test;

namespace {

// Keeps alerts in the order they come instead of showing them. Warnings and information go into
// the same list, so a test sees the title and message but not which of the two calls was made.
class KeptAlerts final : public Alerts {
public:
    void showWarning(const std::string& title, const std::string& message) override
    {
        shown.emplace_back(title, message);
    }
    void showInformation(const std::string& title, const std::string& message) override
    {
        shown.emplace_back(title, message);
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

// Joins gtest's fixture with the one that supplies the manager, the preferences, the application
// state and the fake recorders. Members of this class are destroyed before its bases, so the flow
// goes while the manager it was given still exists.
class RecordingFlowTest : public ::testing::Test, public RecordingManagerFixture {
protected:
    RecordingFlowTest()
    {
        preferences.set(RecordingManager::projectsPathKey, (folder / "Projects").string());
        // Without a countdown a chosen display starts recording directly, which keeps most tests
        // short. Tests about the countdown store their own number before choosing a source.
        preferences.set(recordingCountdownKey, std::int64_t{0});
        microphone->defaultDevice = AudioInputDevice{"mic-0", "Built-in"};
        readyAt(100.02, 100.03);
        // The flow gets its surroundings from outside, so the tests can watch them: alerts land in
        // a list, and the dock icon callback only notes the last value it was given.
        flow = std::make_unique<RecordingFlow>(RecordingFlow::Services{
            .state = appState,
            .manager = *manager,
            .preferences = preferences,
            .alerts = alerts,
            .setDockIconVisible = [this](bool visible) { dockIconVisible = visible; }});
        QObject::connect(flow.get(), &RecordingFlow::editorWindowRequested, [this] { ++editorShown; });
    }

    ~RecordingFlowTest() override
    {
        // The manager must not go while its reload of the sources or a start still runs.
        spinUntil([&] { return !flow->isRefreshingSources() && !manager->isStarting(); });
    }

    // Chooses the display on its overlay and waits until the recording runs.
    void recordTheDisplay()
    {
        flow->showControlBar();
        appState.setSelectedSource(AppState::RecordingSource::display);
        flow->displaySelected(1);
        // The start finishes later than the call that asks for it. Waiting for both the panel and
        // the recording state means that a test may stop, restart or delete right after this
        // helper. It returns void because gtest's ASSERT macros need that.
        ASSERT_TRUE(spinUntil([&] { return flow->isRecordingControlsVisible() && appState.isRecording(); }));
    }

    // Stopping and deleting go on after their calls return. Wait here before reading the alerts,
    // the editor count or the files on disk.
    void waitUntilIdle()
    {
        ASSERT_TRUE(spinUntil([&] { return !flow->isRecordingBusy(); }));
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // flow goes before the alerts and the variables its callbacks write to.
    KeptAlerts alerts;
    int editorShown = 0;
    // Empty until the flow first calls back. An empty value equals neither true nor false, so a
    // comparison also fails when the callback was never called.
    std::optional<bool> dockIconVisible;
    std::unique_ptr<RecordingFlow> flow;
};

} // namespace

TEST_F(RecordingFlowTest, StopOpensTheProjectAndWarnsOnlyWhenSomethingIsMissing)
{
    struct Case {
        const char* name;
        std::optional<std::string> warning;
        std::vector<std::pair<std::string, std::string>> alerts;
    };
    const Case cases[] = {
        {"clean", std::nullopt, {}},
        {"with a warning", std::string("Pointer movements are missing."),
         {{"Part of This Recording May Be Missing", "Pointer movements are missing."}}},
    };
    // Both cases run on the same flow, so the list and the counter are reset first. The second
    // pass also shows that a finished recording leaves the flow ready for another.
    for (const Case& c : cases) {
        alerts.shown.clear();
        editorShown = 0;
        recordTheDisplay();
        EXPECT_EQ(dockIconVisible, false) << c.name;
        EXPECT_FALSE(flow->isControlBarShown()) << c.name;
        // Set while the recording runs. After the stop its text becomes the message of one alert
        // under a fixed title, and the project still opens.
        if (c.warning) {
            manager->setWarning(RecordingManager::cursorWarning, *c.warning);
        }
        flow->stopRecording();
        flow->stopRecording(); // a second request while the first waits is ignored
        waitUntilIdle();
        // One request for the editor although stop was called twice: this is what shows that the
        // second call was dropped.
        EXPECT_EQ(editorShown, 1) << c.name;
        EXPECT_EQ(appState.currentProjectURL(), manager->currentSessionURL()) << c.name;
        EXPECT_EQ(appState.justRecordedProjectURL(), manager->currentSessionURL()) << c.name;
        EXPECT_EQ(alerts.shown, c.alerts) << c.name;
        EXPECT_FALSE(appState.selectedSource()) << c.name;
        EXPECT_EQ(dockIconVisible, true) << c.name;
        EXPECT_FALSE(flow->isRecordingControlsVisible()) << c.name;
    }
}

TEST_F(RecordingFlowTest, InterruptedAndUnsavedStops)
{
    recordTheDisplay();
    // The error stands for a recording that ended by itself. What was recorded is still kept, so
    // the editor opens as after a normal stop, with an alert beside it.
    flow->stopRecording(std::make_exception_ptr(std::runtime_error("The display went away.")));
    waitUntilIdle();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].first, "Recording Stopped Early");
    EXPECT_EQ(editorShown, 1);

    alerts.shown.clear();
    // From here on the fake screen recorder leaves its file incomplete, so the next stop has
    // nothing to open.
    screen->script.completesFile = false;
    recordTheDisplay();
    flow->stopRecording();
    waitUntilIdle();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0],
              (std::pair<std::string, std::string>{"Recording Couldn't Be Saved",
                                                   "Anything that was saved is in "
                                                       + manager->currentSessionURL()->string() + "."}));
    // Still the 1 from the interrupted recording above: the stop that failed to save asks for no
    // editor and brings the control bar back instead.
    EXPECT_EQ(editorShown, 1);
    EXPECT_TRUE(flow->isControlBarShown());
}

TEST_F(RecordingFlowTest, RestartWithoutCountdownKeepsThePanelAndRecordsAgain)
{
    recordTheDisplay();
    // A copy, since the manager's current session changes with the restart and the old path is
    // needed to check that its files are gone.
    const auto first = *manager->currentSessionURL();
    ASSERT_TRUE(std::filesystem::exists(first));
    flow->restartRecording();
    // While the new recording starts, the panel stays and takes no discard.
    ASSERT_TRUE(spinUntil([&] { return manager->isStarting() || manager->currentSessionURL() != first; }));
    EXPECT_TRUE(flow->isRecordingControlsVisible());
    // The recording state alone could still be that of the first recording. Together with a
    // changed session path it proves that the new one runs.
    ASSERT_TRUE(spinUntil([&] { return appState.isRecording() && manager->currentSessionURL() != first; }));
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(flow->isRecordingControlsVisible());
    // The replaced recording is thrown away, not finished, so it opens no editor and raises no
    // alert.
    EXPECT_EQ(editorShown, 0);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(RecordingFlowTest, DeleteLeavesNothingAndALateClickCannotDeleteTheSavedProject)
{
    recordTheDisplay();
    // Copied before the delete, so that the path can be looked up on disk afterwards.
    const auto discarded = *manager->currentSessionURL();
    flow->deleteRecording();
    waitUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(discarded));
    EXPECT_TRUE(flow->isControlBarShown());
    EXPECT_EQ(editorShown, 0);

    recordTheDisplay();
    flow->stopRecording();
    waitUntilIdle();
    const auto saved = *manager->currentSessionURL();
    // The panel fades out over 0.2 s; a delete clicked meanwhile finds no recording.
    flow->deleteRecording();
    // Restarting discards the recording it replaces, so it could remove the saved project just as
    // a delete could. Both have to find nothing to act on, and the file check at the end covers
    // the two together.
    flow->restartRecording();
    waitUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(saved));
}

TEST_F(RecordingFlowTest, BusyGateAndCountdown)
{
    // Thirty seconds is far longer than the checks below take, so the countdown can't run out
    // between them.
    preferences.set(recordingCountdownKey, std::int64_t{30});
    flow->showControlBar();
    appState.setSelectedSource(AppState::RecordingSource::display);
    flow->displaySelected(1);
    ASSERT_TRUE(spinUntil([&] { return flow->isCountingDown(); }));
    ASSERT_NE(flow->countdownWindow(), nullptr);
    // The bar leaves the screen when the countdown begins. It comes back through cancelCountdown,
    // not through showControlBar, which is refused until then.
    EXPECT_FALSE(flow->controlBarWindow()->isVisible());

    // Nothing starts, opens or shows while counting down, and the devices may still change.
    flow->showControlBar();
    EXPECT_FALSE(flow->isControlBarShown());
    flow->handleShortcut(ShortcutAction::recordDisplay);
    EXPECT_FALSE(flow->isDisplayOverlayVisible());
    // The microphone is off after this. That matters further down: a toggle that got through
    // during the recording would switch it on, and the check there would fail.
    flow->applyDeviceMenuAction(DeviceMenuAction::toggleMicrophoneRecording, std::nullopt);
    EXPECT_FALSE(appState.isMicrophoneEnabled());

    flow->cancelCountdown();
    EXPECT_FALSE(flow->isCountingDown());
    EXPECT_EQ(flow->countdownWindow(), nullptr);
    EXPECT_FALSE(appState.selectedSource());
    EXPECT_TRUE(flow->isControlBarShown());
    // Cancelling happens before the screen recorder is touched, so there is no recording to
    // discard.
    EXPECT_EQ(screen->script.starts, 0);

    // While recording, the device menus change nothing.
    preferences.set(recordingCountdownKey, std::int64_t{0});
    recordTheDisplay();
    flow->applyDeviceMenuAction(DeviceMenuAction::toggleMicrophoneRecording, std::nullopt);
    // Asks for "none" so that an accepted choice would differ from the mode expected below, which
    // is still the one for all sound.
    flow->applyDeviceMenuAction(DeviceMenuAction::selectSystemAudioMode, std::string("none"));
    EXPECT_FALSE(appState.isMicrophoneEnabled());
    EXPECT_EQ(appState.systemAudioMode(), AppState::SystemAudioMode::all);
}

TEST_F(RecordingFlowTest, TheCountdownGivesEveryNumberAWholeSecond)
{
    // Times are taken before what they stand for happens, and changes are seen after they
    // happen: every span measured here is at least the real one, so a busy machine can only
    // make the countdown look longer.
    preferences.set(recordingCountdownKey, std::int64_t{2});
    flow->showControlBar();
    appState.setSelectedSource(AppState::RecordingSource::display);
    // Chosen a little after a half second of the monotonic clock: from there a timer that
    // rounds its wake-ups to the clock's half seconds within 5 % of its interval, as a coarse
    // one does, wakes before the second is over.
    const auto phase = [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 500;
    };
    // For example, chosen at 2,037 ms, the first second ends at 3,037 ms. A coarse timer may move
    // that by 5 %, 50 ms, and wake at 3,000 ms, 37 ms too early. The range of 15 ms is wide enough
    // for sleeps of about 1 ms to land in it; at 2,460 ms the loop waits some 70 ms for the next
    // one.
    while (phase() < 30 || phase() >= 45) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const HostTime chosen = hostTimeNow();
    flow->displaySelected(1);
    ASSERT_TRUE(spinUntil([&] { return flow->isCountingDown() && flow->countdownWindow(); }));
    // Gives 0 when there is no countdown window or it holds another view. The wait for "not 2"
    // therefore also ends if the countdown vanishes, and the check for 1 after it tells the two
    // apart.
    const auto shownNumber = [&] {
        const auto* view = flow->countdownWindow() ? qobject_cast<CountdownView*>(flow->countdownWindow()->content())
                                                   : nullptr;
        return view ? view->value() : 0;
    };
    EXPECT_EQ(shownNumber(), 2);
    ASSERT_TRUE(spinUntil([&] { return shownNumber() != 2; }));
    const HostTime second = hostTimeNow();
    EXPECT_EQ(shownNumber(), 1);
    ASSERT_TRUE(spinUntil([&] { return !flow->isCountingDown(); }));
    const HostTime started = hostTimeNow();
    // Both spans start at the choice, not at the moment the number was first seen, so a late poll
    // can't shorten them.
    EXPECT_GE(hostSecondsBetween(chosen, second), 1.0) << "the 2 showed for less than a second";
    EXPECT_GE(hostSecondsBetween(chosen, started), 2.0) << "two numbers took less than two seconds";
    ASSERT_TRUE(spinUntil([&] { return flow->isRecordingControlsVisible() && appState.isRecording(); }));
    // The countdown led to a real start on the fakes, so the recording is finished before the
    // fixture is torn down.
    flow->stopRecording();
    waitUntilIdle();
}

TEST_F(RecordingFlowTest, AFailedStartRestoresTheControlBarAndSaysWhy)
{
    // Has to be in place before the display is chosen, because the start picks it up from the
    // script.
    screen->script.startError = std::make_exception_ptr(std::runtime_error("The screen could not be captured."));
    flow->showControlBar();
    appState.setSelectedSource(AppState::RecordingSource::display);
    flow->displaySelected(1);
    ASSERT_TRUE(spinUntil([&] { return !alerts.shown.empty(); }));
    // The wait ends with the alert and nothing is awaited after it: by the time the user reads why
    // the start failed, the bar, the source and the busy gate must be back as they were.
    EXPECT_EQ(alerts.shown[0].first, "Couldn't Start Recording");
    EXPECT_TRUE(flow->isControlBarShown());
    EXPECT_FALSE(flow->isRecordingControlsVisible());
    EXPECT_FALSE(appState.selectedSource());
    EXPECT_FALSE(flow->isRecordingBusy());
}

TEST_F(RecordingFlowTest, QuittingFinishesTheRecordingWithoutOpeningIt)
{
    recordTheDisplay();
    bool done = false;
    // The callback tells when quitting may go on. With a recording running it comes later, so the
    // test has to wait for it.
    flow->stopForQuit([&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(manager->screenCaptureService().isCapturing());
    EXPECT_TRUE(std::filesystem::exists(*manager->currentSessionURL()));
    EXPECT_EQ(editorShown, 0);
    EXPECT_TRUE(alerts.shown.empty());

    // During a countdown there is nothing to finish: the countdown goes and nothing starts.
    preferences.set(recordingCountdownKey, std::int64_t{30});
    // The first half has already started the recorder once, so the count is compared with its
    // value now and not with zero.
    const int starts = screen->script.starts;
    flow->showControlBar();
    flow->displaySelected(1);
    ASSERT_TRUE(spinUntil([&] { return flow->isCountingDown(); }));
    done = false;
    flow->stopForQuit([&] { done = true; });
    // Checked straight after the call, without a wait: with no recording to finish the callback
    // runs before stopForQuit returns.
    EXPECT_TRUE(done);
    EXPECT_FALSE(flow->isCountingDown());
    EXPECT_EQ(screen->script.starts, starts);
}

namespace {

// Null when no veil is up. The cast is unchecked and relies on the dimming window holding this
// view and no other.
RecordingDimmingView* veilOf(const RecordingFlow& flow)
{
    return flow.dimmingWindow() ? static_cast<RecordingDimmingView*>(flow.dimmingWindow()->content()) : nullptr;
}

} // namespace

TEST_F(RecordingFlowTest, AnAreaRecordingDarkensTheRestOfItsScreenUnlessTurnedOff)
{
    QScreen* main = QGuiApplication::primaryScreen();
    ASSERT_NE(main, nullptr);
    const QRect frame = main->geometry();
    const std::string screenID = std::to_string(displayIDForQScreen(*main));
    // The second pass runs on the same flow with the setting off, so it would also notice a veil
    // left over from the first.
    for (const bool highlight : {true, false}) {
        preferences.set(highlightRecordedAreaKey, highlight);
        flow->handleShortcut(ShortcutAction::recordArea);
        ASSERT_TRUE(flow->isAreaSelectionVisible());
        EXPECT_EQ(appState.selectedSource(), AppState::RecordingSource::area);
        // Each screen gets a selection window of its own; the ID passed below says on which of
        // them the area was drawn.
        EXPECT_EQ(flow->areaSelectionWindows().size(), QGuiApplication::screens().size());

        // The area counts from the screen's bottom-left corner and reaches the recorder with the
        // same numbers. The veil counts from the top, so its y is turned round: on a screen 1080
        // high, 1080 - 50 - 200 = 830.
        flow->areaSelected(Rect{100, 50, 300, 200}, screenID);
        ASSERT_TRUE(spinUntil([&] { return flow->isRecordingControlsVisible() && appState.isRecording(); }));
        EXPECT_FALSE(flow->isAreaSelectionVisible());
        EXPECT_EQ(appState.selectedArea(), (Rect{100, 50, 300, 200}));
        EXPECT_EQ(screen->configuration->cropRect, (SourceRect{100, 50, 300, 200}));
        if (highlight) {
            ASSERT_NE(veilOf(*flow), nullptr);
            EXPECT_EQ(flow->dimmingWindow()->geometry(), frame);
            // From the screen's top-left corner.
            EXPECT_EQ(veilOf(*flow)->recordedArea(), (Rect{100, frame.height() - 50.0 - 200, 300, 200}));
        } else {
            EXPECT_EQ(flow->dimmingWindow(), nullptr);
        }
        flow->stopRecording();
        waitUntilIdle();
        // Holds in both passes: a veil that was shown goes with the recording.
        EXPECT_EQ(flow->dimmingWindow(), nullptr);
    }
}

TEST_F(RecordingFlowTest, AWindowIsPickedFromTheListAndItsVeilFollowsIt)
{
    QScreen* main = QGuiApplication::primaryScreen();
    ASSERT_NE(main, nullptr);
    const QPoint origin = main->geometry().topLeft();
    // Placed relative to the primary screen's corner, so the window lies on that screen wherever
    // the desktop puts it.
    screen->windows = {ShareableWindow{42, "Notes", "Editor", 7, PixelRect{origin.x() + 40, origin.y() + 30, 320, 240},
                                       true}};
    flow->showControlBar();
    flow->handleShortcut(ShortcutAction::recordWindow);
    ASSERT_TRUE(flow->isWindowSelectionVisible());
    ASSERT_FALSE(flow->windowSelectionWindows().empty());
    // Unchecked cast: the content of these windows is the selection view.
    auto* picker = static_cast<WindowSelectionView*>(flow->windowSelectionWindows()[0]->content());
    // The list arrives off the main thread; then the window under the pointer lights up.
    ASSERT_TRUE(spinUntil([&] {
        // Asked again on each poll, since a single call made before the list arrives would find no
        // window. The point lies 10 pixels inside the window's corner at 40, 30.
        picker->hitTest({50, 40});
        return picker->hoveredWindow().has_value();
    }));
    EXPECT_EQ(picker->hoveredWindow()->windowID, 42u);
    flow->windowSelected(42);
    ASSERT_TRUE(spinUntil([&] { return flow->isRecordingControlsVisible() && appState.isRecording(); }));
    EXPECT_FALSE(flow->isWindowSelectionVisible());
    EXPECT_EQ(appState.selectedWindowID(), 42u);
    EXPECT_EQ(screen->configuration->windowID, 42u);
    ASSERT_NE(veilOf(*flow), nullptr);
    EXPECT_EQ(veilOf(*flow)->recordedArea(), (Rect{40, 30, 320, 240}));

    // Sent from the manager as if the window had been moved. The frame is in desktop coordinates
    // and the veil takes off its screen's corner: with that corner at 1920, 0 an x of 2020 becomes
    // 100. The veil is read at once, so it has to follow within the signal.
    emit manager->recordedWindowFrameChanged(Rect{origin.x() + 100.0, origin.y() + 80.0, 320, 240});
    EXPECT_EQ(veilOf(*flow)->recordedArea(), (Rect{100, 80, 320, 240}));
    // Deleting takes the veil down just as stopping does.
    flow->deleteRecording();
    waitUntilIdle();
    EXPECT_EQ(flow->dimmingWindow(), nullptr);
}

TEST_F(RecordingFlowTest, TheCameraBubbleFollowsTheCameraChoices)
{
    appState.setHasCameraPermission(true);
    flow->applyDeviceMenuAction(DeviceMenuAction::selectResolution, std::string("720p"));
    // Gives a queued preview start the chance to run; without it, an empty list of previews would
    // prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(appState.cameraResolution(), "720p");
    EXPECT_TRUE(camera->previews.empty());

    flow->applyDeviceMenuAction(DeviceMenuAction::toggleCameraRecording, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return flow->isCameraPreviewVisible(); }));
    EXPECT_TRUE(appState.isCameraEnabled());
    ASSERT_EQ(camera->previews.size(), 1u);
    ASSERT_NE(flow->cameraPreviewWindow(), nullptr);
    EXPECT_TRUE(flow->cameraPreviewWindow()->isVisible());
    EXPECT_EQ(flow->cameraPreviewWindow()->size(), QSize(200, 200));
    // QRect's bottomRight lies one pixel inside the true edge, hence the added point on both
    // sides. On a free area of 1920 by 1080 the bubble ends at 1900, 1060 and, being 200 wide and
    // high, begins at 1700, 860.
    const QRect visible = flow->controlBarScreen()->availableGeometry();
    EXPECT_EQ(flow->cameraPreviewWindow()->geometry().bottomRight() + QPoint(1, 1),
              visible.bottomRight() + QPoint(1, 1) - QPoint(20, 20));

    // Another resolution or camera while shown restarts the preview in place.
    flow->applyDeviceMenuAction(DeviceMenuAction::selectCamera, std::string("cam-2"));
    ASSERT_TRUE(spinUntil([&] { return camera->previews.size() == 2; }));
    EXPECT_EQ(camera->previews[1].first, "cam-2");
    // One stop for two starts: the old preview was ended and the new one still runs.
    EXPECT_EQ(camera->previewStops, 1);
    EXPECT_TRUE(flow->isCameraPreviewVisible());

    flow->applyDeviceMenuAction(DeviceMenuAction::toggleCameraRecording, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !flow->isCameraPreviewVisible(); }));
    EXPECT_EQ(camera->previewStops, 2);
    // The flag falls first, while the window may need longer to disappear, so it is polled on its
    // own.
    EXPECT_TRUE(spinUntil([&] { return !flow->cameraPreviewWindow()->isVisible(); }));

    // A camera that does not start shows no bubble.
    camera->previewError = std::make_exception_ptr(std::runtime_error("busy"));
    flow->applyDeviceMenuAction(DeviceMenuAction::toggleCameraRecording, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(flow->isCameraPreviewVisible());
}

TEST_F(RecordingFlowTest, ClosingTheControlBarWindowEndsWhatTheBarStarted)
{
    appState.setHasCameraPermission(true);
    appState.setHasMicrophonePermission(true);
    appState.setIsCameraEnabled(true);
    appState.setIsMicrophoneEnabled(true);
    flow->showControlBar();
    // The bar starts the camera preview and the microphone's level monitoring; both must run
    // before closing can be seen to end them.
    ASSERT_TRUE(spinUntil([&] { return flow->isCameraPreviewVisible() && microphone->monitoring; }));
    appState.setSelectedSource(AppState::RecordingSource::display);
    flow->showDisplayOverlay();

    // As when the window manager closes it: its close button's work is done too.
    flow->controlBarWindow()->close();
    // These checks follow the close directly, so the devices and the overlay must be released
    // within it. Only the window's own disappearance is waited for.
    EXPECT_FALSE(flow->isCameraPreviewVisible());
    EXPECT_EQ(camera->previewStops, 1);
    EXPECT_FALSE(microphone->monitoring);
    EXPECT_FALSE(flow->isDisplayOverlayVisible());
    EXPECT_FALSE(appState.selectedSource());
    EXPECT_FALSE(flow->isControlBarShown());
    EXPECT_TRUE(spinUntil([&] { return !flow->controlBarWindow()->isVisible(); }));

    // Shown again, it starts everything again.
    flow->showControlBar();
    EXPECT_TRUE(spinUntil([&] { return flow->isCameraPreviewVisible() && microphone->monitoring; }));
}

TEST_F(RecordingFlowTest, AReplacedCameraRestartsOnlyAVisibleBubble)
{
    appState.setHasCameraPermission(true);
    // With no bubble on screen a replaced camera must not open one.
    emit manager->selectedCameraReplaced();
    QCoreApplication::processEvents();
    EXPECT_TRUE(camera->previews.empty());

    // Choosing a camera is enough to bring up the bubble; no separate toggle is needed.
    flow->applyDeviceMenuAction(DeviceMenuAction::selectCamera, std::string("cam-1"));
    ASSERT_TRUE(spinUntil([&] { return flow->isCameraPreviewVisible(); }));
    // The chosen camera was unplugged and the manager took the next one.
    appState.setSelectedCameraID(std::string("cam-2"));
    // The new ID is stored before the signal goes out, so the restart finds it in the state. A
    // count of two previews and one stop shows a single restart.
    emit manager->selectedCameraReplaced();
    ASSERT_TRUE(spinUntil([&] { return camera->previews.size() == 2; }));
    EXPECT_EQ(camera->previews[1].first, "cam-2");
    EXPECT_EQ(camera->previewStops, 1);
    EXPECT_TRUE(flow->isCameraPreviewVisible());
}

TEST_F(RecordingFlowTest, TheDeviceMenusAccessItemsAskForTheirDevice)
{
    std::vector<PermissionKind> asked;
    QObject::connect(flow.get(), &RecordingFlow::deviceAccessRequested,
                     [&](PermissionKind kind) { asked.push_back(kind); });
    flow->applyDeviceMenuAction(DeviceMenuAction::allowCameraAccess, std::nullopt);
    flow->applyDeviceMenuAction(DeviceMenuAction::allowMicrophoneAccess, std::nullopt);
    // An action without a device asks for nothing, so the list keeps two entries, in the order of
    // the clicks.
    flow->applyDeviceMenuAction(DeviceMenuAction::none, std::nullopt);
    EXPECT_EQ(asked, (std::vector<PermissionKind>{PermissionKind::camera, PermissionKind::microphone}));
}
