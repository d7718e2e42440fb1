#pragma once
// The veil around a recorded window or area: the screen darkened at half strength except
// the recorded rectangle, which keeps its rounded corners and a faint white outline.
// Where the display cannot blend a translucent window, the window is shaped instead: the
// veil keeps every other pixel row outside the rectangle and the outline, and lets the
// rest of the screen show untouched, so that nothing is ever covered with black.

#include "platform/Geometry.h"

#include <QRegion>
#include <QWidget>

namespace tavren {

// The shape of the veil for a screen of `size` with `area` (top-left, in the screen) left
// clear: the even pixel rows outside the area and a 2-point outline straddling its edge.
QRegion dimmingShape(QSize size, const QRect& area);

class RecordingDimmingView final : public QWidget {
    Q_OBJECT

public:
    // `recordedArea`: the rectangle in the screen, origin at its top-left corner.
    explicit RecordingDimmingView(const Rect& recordedArea, QWidget* parent = nullptr);

    void setRecordedArea(const Rect& recordedArea);
    const Rect& recordedArea() const { return area_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Rect area_;
};

} // namespace tavren
