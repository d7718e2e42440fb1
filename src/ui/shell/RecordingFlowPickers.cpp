// The window and area pickers, what a choice there starts, and the veil around a window or
// area recording.
#include "ui/shell/RecordingFlow.h"

#include "platform/DebugLog.h"
#include "recording/RecordingManager.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/kit/X11WindowHints.h"
#include "ui/recording/AreaSelection.h"
#include "ui/recording/AreaSelectionView.h"
#include "ui/recording/RecordingDimmingView.h"
#include "ui/recording/RecordingPreferences.h"
#include "ui/recording/ScreenChoice.h"
#include "ui/recording/WindowSelectionView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <charconv>
#include <cmath>

namespace tavren {

namespace {

// Window frames come in X root pixels; the windows here are placed in Qt's points.
double pixelsPerPoint()
{
    // The primary screen's ratio serves for every conversion in both directions. The fallback of
    // 1.0 keeps the divisor non-zero when there is no screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

// At a ratio of 2, a frame at (200, 100) of 1600 x 900 pixels becomes (100, 50) of 800 x 450
// points.
Rect inPoints(const Rect& pixels)
{
    const double scale = pixelsPerPoint();
    return {pixels.x / scale, pixels.y / scale, pixels.width / scale, pixels.height / scale};
}

Rect frameOf(const ShareableWindow& window)
{
    return {static_cast<double>(window.frame.x), static_cast<double>(window.frame.y),
            static_cast<double>(window.frame.width), static_cast<double>(window.frame.height)};
}

// A top-left global rectangle relative to its screen's bottom-left corner, y up.
Rect screenLocalFromBottom(const Rect& global, const QRect& screen)
{
    // Example: on a 1920 x 1080 screen at (1920, 0), a window at (2020, 100) of 800 x 600 has its
    // bottom edge at 700, so the result is x = 100, y = 1080 - 700 = 380.
    return {global.x - screen.x(), screen.y() + screen.height() - global.maxY(), global.width, global.height};
}

// Without blending, the veil's window keeps only its shape (see RecordingDimmingView).
void shapeDimming(FloatingPanel& window, const RecordingDimmingView& view)
{
    if (x11hints::hasCompositingManager()) {
        return;
    }
    const Rect& area = view.recordedArea();
    // toAlignedRect() rounds outward, so the whole recorded area stays covered by the integer
    // rectangle: x = 10.4 with width 100.2 becomes x = 10 with width 101.
    window.setMask(dimmingShape(window.size(), QRectF(area.x, area.y, area.width, area.height).toAlignedRect()));
}

// Deletes at once, not through the event loop, so it must not run while one of these windows'
// views is still handling an event. Entries already gone read as null, and deleting null does
// nothing.
void deleteAll(std::vector<QPointer<FloatingPanel>>& windows)
{
    for (const auto& window : windows) {
        delete window.data();
    }
    windows.clear();
}

} // namespace

// The window has no parent; the caller keeps it in its list, and deleteAll() ends it.
FloatingPanel* RecordingFlow::makePickerWindow(QScreen& screen, const QString& title)
{
    FloatingPanel::Options options;
    options.size = screen.geometry().size();
    options.level = FloatingPanel::pickerLevel;
    options.movableByBackground = false;
    options.paintsBody = false;
    auto* window = new FloatingPanel(options);
    window->setWindowTitle(title);
    // The options carry only a size; this also puts the window on its screen, whose origin may be
    // far from (0, 0).
    window->setGeometry(screen.geometry());
    return window;
}

QImage RecordingFlow::pickerBackdrop(QScreen& screen)
{
    if (x11hints::hasCompositingManager()) {
        return {};
    }
    // Must be taken before this screen's picker is shown, or the picker would be in its own
    // backdrop.
    return screen.grabWindow(0).toImage();
}

// Handed to startCountdown() as the step after the start, for both windows and areas. `rect` is in
// points from the screen's bottom-left corner, as showDimmingOverlay() expects.
void RecordingFlow::afterWindowOrAreaStart(const Rect& rect, std::uint32_t displayID)
{
    hideDockIconIfEnabled();
    showRecordingControls();
    showDimmingOverlay(rect, displayID);
}

// --- window picker -------------------------------------------------------------------

void RecordingFlow::showWindowSelection()
{
    // Clears pickers from an earlier showing and makes any list still on its way outdated.
    hideWindowSelection();
    std::vector<WindowSelectionView*> views;
    for (QScreen* screen : QGuiApplication::screens()) {
        QImage backdrop = pickerBackdrop(*screen);
        FloatingPanel* window = makePickerWindow(*screen, QStringLiteral("Tavren Window Selection"));
        // The view gets its screen's global origin because the window frames it receives later are
        // global too.
        const QPoint origin = screen->geometry().topLeft();
        auto* view = new WindowSelectionView(Point{static_cast<double>(origin.x()), static_cast<double>(origin.y())},
                                             std::move(backdrop));
        window->setContent(view);
        connect(view, &WindowSelectionView::windowChosen, this, &RecordingFlow::windowSelected);
        window->fadeIn();
        window->activateWindow();
        windowSelections_.push_back(window);
    }
    isWindowSelectionVisible_ = true;
    updateSelectionKeyMonitors();

    // The list is read once per showing, off the main thread; until it comes only the veil shows.
    const int request = ++windowListRequest_;
    MainTask<> refresh = services_.manager.refreshAvailableWindows();
    // The flow may be gone or the picker closed by the time this runs. Example: the first showing
    // raises the counter to 1 by hiding and to 2 for its request; closing raises it to 3, so the
    // list for request 2 is dropped.
    refresh.onDone([self = QPointer<RecordingFlow>(this), refresh, request]() mutable {
        if (!self || request != self->windowListRequest_) {
            return;
        }
        try {
            // Called for its exception alone: a failed load leaves the pickers open with just the
            // veil.
            refresh.result();
        } catch (const std::exception& error) {
            debugLog(std::string("Failed to load windows: ") + error.what());
            return;
        }
        std::vector<WindowInfo> windows = pickableWindows(self->services_.manager.availableWindows());
        // Converted before the covers are added, so that both are in points.
        for (WindowInfo& window : windows) {
            window.cgFrame = inPoints(window.cgFrame);
            window.decoratedFrame = inPoints(window.decoratedFrame);
        }
        // The flow's own visible windows can lie over the windows on offer, so their frames are
        // passed on as covers.
        std::vector<Rect> covers;
        for (const QWidget* ours : {static_cast<const QWidget*>(self->controlBar_),
                                    static_cast<const QWidget*>(self->cameraPreview_.data())}) {
            if (ours && ours->isVisible()) {
                covers.push_back(toRect(ours->frameGeometry()));
            }
        }
        addCovers(windows, covers);
        for (const auto& window : self->windowSelections_) {
            if (window) {
                // The cast holds because showWindowSelection() gives each window in this list a
                // WindowSelectionView as content.
                static_cast<WindowSelectionView*>(window->content())->setWindows(windows);
            }
        }
    });
}

void RecordingFlow::hideWindowSelection()
{
    ++windowListRequest_;
    deleteAll(windowSelections_);
    isWindowSelectionVisible_ = false;
    updateSelectionKeyMonitors();
}

// Stores the choice, then queues two steps: closing the pickers and starting the countdown. The
// window's frame picks the screen for both countdown and veil.
void RecordingFlow::windowSelected(std::uint32_t windowID)
{
    services_.state.setSelectedWindowID(windowID);
    // Stays empty if the window is no longer in the list; the primary screen is then used.
    std::optional<Rect> frame;
    for (const ShareableWindow& window : services_.manager.availableWindows()) {
        if (window.windowID == windowID) {
            frame = inPoints(frameOf(window));
        }
    }
    QScreen* screen = frame ? qscreenForRect(*frame) : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // The picker's click is still being delivered to the view about to go.
    QTimer::singleShot(0, this, &RecordingFlow::hideWindowSelection);
    // The pickers' closing is already queued, so they go even when there is no screen to count
    // down on.
    if (!screen) {
        return;
    }
    const std::uint32_t displayID = displayIDForQScreen(*screen);
    const Rect rect = screenLocalFromBottom(frame.value_or(Rect{}), screen->geometry());
    // Queued after the hide, so the pickers are gone before the countdown begins. The screen is
    // held by QPointer because it may be disconnected in between.
    QTimer::singleShot(0, this, [this, screen = QPointer<QScreen>(screen), rect, displayID] {
        startCountdown(screen, [this, rect, displayID] { afterWindowOrAreaStart(rect, displayID); });
    });
}

// --- area selector ---------------------------------------------------------------------

void RecordingFlow::showAreaSelection()
{
    // The old views go before the coordinator is replaced, since they were built with a reference
    // to it.
    deleteAll(areaSelections_);
    areaCoordinator_ = std::make_unique<AreaSelectionCoordinator>();
    if (QScreen* main = QGuiApplication::primaryScreen()) {
        // Screens are named by their display number as text, the same form the views get below and
        // areaSelected() parses back.
        areaCoordinator_->setActiveScreen(std::to_string(displayIDForQScreen(*main)));
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        QImage backdrop = pickerBackdrop(*screen);
        FloatingPanel* window = makePickerWindow(*screen, QStringLiteral("Tavren Area Selection"));
        const QSize size = screen->geometry().size();
        auto* view = new AreaSelectionView(Size{static_cast<double>(size.width()), static_cast<double>(size.height())},
                                           std::to_string(displayIDForQScreen(*screen)), *areaCoordinator_,
                                           std::move(backdrop));
        window->setContent(view);
        connect(view, &AreaSelectionView::areaChosen, this,
                [this](Rect rect, const QString& screenID) { areaSelected(rect, screenID.toStdString()); });
        window->fadeIn();
        window->activateWindow();
        areaSelections_.push_back(window);
    }
    isAreaSelectionVisible_ = true;
    updateSelectionKeyMonitors();
}

void RecordingFlow::hideAreaSelection()
{
    // Views first, then the coordinator they refer to.
    deleteAll(areaSelections_);
    areaCoordinator_.reset();
    isAreaSelectionVisible_ = false;
    updateSelectionKeyMonitors();
}

void RecordingFlow::areaSelected(const Rect& rect, const std::string& screenID)
{
    std::uint32_t displayID = 0;
    const auto [end, error] = std::from_chars(screenID.data(), screenID.data() + screenID.size(), displayID);
    // The whole text must be a number that fits: an empty string, "12a" or an overflowing value
    // all lead to the primary display, or to 0 without one.
    if (error != std::errc() || end != screenID.data() + screenID.size()) {
        const QScreen* main = QGuiApplication::primaryScreen();
        displayID = main ? displayIDForQScreen(*main) : 0;
    }
    // The capture reads the area in the display's pixels.
    const double scale = pixelsPerPoint();
    // Only the stored area is scaled; the veil below keeps `rect` in points. At a ratio of 2,
    // (100, 50) of 640 x 360 is stored as (200, 100) of 1280 x 720.
    services_.state.setSelectedArea(Rect{rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale});
    services_.state.setSelectedDisplayID(displayID);
    // The views go once the click on "Record" has been delivered.
    QTimer::singleShot(0, this, &RecordingFlow::hideAreaSelection);
    // Captures copies, as the references end with this call, and looks the screen up only when the
    // step runs.
    QTimer::singleShot(0, this, [this, rect, displayID] {
        startCountdown(qscreenForDisplayID(displayID),
                       [this, rect, displayID] { afterWindowOrAreaStart(rect, displayID); });
    });
}

// --- dimming overlay ---------------------------------------------------------------------

void RecordingFlow::showDimmingOverlay(const Rect& rect, std::optional<std::uint32_t> displayID)
{
    if (!highlightsRecordedArea(services_.preferences)) {
        debugLog("[AppDelegate] Dimming overlay disabled in settings");
        return;
    }
    QScreen* screen = displayID ? qscreenForDisplayID(*displayID) : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    // Removes an earlier veil, so that at most one exists.
    hideDimmingOverlay();
    FloatingPanel::Options options;
    options.size = screen->geometry().size();
    options.level = FloatingPanel::dimmingLevel;
    options.acceptsFocus = false;
    // Clicks pass to the windows beneath, which stay usable while they are recorded.
    options.clickThrough = true;
    options.movableByBackground = false;
    options.paintsBody = false;
    dimming_ = new FloatingPanel(options);
    dimming_->setWindowTitle(QStringLiteral("Tavren Dimming Overlay"));
    dimming_->setGeometry(screen->geometry());
    const double height = screen->geometry().height();
    // Turns the bottom-left origin into the view's top-left one: with a height of 1080, y = 380
    // and height 600 give 1080 - 380 - 600 = 100.
    dimmingView_ = new RecordingDimmingView(Rect{rect.x, height - rect.y - rect.height, rect.width, rect.height});
    dimming_->setContent(dimmingView_);
    // Shaped before it is shown, so that without blending no unshaped veil covers the recorded
    // area.
    shapeDimming(*dimming_, *dimmingView_);
    dimming_->setWindowOpacity(1);
    dimming_->show();
    debugLog("[AppDelegate] Dimming overlay shown for area: (" + std::to_string(rect.x) + ", " +
             std::to_string(rect.y) + ", " + std::to_string(rect.width) + ", " + std::to_string(rect.height) +
             ") on display: " + std::to_string(displayIDForQScreen(*screen)));
}

// Moves an existing veil, also to another screen, but never creates one. If no screen is found for
// the frame, the veil stays as it was.
void RecordingFlow::updateDimmingOverlay(const Rect& frame)
{
    const Rect global = inPoints(frame);
    QScreen* screen = qscreenForRect(global);
    if (!screen || !dimming_ || !dimmingView_) {
        return;
    }
    const QRect screenFrame = screen->geometry();
    dimming_->setGeometry(screenFrame);
    // No flip here, unlike in showDimmingOverlay(): frame and view both count from the top left,
    // so subtracting the screen's origin is enough.
    dimmingView_->setRecordedArea(
        Rect{global.x - screenFrame.x(), global.y - screenFrame.y(), global.width, global.height});
    // Comes last because the shape depends on both the new window size and the new area.
    shapeDimming(*dimming_, *dimmingView_);
}

void RecordingFlow::hideDimmingOverlay()
{
    if (dimming_) {
        // Goes at once, without a fade.
        delete dimming_.data();
        debugLog("[AppDelegate] Dimming overlay hidden");
    }
    dimming_ = nullptr;
    dimmingView_ = nullptr;
}

} // namespace tavren
