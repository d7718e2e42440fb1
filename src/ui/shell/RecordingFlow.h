#pragma once
// The shell's side of a recording, from the control bar to the editor: it owns the floating
// windows of the flow (control bar, display overlays, countdown, recording panel), opens and
// closes the pickers, hears Escape, counts down and starts the recording, and ends it by
// stop, restart or delete, with at most one alert. One instance lives as long as the
// application; everything runs on the main thread.

#include "capture/KeyboardShortcut.h"
#include "platform/Geometry.h"
#include "models/AppState.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/recording/CountdownSchedule.h"
#include "ui/recording/DeviceMenuModel.h"
#include "ui/recording/RecordingBusyGate.h"
#include "ui/recording/RecordingControlsView.h"
#include "ui/shell/PermissionsContent.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QScreen;
class QTimer;

namespace tavren {

class Alerts;
class AreaSelectionCoordinator;
class RecordingDimmingView;
class ControlBarView;
class CountdownView;
class EscapeMonitor;
class InputEventSource;
class PreferencesStore;
class RecordingManager;

class RecordingFlow final : public QObject {
    Q_OBJECT

public:
    struct Services {
        AppState& state;
        RecordingManager& manager;
        PreferencesStore& preferences;
        Alerts& alerts;
        // The session's key events, for Escape typed into other applications; may be null.
        InputEventSource* input = nullptr;
        // Whether the application shows in the task bar (hidden while recording).
        std::function<void(bool)> setDockIconVisible;
    };

    explicit RecordingFlow(Services services, QObject* parent = nullptr);
    ~RecordingFlow() override;

    RecordingActivity activity() const;
    bool isRecordingBusy() const { return tavren::isRecordingBusy(activity()); }

    // Control bar.
    void showControlBar();
    void hideControlBar();
    bool isControlBarShown() const;
    // The device lists are being reloaded for the control bar.
    bool isRefreshingSources() const { return refreshingSources_; }

    // Pickers.
    void showDisplayOverlay();
    void hideDisplayOverlay();
    bool isDisplayOverlayVisible() const { return isDisplayOverlayVisible_; }
    void displaySelected(std::uint32_t displayID);
    void showWindowSelection();
    void hideWindowSelection();
    bool isWindowSelectionVisible() const { return isWindowSelectionVisible_; }
    void windowSelected(std::uint32_t windowID);
    void showAreaSelection();
    void hideAreaSelection();
    bool isAreaSelectionVisible() const { return isAreaSelectionVisible_; }
    // `rect` from the bottom-left corner of the screen named by `screenID` (its display number).
    void areaSelected(const Rect& rect, const std::string& screenID);
    void handleShortcut(ShortcutAction action);

    // Countdown and start.
    void startCountdown(QScreen* screen, std::function<void()> afterStart);
    void cancelCountdown();
    // Ends a countdown's visible part (also when the application quits during one).
    void hideCountdown();
    bool isCountingDown() const { return isCountingDown_; }

    // The running recording.
    void showRecordingControls();
    void hideRecordingControls();
    bool isRecordingControlsVisible() const { return isRecordingControlsVisible_; }
    // Stops and opens the result in the editor; `error` is what interrupted the capture.
    void stopRecording(std::exception_ptr error = nullptr);
    void restartRecording();
    void deleteRecording();
    void restoreAfterRecording();
    // Quitting: once no start or stop is under way, finishes a running recording (nothing
    // opens, no alert), then runs `done`.
    void stopForQuit(std::function<void()> done);
    // The recording manager's warnings changed: the panel grows or shrinks.
    void handleRecordingWarningChanged();
    // The editor window is coming: the bar and the panel go, and the level meter stops.
    void hideRecordingInterfaceForEditor();

    // The veil around a window or area recording. `rect` is in the screen's own points from
    // its bottom-left corner; the screen is the display's, else the main one.
    void showDimmingOverlay(const Rect& rect, std::optional<std::uint32_t> displayID);
    // The recorded window moved: `frame` in top-left global pixels.
    void updateDimmingOverlay(const Rect& frame);
    void hideDimmingOverlay();

    // The camera bubble: shown on `screen`, else on the control bar's; only with camera
    // permission and a preview that starts.
    void showCameraPreview(QScreen* screen = nullptr);
    void hideCameraPreview();
    // After a change of camera or resolution; a preview that fails to start hides the bubble.
    void restartCameraPreview();
    bool isCameraPreviewVisible() const { return isCameraPreviewVisible_; }
    // The screen that holds the control bar's centre, else the main screen.
    QScreen* controlBarScreen() const;

    // A device menu's choice or switch.
    void applyDeviceMenuAction(DeviceMenuAction action, const std::optional<std::string>& representedObject);

    // The windows, for tests and screenshots.
    FloatingPanel* controlBarWindow() const { return controlBar_; }
    ControlBarView* controlBarView() const { return controlBarView_; }
    FloatingPanel* recordingControlsWindow() const { return recordingControls_; }
    RecordingControlsView* recordingControlsView() const { return recordingControlsView_; }
    FloatingPanel* countdownWindow() const { return countdown_; }
    const std::vector<QPointer<FloatingPanel>>& displayOverlayWindows() const { return displayOverlays_; }
    const std::vector<QPointer<FloatingPanel>>& windowSelectionWindows() const { return windowSelections_; }
    const std::vector<QPointer<FloatingPanel>>& areaSelectionWindows() const { return areaSelections_; }
    FloatingPanel* dimmingWindow() const { return dimming_; }
    FloatingPanel* cameraPreviewWindow() const { return cameraPreview_; }

signals:
    // The recording's phase changed (busy or not, what the panel may do).
    void activityChanged();
    // A recording was saved: the editor shows AppState's current project.
    void editorWindowRequested();
    // The recording interface comes up: an open editor leaves the screen, so that it covers
    // nothing that is picked or recorded.
    void recordingInterfaceShowing();
    // The interface went without a new recording: the editor comes back as it was.
    void recordingInterfaceGone();
    // A device menu asks for access to the camera or the microphone.
    void deviceAccessRequested(tavren::PermissionKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpControlBar();
    void positionControlBar();
    void pressSource(AppState::RecordingSource source);
    void showPicker(AppState::RecordingSource source);
    void closeControlBar();
    void hideAllPickers();
    // A full-screen picker window over `screen`, not yet shown.
    FloatingPanel* makePickerWindow(QScreen& screen, const QString& title);
    // The screen as it looks now, for pickers on a display without blending; null with it.
    static QImage pickerBackdrop(QScreen& screen);
    void afterWindowOrAreaStart(const Rect& rect, std::uint32_t displayID);
    // Gives the bubble a new face on the camera's current preview.
    void rebuildCameraPreview();
    void positionCameraPreview(QScreen* screen);
    void updateSelectionKeyMonitors();
    void handleSelectionEscape();
    DeviceChoices cameraChoices() const;
    DeviceChoices microphoneChoices() const;
    void tickCountdown();
    void beginStart();
    QScreen* recordingScreen() const;
    void positionRecordingControls(QScreen* screen);
    void resizeRecordingControls();
    void deleteCurrentSessionFolder();
    void hideDockIconIfEnabled();
    void setStopping(bool stopping);
    // Awaits the recording manager's stop, then runs `then` with the saved file, if any.
    void awaitStop(std::function<void(std::optional<std::string>)> then);

    Services services_;

    FloatingPanel* controlBar_ = nullptr;
    ControlBarView* controlBarView_ = nullptr;
    std::optional<QPoint> controlBarDraggedOrigin_;
    bool refreshingSources_ = false;

    std::vector<QPointer<FloatingPanel>> displayOverlays_;
    // Overlays fading out; each deletes itself once faded, the rest go with the flow.
    std::vector<QPointer<FloatingPanel>> closingOverlays_;
    bool isDisplayOverlayVisible_ = false;
    std::unique_ptr<EscapeMonitor> selectionKeyMonitor_;
    std::vector<QPointer<FloatingPanel>> windowSelections_;
    bool isWindowSelectionVisible_ = false;
    // Lists that arrive for a window picker closed meanwhile are dropped.
    int windowListRequest_ = 0;
    std::vector<QPointer<FloatingPanel>> areaSelections_;
    std::unique_ptr<AreaSelectionCoordinator> areaCoordinator_;
    bool isAreaSelectionVisible_ = false;
    QPointer<FloatingPanel> cameraPreview_;
    bool isCameraPreviewVisible_ = false;
    QPointer<FloatingPanel> dimming_;
    QPointer<RecordingDimmingView> dimmingView_;

    bool isCountingDown_ = false;
    CountdownSchedule countdownSchedule_;
    // Single shot, set anew for each number from the schedule.
    QTimer* countdownTimer_ = nullptr;
    QPointer<FloatingPanel> countdown_;
    CountdownView* countdownView_ = nullptr;
    std::unique_ptr<EscapeMonitor> countdownKeyMonitor_;
    std::function<void()> afterStart_;

    FloatingPanel* recordingControls_ = nullptr;
    QPointer<RecordingControlsView> recordingControlsView_;
    bool isRecordingControlsVisible_ = false;
    bool isStoppingRecording_ = false;
};

} // namespace tavren
