// The countdown, the start, the recording panel and the three ways a recording ends.
#include "ui/shell/RecordingFlow.h"

#include "platform/Alerts.h"
#include "platform/DebugLog.h"
#include "platform/ErrorText.h"
#include "recording/RecordingManager.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/recording/CountdownView.h"
#include "ui/recording/EscapeMonitor.h"
#include "ui/recording/FloatingPlacement.h"
#include "ui/recording/RecordingControlsView.h"
#include "ui/recording/RecordingEndAlert.h"
#include "ui/recording/RecordingPreferences.h"
#include "ui/recording/ScreenChoice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <system_error>

namespace tavren {

namespace {

// Each value is rounded to the nearest whole number, with halves going away from zero: an x of
// 10.5 gives 11 and -10.5 gives -11. A plain cast would cut toward zero and shift panels
// differently on screens left of the primary one.
QRect toQRect(const Rect& r)
{
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

} // namespace

// --- countdown and start -----------------------------------------------------------

void RecordingFlow::startCountdown(QScreen* screen, std::function<void()> afterStart)
{
    // A busy flow drops the request together with its afterStart, so the callback kept for the run
    // under way isn't overwritten.
    if (isRecordingBusy()) {
        return;
    }
    const long long seconds = countdownSeconds(services_.preferences);
    isCountingDown_ = true;
    afterStart_ = std::move(afterStart);
    emit activityChanged();
    // With no countdown the start is still posted, so the caller returns before recording begins.
    // isCountingDown_ is already true here because beginStart does nothing without it.
    if (seconds <= 0) {
        QTimer::singleShot(0, this, &RecordingFlow::beginStart);
        return;
    }
    controlBar_->hide();
    FloatingPanel::Options options;
    options.size = QSize(static_cast<int>(countdownSide), static_cast<int>(countdownSide));
    options.level = FloatingPanel::countdownLevel;
    options.acceptsFocus = false;
    options.clickThrough = true;
    options.movableByBackground = false;
    options.paintsBody = false;
    countdown_ = new FloatingPanel(options);
    countdown_->setWindowTitle(QStringLiteral("Tavren Countdown"));
    countdownView_ = new CountdownView;
    countdown_->setContent(countdownView_);
    const QScreen* target = screen ? screen : QGuiApplication::primaryScreen();
    countdown_->setGeometry(
        toQRect(countdownFrame(target ? std::optional<Rect>(toRect(target->geometry())) : std::nullopt)));
    // The monitor's callback only posts the cancel. A direct call would reach hideCountdown, which
    // destroys the monitor while its own callback is still running.
    countdownKeyMonitor_ = std::make_unique<EscapeMonitor>(services_.input, [this] {
        QTimer::singleShot(0, this, &RecordingFlow::cancelCountdown);
    });
    // The schedule is fixed once from the host clock, and each step asks it what to show at the
    // present moment. A tick that comes late therefore doesn't push back the ones after it.
    countdownSchedule_ = CountdownSchedule(hostTimeNow(), seconds);
    countdownView_->setValue(countdownSchedule_.valueAt(hostTimeNow()));
    countdown_->setWindowOpacity(1);
    countdown_->show();
    countdown_->raise();
    countdownTimer_->start(static_cast<int>(countdownSchedule_.millisecondsToNextStep(hostTimeNow())));
}

// Shows the value due now and sets the timer for the next step, or hands over to beginStart when
// the time is up. The clock is read once so that the end test, the value and the next delay agree
// with each other.
void RecordingFlow::tickCountdown()
{
    const HostTime now = hostTimeNow();
    if (countdownSchedule_.isOverAt(now)) {
        beginStart();
        return;
    }
    countdownView_->setValue(countdownSchedule_.valueAt(now));
    countdown_->raise();
    countdownTimer_->start(static_cast<int>(countdownSchedule_.millisecondsToNextStep(now)));
}

void RecordingFlow::beginStart()
{
    // A start posted by startCountdown can arrive after stopForQuit has hidden the countdown. The
    // cleared flag then keeps the recording from starting.
    if (!isCountingDown_) {
        return;
    }
    hideCountdown();
    MainTask<> start = services_.manager.startRecording();
    emit activityChanged();
    // The callback holds its own copy of the task to read the result from, and a QPointer because
    // the flow may be destroyed before the start completes.
    start.onDone([self = QPointer<RecordingFlow>(this), start]() mutable {
        if (!self) {
            return;
        }
        emit self->activityChanged();
        // The callback is moved out of the member before it runs, so it can begin another
        // countdown that sets afterStart_ anew. A moved-from std::function has no specified
        // content, hence the explicit null.
        const auto afterStart = std::move(self->afterStart_);
        self->afterStart_ = nullptr;
        try {
            // result() throws when the start failed. The panel and overlay are then put away and
            // the control bar comes back before the warning goes up, and afterStart is not run.
            start.result();
        } catch (...) {
            const std::string description = describeError(std::current_exception());
            debugLog("Failed to start recording: " + description);
            self->restoreAfterRecording();
            self->showControlBar();
            const AlertText alert = startFailureAlert(description);
            self->services_.alerts.showWarning(alert.title, alert.message);
            return;
        }
        if (afterStart) {
            afterStart();
        }
    });
}

// Ends the countdown without deciding what follows: beginStart goes on to record, cancelCountdown
// restores the interface and stopForQuit carries on quitting. It also works when no countdown is
// up, which stopForQuit relies on, and it emits activityChanged even then. afterStart_ is left
// alone because beginStart still needs it.
void RecordingFlow::hideCountdown()
{
    isCountingDown_ = false;
    countdownTimer_->stop();
    countdownKeyMonitor_.reset();
    // Nothing of the countdown is on the stack here: its timer and key monitor only post.
    delete countdown_.data();
    countdown_ = nullptr;
    countdownView_ = nullptr;
    emit activityChanged();
}

void RecordingFlow::cancelCountdown()
{
    // Cancels are posted, so one can arrive after the countdown has already turned into a start or
    // been cancelled. Such a late one is ignored.
    if (!isCountingDown_) {
        return;
    }
    afterStart_ = nullptr;
    hideCountdown();
    restoreAfterRecording();
    showControlBar();
}

// --- the panel -----------------------------------------------------------------------

QScreen* RecordingFlow::recordingScreen() const
{
    // The screen is looked up in three steps: the one under the selected window, then the selected
    // display, then the primary screen. A window that is no longer listed, or whose frame matches
    // no screen, falls through to the display. The result is null when there is no primary screen
    // either.
    const AppState& state = services_.state;
    if (state.selectedSource() == AppState::RecordingSource::window && state.selectedWindowID()) {
        for (const ShareableWindow& window : services_.manager.availableWindows()) {
            if (window.windowID == *state.selectedWindowID()) {
                const Rect frame{static_cast<double>(window.frame.x), static_cast<double>(window.frame.y),
                                 static_cast<double>(window.frame.width), static_cast<double>(window.frame.height)};
                if (QScreen* screen = qscreenForRect(frame)) {
                    return screen;
                }
                break;
            }
        }
    }
    if (state.selectedDisplayID()) {
        if (QScreen* screen = qscreenForDisplayID(*state.selectedDisplayID())) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

void RecordingFlow::showRecordingControls()
{
    QScreen* screen = recordingScreen();
    // Leaving before hideControlBar keeps the control bar up when there is no screen to put the
    // panel on.
    if (!screen) {
        return;
    }
    hideControlBar();
    // The panel is created once and reused for later recordings, while its view and actions are
    // made anew on each call.
    if (!recordingControls_) {
        FloatingPanel::Options options;
        options.size = QSize(static_cast<int>(recordingControlsWidth), static_cast<int>(recordingControlsHeight));
        options.level = FloatingPanel::controlLevel;
        options.paintsBody = false;
        recordingControls_ = new FloatingPanel(options);
        recordingControls_->setWindowTitle(QStringLiteral("Tavren Recording Controls"));
    }
    RecordingControlsView::Actions actions;
    // The actions are handed to the view, so they hold a QPointer and do nothing once the flow is
    // gone.
    const QPointer<RecordingFlow> self(this);
    actions.onStop = [self] {
        if (self) {
            self->stopRecording();
        }
    };
    actions.onPauseOrResume = [self] {
        // Pausing is checked here because the manager is called directly. Stop, reset and delete
        // go through methods that make their own accepts check.
        if (!self || !accepts(self->activity(), RecordingRequest::pauseOrResume)) {
            return;
        }
        if (self->services_.state.isPaused()) {
            self->services_.manager.resumeRecording();
        } else {
            self->services_.manager.pauseRecording();
        }
    };
    actions.onReset = [self] {
        if (self) {
            self->restartRecording();
        }
    };
    actions.onDelete = [self] {
        if (self) {
            self->deleteRecording();
        }
    };
    actions.activity = [self] { return self ? self->activity() : RecordingActivity{}; };
    recordingControlsView_ = new RecordingControlsView(services_.state, std::move(actions));
    recordingControls_->setContent(recordingControlsView_);
    // The size given in the options is only a starting value; the view's layout decides the real
    // one. This has to come before positionRecordingControls, which centres the panel by its
    // current width and height.
    const Size panel = recordingControlsView_->layout().panel;
    recordingControls_->resize(static_cast<int>(panel.width), static_cast<int>(panel.height));
    connect(recordingControlsView_, &RecordingControlsView::panelSizeChanged, this,
            &RecordingFlow::resizeRecordingControls);
    positionRecordingControls(screen);
    recordingControls_->fadeIn();
    if (isCameraPreviewVisible_) {
        positionCameraPreview(screen);
    }
    isRecordingControlsVisible_ = true;
    debugLog("[AppDelegate] Recording controls shown on screen: " + screen->name().toStdString());
}

void RecordingFlow::positionRecordingControls(QScreen* screen)
{
    if (!recordingControls_) {
        return;
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    // availableGeometry leaves out the area the system reserves, such as a taskbar, so the panel
    // sits above it.
    const Point origin = bottomCentredOrigin(
        toRect(screen->availableGeometry()),
        {static_cast<double>(recordingControls_->width()), static_cast<double>(recordingControls_->height())});
    recordingControls_->move(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)));
}

void RecordingFlow::hideRecordingControls()
{
    if (recordingControls_) {
        recordingControls_->fadeOut();
    }
    isRecordingControlsVisible_ = false;
}

void RecordingFlow::handleRecordingWarningChanged()
{
    if (recordingControlsView_) {
        recordingControlsView_->refresh();
    }
}

void RecordingFlow::resizeRecordingControls()
{
    if (!recordingControls_ || !recordingControlsView_) {
        return;
    }
    // The bottom edge and the centre stay; the panel grows upwards and to both sides.
    const Size panel = recordingControlsView_->layout().panel;
    Rect frame = keepingBottomEdge(toRect(recordingControls_->geometry()), panel.height);
    // Half of the width difference moves the left edge, so this must run before the width is
    // replaced. A frame at x 100 and 300 wide that becomes 360 wide moves to x 70, and its centre
    // stays at 250.
    frame.x += (frame.width - panel.width) / 2;
    frame.width = panel.width;
    recordingControls_->setGeometry(toQRect(frame));
}

// Clears the screen of recording windows but, unlike restoreAfterRecording, leaves the dock icon
// and the selected source as they are.
void RecordingFlow::hideRecordingInterfaceForEditor()
{
    hideControlBar();
    hideRecordingControls();
    hideDimmingOverlay();
    hideCameraPreview();
    services_.manager.stopMicrophoneMonitoring();
}

// --- stop, restart, delete -------------------------------------------------------------

void RecordingFlow::setStopping(bool stopping)
{
    isStoppingRecording_ = stopping;
    emit activityChanged();
}

// The common path of stop, quit, restart and delete. A stop that throws is logged and passed on as
// nullopt, just like one that yields no file, so `then` runs in both cases. It doesn't run once
// the flow is destroyed, which is why callers may capture a plain `this`.
void RecordingFlow::awaitStop(std::function<void(std::optional<std::string>)> then)
{
    setStopping(true);
    MainTask<std::optional<std::filesystem::path>> stop = services_.manager.stopRecording();
    stop.onDone([self = QPointer<RecordingFlow>(this), stop, then = std::move(then)] {
        if (!self) {
            return;
        }
        std::optional<std::string> saved;
        try {
            if (const auto url = stop.result()) {
                saved = url->string();
            }
        } catch (...) {
            debugLog("[AppDelegate] Stopping failed: " + describeError(std::current_exception()));
        }
        // The flag is cleared before `then` because restartRecording begins a countdown from
        // there, and startCountdown refuses while the flow is busy.
        self->setStopping(false);
        then(saved);
    });
}

void RecordingFlow::stopRecording(std::exception_ptr error)
{
    if (!accepts(activity(), RecordingRequest::stop)) {
        return;
    }
    // An error passed in is what interrupted the recording. It is turned into text now and carried
    // to the alert after the stop.
    const std::optional<std::string> interruption =
        error ? std::optional<std::string>(describeError(error)) : std::nullopt;
    awaitStop([this, interruption](std::optional<std::string> saved) {
        if (!saved) {
            restoreAfterRecording();
            showControlBar();
        } else {
            debugLog("[AppDelegate] Recording saved to: " + *saved);
            restoreAfterRecording();
            // The folder holding the saved file becomes the project: a file at Projects/A/clip
            // gives Projects/A. Both URLs are set before the editor window is requested.
            const std::filesystem::path folder = std::filesystem::path(*saved).parent_path();
            services_.state.setJustRecordedProjectURL(folder);
            services_.state.setCurrentProjectURL(folder);
            emit editorWindowRequested();
        }
        const auto alert = endAlertFor({RecordingEnd::stop, saved.has_value(), interruption,
                                        services_.state.recordingWarning(), services_.manager.currentSessionURL()});
        if (alert) {
            services_.alerts.showWarning(alert->title, alert->message);
        }
    });
}

// Calls `done` once nothing is being recorded. A countdown is dropped, a start or stop under way
// is waited for, a running capture is stopped first, and an idle flow calls `done` before this
// method returns.
void RecordingFlow::stopForQuit(std::function<void()> done)
{
    hideCountdown();
    const RecordingActivity now = activity();
    if (now.isStarting || now.isStoppingRecording) {
        // Asked again when the start or stop under way has moved the phase on.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(this, &RecordingFlow::activityChanged, this, [this, once, done = std::move(done)] {
            const RecordingActivity later = activity();
            if (!later.isStarting && !later.isStoppingRecording) {
                // Disconnecting comes first, since stopForQuit emits activityChanged through
                // hideCountdown and would otherwise run this slot again.
                disconnect(*once);
                stopForQuit(done);
            }
        });
        return;
    }
    if (!now.isCapturing) {
        done();
        return;
    }
    awaitStop([done = std::move(done)](std::optional<std::string>) { done(); });
}

void RecordingFlow::restartRecording()
{
    if (!accepts(activity(), RecordingRequest::restart)) {
        return;
    }
    // The session folder is deleted only after the stop has ended, and the same selection is then
    // recorded again. restoreAfterRecording is not called here because it would clear the selected
    // source.
    awaitStop([this](std::optional<std::string>) {
        deleteCurrentSessionFolder();
        QScreen* screen = recordingScreen();
        if (!restartKeepsPanel(services_.preferences)) {
            hideRecordingControls();
        }
        startCountdown(screen, [this] { showRecordingControls(); });
    });
}

void RecordingFlow::deleteRecording()
{
    if (!accepts(activity(), RecordingRequest::deleteRecording)) {
        return;
    }
    // The outcome of the stop is ignored: the session folder goes whether or not a file was saved.
    awaitStop([this](std::optional<std::string>) {
        deleteCurrentSessionFolder();
        restoreAfterRecording();
        showControlBar();
    });
}

void RecordingFlow::deleteCurrentSessionFolder()
{
    const auto& folder = services_.manager.currentSessionURL();
    if (!folder) {
        return;
    }
    std::error_code error;
    // This overload reports file system errors through the return value uintmax_t(-1) and the
    // error code instead of throwing. A folder that is already gone counts as deleted, with 0
    // entries removed.
    if (std::filesystem::remove_all(*folder, error) != static_cast<std::uintmax_t>(-1) && !error) {
        debugLog("[AppDelegate] Deleted session folder: " + folder->string());
    }
}

void RecordingFlow::restoreAfterRecording()
{
    hideRecordingControls();
    hideDimmingOverlay();
    // The icon is shown whatever the preference says, so changing the preference during a
    // recording can't leave it hidden. The callback is optional, and an empty one is skipped.
    if (services_.setDockIconVisible) {
        services_.setDockIconVisible(true);
    }
    debugLog("[AppDelegate] Dock icon shown");
    services_.state.setSelectedSource(std::nullopt);
}

void RecordingFlow::hideDockIconIfEnabled()
{
    if (!hidesDockIconWhileRecording(services_.preferences)) {
        debugLog("[AppDelegate] Hide dock icon disabled in settings");
        return;
    }
    if (services_.setDockIconVisible) {
        services_.setDockIconVisible(false);
    }
    debugLog("[AppDelegate] Dock icon hidden");
}

} // namespace tavren
