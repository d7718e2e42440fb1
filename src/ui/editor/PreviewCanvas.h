#pragma once
// The editor's live preview of one output frame, filling exactly the rectangle the preview
// area fitted to the output's proportions. It steps its glides every 1/60 s (also while
// paused, so a zoom eases in after a seek) and repaints only when something on it moved;
// while playing, each new picture is drawn as it comes, the glides with it.
// The camera bubble on it can be dragged to a place of its own (one undo step, saved at
// once); a click on it opens the camera settings.

#include "ui/editor/CameraOverlay.h"
#include "ui/editor/PreviewRenderer.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace tavren {

class EditorViewModel;

class PreviewCanvas final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewCanvas(EditorViewModel& viewModel, QWidget* parent = nullptr);

    PreviewRenderer& renderer() { return renderer_; }
    // Frames drawn since creation, and how many of them showed a screen picture that the
    // frame before did not: the benchmark's and the tests' counts.
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    std::uint64_t picturesShown() const { return picturesShown_; }

    // One step of the 1/60 s timer, by hand (tests).
    void step();

    // The camera bubble where it is drawn now (dragged or not), in the canvas's points;
    // none while the camera is not shown.
    std::optional<QRectF> cameraBubble() const;
    bool isCameraHovered() const { return cameraHovered_; }
    bool isCameraDragged() const { return cameraDrag_.isDragging(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A new screen or camera picture is on hand.
    void pictureArrived();
    bool isCameraShown() const;
    // The bubble of the edits, where it rests.
    std::optional<QRectF> restingCameraBubble() const;
    void setCameraHovered(bool hovered);
    void paintCameraHighlight(QPainter& painter) const;

    EditorViewModel& viewModel_;
    PreviewRenderer renderer_;
    QTimer ticks_;
    QImage frame_;
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t picturesShown_ = 0;
    double lastPictureTime_ = -1;
    // Whether a frame with a new screen picture was drawn since the last step.
    bool pictureSinceStep_ = false;
    CameraOverlayDrag cameraDrag_;
    bool cameraHovered_ = false;
};

} // namespace tavren
