#pragma once
// The camera bubble on the preview as something to point at and drag: where it is (the
// export's own bubble layout, so the preview and the file agree), whether a point hits it,
// and where a drag takes it. While dragging, the bubble follows the pointer even past the
// margins; where it is let go, it is held inside them and stored as a custom position of
// 0...1 between the margins. All lengths are canvas points.

#include "models/BackgroundSettings.h"
#include "models/EditorSettings.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tavren {

// The bubble's rectangle on a canvas of `canvas` size.
QRectF cameraBubbleRect(const CameraSettings& settings, const ShadowSettings& shadow, QSizeF canvas);
// The margin between the bubble and the canvas's edges: 20 points of a 1280-wide output.
double cameraBubbleMargin(QSizeF canvas);

// The custom coordinates that put a bubble of `bubble` size with its centre at `centre`;
// unclamped (a bubble dragged past the margins gives values outside 0...1). A coordinate
// whose free range is not positive is 0.
QPointF cameraPositionFor(QPointF centre, QSizeF bubble, QSizeF canvas);
// The same, held inside the margins: each coordinate in 0...1, and 0 for a result that is
// not a number.
QPointF droppedCameraPosition(QPointF centre, QSizeF bubble, QSizeF canvas);

// `settings` with the bubble at `position` (custom coordinates) and the custom place chosen.
CameraSettings cameraSettingsAt(CameraSettings settings, QPointF position);

// One press on the preview: a drag once the pointer has moved 10 points from where it was
// pressed on the bubble; a press that never moved that far is a click.
class CameraOverlayDrag {
public:
    static constexpr double threshold = 10;

    // A press at `point`; true when it hits `bubble` (and so starts tracking).
    bool press(QPointF point, const QRectF& bubble);
    // The pointer moved; true while dragging.
    bool move(QPointF point);
    struct Release {
        bool wasDrag = false;
        QPointF centre; // the dragged bubble's centre, when it was a drag
    };
    // The button went up; none when no press on the bubble was tracked.
    std::optional<Release> release(QPointF point);
    void cancel() { pressed_ = false; dragging_ = false; }

    bool isPressed() const { return pressed_; }
    bool isDragging() const { return dragging_; }
    // The dragged bubble's centre now (the pressed bubble's centre plus the translation).
    QPointF centre() const { return start_ + (current_ - pressedAt_); }

private:
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressedAt_;
    QPointF current_;
    QPointF start_; // the bubble's centre at the press
};

} // namespace tavren
