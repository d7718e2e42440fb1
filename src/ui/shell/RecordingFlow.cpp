/*
 * Runs the on-screen steps that lead to a recording: the floating control bar, the source pickers,
 * the device menus and the Escape key while a picker is open. A source button or a shortcut opens
 * a picker; a chosen display is stored in the state, and startCountdown is then called with the
 * follow-up that shows the recording controls. Requests are checked against the current activity,
 * which combines flags kept here with the recording manager's. Work that must wait for a click or
 * a menu to finish is put off with zero timers.
 */
#include "ui/shell/RecordingFlow.h"

#include "models/ScreenLookup.h"
#include "platform/DebugLog.h"
#include "platform/PreferencesStore.h"
#include "recording/RecordingManager.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/recording/AreaSelection.h"
#include "ui/recording/ControlBarView.h"
#include "ui/recording/DisplayOverlayText.h"
#include "ui/recording/DisplayOverlayView.h"
#include "ui/recording/EscapeMonitor.h"
#include "ui/recording/FloatingPlacement.h"
#include "ui/recording/RecordingDimmingView.h"
#include "ui/recording/ScreenChoice.h"
#include "ui/recording/SourceButtonRules.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace tavren {

namespace {

// Copies cameras or microphones into the one form the menus use; a Device needs only uniqueID and
// localizedName. defaultID is assigned only if there is a system default, and the selected ID is
// passed on even when no listed device has it.
template <typename Device>
DeviceChoices choicesOf(const std::vector<Device>& devices, const std::optional<Device>& systemDefault,
                        const std::optional<std::string>& selected, bool enabled, bool permitted)
{
    DeviceChoices choices;
    for (const Device& device : devices) {
        choices.devices.push_back({device.uniqueID, device.localizedName});
    }
    if (systemDefault) {
        choices.defaultID = systemDefault->uniqueID;
    }
    choices.selectedID = selected;
    choices.isEnabled = enabled;
    choices.hasPermission = permitted;
    return choices;
}

} // namespace

RecordingFlow::RecordingFlow(Services services, QObject* parent) : QObject(parent), services_(std::move(services))
{
    countdownTimer_ = new QTimer(this);
    // A coarse timer may fire 5 % early: three numbers would take 2.85 s.
    countdownTimer_->setTimerType(Qt::PreciseTimer);
    // Fires once per start, so the countdown goes on only if the timer is started again.
    countdownTimer_->setSingleShot(true);
    connect(countdownTimer_, &QTimer::timeout, this, &RecordingFlow::tickCountdown);

    // The manager reports its fields through one signal, and only isStarting is passed on as
    // activity here. The state's isRecordingChanged is forwarded separately below.
    connect(&services_.manager, &RecordingManager::changed, this, [this](RecordingManager::Field field) {
        if (field == RecordingManager::Field::isStarting) {
            emit activityChanged();
        }
    });
    connect(&services_.state, &AppState::isRecordingChanged, this, &RecordingFlow::activityChanged);
    connect(&services_.manager, &RecordingManager::recordedWindowFrameChanged, this,
            &RecordingFlow::updateDimmingOverlay);
    // The chosen camera went away and another took its place: the bubble shows the new one.
    connect(&services_.manager, &RecordingManager::selectedCameraReplaced, this, [this] {
        if (isCameraPreviewVisible_) {
            restartCameraPreview();
        }
    });
    // The flow listens to its own signal, so any place that emits activityChanged also refreshes
    // the recording controls, provided they exist.
    connect(this, &RecordingFlow::activityChanged, this, [this] {
        if (recordingControlsView_) {
            recordingControlsView_->refresh();
        }
    });
    setUpControlBar();
}

// The display overlays and the control bar are created without a parent, so they are deleted by
// hand. A guarded pointer reads as null once its window has deleted itself, and deleting null does
// nothing. closingOverlays_ is in the list because its windows may still be fading out.
RecordingFlow::~RecordingFlow()
{
    for (const auto* windows : {&displayOverlays_, &closingOverlays_, &windowSelections_, &areaSelections_}) {
        for (const auto& window : *windows) {
            delete window.data();
        }
    }
    delete dimming_.data();
    delete cameraPreview_.data();
    delete countdown_.data();
    delete controlBar_;
    delete recordingControls_;
}

// Worked out afresh on each call and filled in by position: counting down, starting, capturing,
// stopping. The first and last are flags kept here; the middle two come from the manager.
RecordingActivity RecordingFlow::activity() const
{
    return {isCountingDown_, services_.manager.isStarting(), services_.manager.screenCaptureService().isCapturing(),
            isStoppingRecording_};
}

// --- control bar -------------------------------------------------------------------

void RecordingFlow::setUpControlBar()
{
    // The view reaches the flow through these callbacks. The device lists are handed over as
    // functions, so each call gives the choices as they are at that moment.
    ControlBarView::Actions actions;
    actions.onSource = [this](AppState::RecordingSource source) { pressSource(source); };
    actions.onClose = [this] { closeControlBar(); };
    actions.onMenuAction = [this](DeviceMenuAction action, std::optional<std::string> object) {
        applyDeviceMenuAction(action, object);
    };
    actions.cameras = [this] { return cameraChoices(); };
    actions.microphones = [this] { return microphoneChoices(); };

    FloatingPanel::Options options;
    options.level = FloatingPanel::controlLevel;
    options.paintsBody = false;
    // The view is made before the panel, because its layout supplies the panel's size.
    controlBarView_ = new ControlBarView(services_.state, std::move(actions));
    options.size = QSize(static_cast<int>(controlBarView_->layout().panel.width),
                         static_cast<int>(controlBarView_->layout().panel.height));
    controlBar_ = new FloatingPanel(options);
    controlBar_->setWindowTitle(QStringLiteral("Tavren Control Bar"));
    controlBar_->setContent(controlBarView_);
    connect(controlBarView_, &ControlBarView::layoutChanged, controlBar_, [this] {
        const Size panel = controlBarView_->layout().panel;
        // For example, a bar at x 100 that is 400 wide has its centre at 299; a new width of 300
        // puts its left edge at 149. The top edge and the height stay as they were.
        const QRect before = controlBar_->geometry();
        const int width = static_cast<int>(panel.width);
        // Wider or narrower about the same centre.
        controlBar_->setGeometry(before.center().x() - width / 2, before.y(), width, before.height());
    });
    // Only the user's drags are remembered; moves made here are not.
    connect(controlBar_, &FloatingPanel::userMoved, this, [this](QPoint topLeft) { controlBarDraggedOrigin_ = topLeft; });
    // Without the filter, eventFilter would not see the panel's close event.
    controlBar_->installEventFilter(this);
    positionControlBar();
}

bool RecordingFlow::eventFilter(QObject* watched, QEvent* event)
{
    // A close from outside (the window manager) is the close button's: nothing the bar
    // started may keep running behind it.
    if (watched == controlBar_ && event->type() == QEvent::Close) {
        // Ignoring the event refuses the close, and returning true keeps it from the panel. The
        // bar then fades out through closeControlBar and can be shown again.
        event->ignore();
        closeControlBar();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Hands controlBarOrigin the bar's size, the usable area of each screen and of the primary one,
// and the place the user last dragged the bar to, if any. If no origin comes back, the bar stays
// where it is.
void RecordingFlow::positionControlBar()
{
    QScreen* main = QGuiApplication::primaryScreen();
    std::vector<Rect> visibleFrames;
    for (QScreen* screen : QGuiApplication::screens()) {
        visibleFrames.push_back(toRect(screen->availableGeometry()));
    }
    const auto dragged = controlBarDraggedOrigin_
                             ? std::optional<Point>(Point{static_cast<double>(controlBarDraggedOrigin_->x()),
                                                          static_cast<double>(controlBarDraggedOrigin_->y())})
                             : std::nullopt;
    const auto origin = controlBarOrigin({static_cast<double>(controlBar_->width()),
                                          static_cast<double>(controlBar_->height())},
                                         visibleFrames,
                                         main ? std::optional<Rect>(toRect(main->availableGeometry())) : std::nullopt,
                                         dragged);
    if (origin) {
        // Rounds to the nearest pixel where a plain cast would cut the fraction off: an x of 99.6
        // becomes 100, not 99.
        controlBar_->move(static_cast<int>(std::lround(origin->x)), static_cast<int>(std::lround(origin->y)));
    }
}

// A request that the current activity rules out is dropped silently. recordingInterfaceShowing
// goes out before the bar fades in. The position is worked out on every showing, so a change of
// screens since the last one is taken into account.
void RecordingFlow::showControlBar()
{
    if (!accepts(activity(), RecordingRequest::showControlBar)) {
        return;
    }
    emit recordingInterfaceShowing();
    positionControlBar();
    controlBar_->fadeIn();
    controlBar_->activateWindow();
    // The device lists feed the menus; they load while the bar is on screen. One reload at
    // a time: a bar shown again meanwhile gets the lists of the running one.
    if (!refreshingSources_) {
        // Set before the call, so that a callback arriving at once would still be the last to
        // write the flag.
        refreshingSources_ = true;
        debugLog("[ControlBarView] task started");
        debugLog("[ControlBarView] Calling refreshAvailableSources...");
        // The refresh may outlast this object, so the callback holds a guarded pointer and tests
        // it before clearing the flag.
        services_.manager.refreshAvailableSources().onDone([self = QPointer<RecordingFlow>(this)] {
            debugLog("[ControlBarView] refreshAvailableSources completed");
            if (self) {
                self->refreshingSources_ = false;
            }
        });
    }
    if (services_.state.isMicrophoneEnabled()) {
        // Runs once control is back in the event loop. With this as the context object, the call
        // is dropped if the flow has been destroyed by then.
        QTimer::singleShot(0, this, [this] { services_.manager.startMicrophoneMonitoring(); });
    }
    if (services_.state.isCameraEnabled()) {
        showCameraPreview();
    }
}

void RecordingFlow::hideControlBar()
{
    controlBar_->fadeOut();
}

bool RecordingFlow::isControlBarShown() const
{
    return controlBar_->isShownOrShowing();
}

// Undoes what showControlBar and the source buttons set going, then fades the bar out.
// recordingInterfaceGone is held back while a recording is busy, because closing the bar does not
// end that recording.
void RecordingFlow::closeControlBar()
{
    hideAllPickers();
    services_.manager.stopMicrophoneMonitoring();
    hideCameraPreview();
    services_.state.setSelectedSource(std::nullopt);
    hideControlBar();
    if (!isRecordingBusy()) {
        emit recordingInterfaceGone();
    }
}

// pressSourceButton decides from the pressed source and the open pickers; this method only carries
// the outcome out. Old pickers close first, then the selection is stored, and a new picker opens
// last, when the state already holds the new selection.
void RecordingFlow::pressSource(AppState::RecordingSource source)
{
    const OpenPickers open{isDisplayOverlayVisible_, isWindowSelectionVisible_, isAreaSelectionVisible_};
    const SourceButtonOutcome outcome = pressSourceButton(source, open);
    if (outcome.close.display) {
        hideDisplayOverlay();
    }
    if (outcome.close.window) {
        hideWindowSelection();
    }
    if (outcome.close.area) {
        hideAreaSelection();
    }
    services_.state.setSelectedSource(outcome.selected);
    if (outcome.open) {
        showPicker(*outcome.open);
    }
}

void RecordingFlow::showPicker(AppState::RecordingSource source)
{
    switch (source) {
    case AppState::RecordingSource::display:
        showDisplayOverlay();
        break;
    case AppState::RecordingSource::window:
        showWindowSelection();
        break;
    case AppState::RecordingSource::area:
        showAreaSelection();
        break;
    }
}

// A shortcut does not consult pressSourceButton but selects its source and opens the picker
// directly. Display is the fallback: an action other than recordWindow or recordArea leads to the
// display picker.
void RecordingFlow::handleShortcut(ShortcutAction action)
{
    if (isRecordingBusy()) {
        return;
    }
    showControlBar();
    AppState::RecordingSource source = AppState::RecordingSource::display;
    if (action == ShortcutAction::recordWindow) {
        source = AppState::RecordingSource::window;
    } else if (action == ShortcutAction::recordArea) {
        source = AppState::RecordingSource::area;
    }
    services_.state.setSelectedSource(source);
    showPicker(source);
}

// Applies a choice from a device menu. object carries the chosen ID, resolution or mode; a select
// action that arrives without one changes nothing.
void RecordingFlow::applyDeviceMenuAction(DeviceMenuAction action, const std::optional<std::string>& object)
{
    // A recording in progress keeps the devices it started with.
    if (!accepts(activity(), RecordingRequest::changeDevice)) {
        return;
    }
    AppState& state = services_.state;
    RecordingManager& manager = services_.manager;
    switch (action) {
    case DeviceMenuAction::none:
        break;
    case DeviceMenuAction::allowCameraAccess:
        emit deviceAccessRequested(PermissionKind::camera);
        break;
    case DeviceMenuAction::allowMicrophoneAccess:
        emit deviceAccessRequested(PermissionKind::microphone);
        break;
    case DeviceMenuAction::selectCamera:
        if (object) {
            // Picking a camera also switches the camera on, so the user need not toggle it
            // separately.
            state.setSelectedCameraID(*object);
            state.setIsCameraEnabled(true);
            // After the menu has closed.
            QTimer::singleShot(0, this, [this] {
                if (isCameraPreviewVisible_) {
                    restartCameraPreview();
                } else {
                    showCameraPreview();
                }
            });
        }
        break;
    case DeviceMenuAction::selectResolution:
        if (object) {
            // Unlike picking a camera, this does not switch the camera on: the value is stored,
            // and only a preview already on screen is restarted.
            state.setCameraResolution(*object);
            QTimer::singleShot(0, this, [this] {
                if (isCameraPreviewVisible_) {
                    restartCameraPreview();
                }
            });
        }
        break;
    case DeviceMenuAction::toggleCameraRecording:
        state.setIsCameraEnabled(!state.isCameraEnabled());
        // The new value is captured now, so the delayed call acts on this toggle even if the state
        // changes again before it runs.
        QTimer::singleShot(0, this, [this, enabled = state.isCameraEnabled()] {
            if (enabled) {
                showCameraPreview();
            } else {
                hideCameraPreview();
            }
        });
        break;
    case DeviceMenuAction::selectMicrophone:
        if (object) {
            state.setSelectedMicrophoneID(*object);
            state.setIsMicrophoneEnabled(true);
            // Stopped and started again after the new ID is in the state, so that monitoring
            // already under way does not stay with the previous microphone.
            manager.stopMicrophoneMonitoring();
            manager.startMicrophoneMonitoring();
        }
        break;
    case DeviceMenuAction::toggleMicrophoneRecording:
        state.setIsMicrophoneEnabled(!state.isMicrophoneEnabled());
        if (state.isMicrophoneEnabled()) {
            manager.startMicrophoneMonitoring();
        } else {
            manager.stopMicrophoneMonitoring();
        }
        break;
    case DeviceMenuAction::selectSystemAudioMode:
        // An empty optional compares unequal to any text, so a missing or unknown mode changes
        // nothing. The mode and the enabled flag are set as a pair to keep them in step.
        if (object == "all") {
            state.setSystemAudioMode(AppState::SystemAudioMode::all);
            state.setIsSystemAudioEnabled(true);
        } else if (object == "none") {
            state.setSystemAudioMode(AppState::SystemAudioMode::none);
            state.setIsSystemAudioEnabled(false);
        }
        break;
    }
}

DeviceChoices RecordingFlow::cameraChoices() const
{
    const AppState& state = services_.state;
    return choicesOf(services_.manager.availableCameras(), services_.manager.cameraCaptureService().defaultCamera(),
                     state.selectedCameraID(), state.isCameraEnabled(), state.hasCameraPermission());
}

DeviceChoices RecordingFlow::microphoneChoices() const
{
    const AppState& state = services_.state;
    return choicesOf(services_.manager.availableMicrophones(),
                     services_.manager.microphoneCaptureService().defaultMicrophone(), state.selectedMicrophoneID(),
                     state.isMicrophoneEnabled(), state.hasMicrophonePermission());
}

// --- display overlay and Escape ----------------------------------------------------

void RecordingFlow::showDisplayOverlay()
{
    // Overlays from an earlier call are deleted at once instead of faded, so that two never lie on
    // the same screen.
    for (const auto& overlay : displayOverlays_) {
        delete overlay.data();
    }
    displayOverlays_.clear();
    const ScreenLayout layout = currentScreenLayout();
    std::vector<NamedDisplay> names;
    // The names of all screens are collected before the first overlay is built, because
    // overlayScreenName is given the whole list along with the one display ID.
    for (const Screen& screen : layout.screens) {
        names.push_back({displayIDForScreen(screen, layout.mainDisplayID), screen.name});
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        const std::uint32_t displayID = displayIDForQScreen(*screen);
        // Stays empty for a screen that the manager's list does not contain, and
        // overlayResolutionText is then given the empty value.
        std::optional<ShareableDisplay> mode;
        for (const ShareableDisplay& display : services_.manager.availableDisplays()) {
            if (display.displayID == displayID) {
                mode = display;
            }
        }
        FloatingPanel::Options options;
        options.size = screen->geometry().size();
        options.level = FloatingPanel::pickerLevel;
        // The overlay covers its whole screen and has to stay there, so dragging it by its
        // background is turned off.
        options.movableByBackground = false;
        options.paintsBody = false;
        auto* window = new FloatingPanel(options);
        window->setWindowTitle(QStringLiteral("Tavren Display Overlay"));
        auto* view = new DisplayOverlayView(QString::fromStdString(overlayScreenName(names, displayID)),
                                            QString::fromStdString(overlayResolutionText(mode)),
                                            pickerBackdrop(*screen));
        window->setContent(view);
        window->setGeometry(screen->geometry());
        // The ID is captured by value, so each overlay reports the screen it was made for.
        connect(view, &DisplayOverlayView::startRecording, this, [this, displayID] { displaySelected(displayID); });
        window->fadeIn();
        displayOverlays_.push_back(window);
    }
    // Set before the next call, which reads the flag to decide whether Escape is watched.
    isDisplayOverlayVisible_ = true;
    updateSelectionKeyMonitors();
}

// Fades the overlays out and lets each delete itself afterwards. Moving them to closingOverlays_
// empties displayOverlays_, so a new set can open during the fade, while the destructor can still
// reach the old windows.
void RecordingFlow::hideDisplayOverlay()
{
    // Drops entries whose windows are already gone; otherwise the list would grow with every
    // close.
    std::erase_if(closingOverlays_, [](const QPointer<FloatingPanel>& overlay) { return overlay.isNull(); });
    for (const auto& overlay : displayOverlays_) {
        if (overlay) {
            // Connected before fadeOut, so the signal is caught even if the fade ends at once.
            // deleteLater is used because the window is still emitting when the slot runs.
            connect(overlay, &FloatingPanel::fadedOut, overlay, &QObject::deleteLater);
            overlay->fadeOut();
            closingOverlays_.push_back(overlay);
        }
    }
    displayOverlays_.clear();
    isDisplayOverlayVisible_ = false;
    updateSelectionKeyMonitors();
}

// Does nothing when no picker is open, so callers need not check first.
void RecordingFlow::hideAllPickers()
{
    if (isDisplayOverlayVisible_) {
        hideDisplayOverlay();
    }
    if (isWindowSelectionVisible_) {
        hideWindowSelection();
    }
    if (isAreaSelectionVisible_) {
        hideAreaSelection();
    }
}

void RecordingFlow::displaySelected(std::uint32_t displayID)
{
    services_.state.setSelectedDisplayID(displayID);
    hideDisplayOverlay();
    // After the click that chose it has been handled.
    QTimer::singleShot(0, this, [this] {
        // Read back from the state when the timer fires, not captured at the click. If no display
        // is selected by then, startCountdown is given a null screen.
        const auto id = services_.state.selectedDisplayID();
        startCountdown(id ? qscreenForDisplayID(*id) : nullptr, [this] {
            hideDockIconIfEnabled();
            showRecordingControls();
        });
    });
}

// Keeps one Escape monitor for as long as at least one picker is open, so it has to be called
// after each change of the three flags. If the display and area pickers are both open and one
// closes, the same monitor stays; when the second closes too, it is destroyed.
void RecordingFlow::updateSelectionKeyMonitors()
{
    if (!isDisplayOverlayVisible_ && !isWindowSelectionVisible_ && !isAreaSelectionVisible_) {
        selectionKeyMonitor_.reset();
    } else if (!selectionKeyMonitor_) {
        selectionKeyMonitor_ = std::make_unique<EscapeMonitor>(services_.input, [this] {
            // The monitor may go away inside; act after the key event.
            QTimer::singleShot(0, this, &RecordingFlow::handleSelectionEscape);
        });
    }
}

// Escape closes the pickers and clears the selected source but leaves the control bar, the
// microphone monitoring and the camera preview alone, unlike closeControlBar.
void RecordingFlow::handleSelectionEscape()
{
    hideAllPickers();
    services_.state.setSelectedSource(std::nullopt);
}

} // namespace tavren
