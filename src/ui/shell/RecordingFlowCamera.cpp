// The camera bubble: shown while the camera is on, before and during a recording, in the
// bottom-right corner of the screen in use; never in the screen recording.
#include "ui/shell/RecordingFlow.h"

#include "platform/DebugLog.h"
#include "platform/ErrorText.h"
#include "recording/RecordingManager.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/kit/X11WindowHints.h"
#include "ui/recording/CameraPreviewView.h"
#include "ui/recording/FloatingPlacement.h"
#include "ui/recording/ScreenChoice.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <cmath>

namespace tavren {

// Judges by the bar's centre point, so a bar straddling two screens counts for the one holding its
// middle. A centre in a gap between screens falls back to the primary screen, which is null when
// no screen is connected. controlBar_ must already exist.
QScreen* RecordingFlow::controlBarScreen() const
{
    const QPoint centre = controlBar_->geometry().center();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(centre)) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

// The preview is started before any window work, so a missing permission or a failed start leaves
// window and visibility flag as they were.
void RecordingFlow::showCameraPreview(QScreen* screen)
{
    if (!services_.state.hasCameraPermission()) {
        return;
    }
    try {
        services_.manager.startCameraPreview();
    } catch (...) {
        debugLog("[AppDelegate] Failed to start camera preview: " + describeError(std::current_exception()));
        return;
    }
    // Later showings reuse the window; the QPointer reads null if it was deleted meanwhile, and a
    // new one is made.
    if (!cameraPreview_) {
        FloatingPanel::Options options;
        options.size = QSize(CameraPreviewView::side, CameraPreviewView::side);
        options.level = FloatingPanel::cameraLevel;
        options.acceptsFocus = false;
        options.paintsBody = false;
        cameraPreview_ = new FloatingPanel(options);
        cameraPreview_->setWindowTitle(QStringLiteral("Tavren Camera"));
        if (!x11hints::hasCompositingManager()) {
            // Without blending, the corners outside the rounded square are cut away.
            QPainterPath square;
            square.addRoundedRect(QRectF(0, 0, CameraPreviewView::side, CameraPreviewView::side),
                                  CameraPreviewView::cornerRadius, CameraPreviewView::cornerRadius);
            cameraPreview_->setMask(QRegion(square.toFillPolygon().toPolygon()));
        }
    }
    // Done on every showing, after the start, since the face is built on the preview layer the
    // capture service holds at that moment.
    rebuildCameraPreview();
    if (!screen) {
        screen = controlBarScreen();
    }
    // Placed before the fade, so the bubble doesn't appear elsewhere and jump.
    positionCameraPreview(screen);
    cameraPreview_->fadeIn();
    isCameraPreviewVisible_ = true;
    debugLog("[AppDelegate] Camera preview shown on screen: " +
             (screen ? screen->name().toStdString() : std::string("unknown")));
}

void RecordingFlow::rebuildCameraPreview()
{
    if (cameraPreview_) {
        cameraPreview_->setContent(new CameraPreviewView(services_.manager.cameraCaptureService().previewLayer()));
    }
}

void RecordingFlow::positionCameraPreview(QScreen* screen)
{
    if (!cameraPreview_ || !screen) {
        return;
    }
    // Uses the available geometry, which leaves out space reserved for panels and task bars.
    const Point origin = cameraBubbleOrigin(
        toRect(screen->availableGeometry()),
        {static_cast<double>(cameraPreview_->width()), static_cast<double>(cameraPreview_->height())});
    // Rounds to the nearest point instead of cutting off the fraction: 1583.6 becomes 1584.
    cameraPreview_->move(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)));
}

void RecordingFlow::hideCameraPreview()
{
    // Stops the preview even when no bubble window exists.
    services_.manager.cameraCaptureService().stopPreview();
    if (cameraPreview_) {
        // The face lets go of the stopped preview at once; the window fades out empty.
        cameraPreview_->setContent(new CameraPreviewView(nullptr));
        cameraPreview_->fadeOut();
    }
    isCameraPreviewVisible_ = false;
    debugLog("[AppDelegate] Camera preview hidden");
}

// Swaps the preview under a window that stays where it is. On failure hideCameraPreview() runs,
// which also clears the visibility flag and takes the old face off the window.
void RecordingFlow::restartCameraPreview()
{
    services_.manager.cameraCaptureService().stopPreview();
    try {
        services_.manager.startCameraPreview();
    } catch (...) {
        debugLog("[AppDelegate] Failed to restart camera preview: " + describeError(std::current_exception()));
        hideCameraPreview();
        return;
    }
    rebuildCameraPreview();
}

} // namespace tavren
