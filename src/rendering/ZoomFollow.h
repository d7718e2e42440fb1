#pragma once
// How a zoom follows the pointer. A focus is a point of the recorded area normalized to
// 0...1 from its top-left corner; the pan and the zoomed rectangle keep the magnified
// picture from showing anything outside the recording.

#include "models/CursorData.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tavren {

// The pointer's normalized position at min(t, stop) (recording time; the stop time holds
// the pointer still near the end of the kept content), each coordinate limited to 0...1.
// The centre without a log, without a position, or for a recorded area without size.
QPointF zoomFocus(const CursorData* log, double time, double stopTime);

// The pan that keeps the focus in view at the level, in units of the picture's size;
// (0, 0) at level 1 or below.
QPointF zoomPanTarget(double level, QPointF focus);

// Where content normally drawn into `rect` (y down) is drawn when magnified by the level
// around the focus. A normalized point of the recorded area lands on the same relative
// place of the result, so the pointer and the click effects move with the picture.
QRectF zoomedContentRect(const QRectF& rect, double level, QPointF focus);

// Where a point of the recorded area (points, y down) lands on the video drawn into
// `videoRect` and magnified by the level about the focus, so that the pointer and its click
// effects stay on the content they were recorded over. A point beyond the area is held on
// its edge.
QPointF recordedPointOnVideo(QPointF point, QSizeF recordedArea, const QRectF& videoRect, double level, QPointF focus);

} // namespace tavren
