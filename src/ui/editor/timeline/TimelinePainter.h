#pragma once
// Paints the timeline content in content coordinates (x from the start of the output, y
// from the top of the ruler), back to front: ruler, slice lane, zoom lane, cut markers,
// handle marks and the zoom preview, then the playheads. Parts that lie wholly outside
// the visible range are skipped.

#include "ui/editor/timeline/TimelineController.h"

#include <QColor>

class QPainter;

namespace tavren {

struct TimelinePaintOptions {
    // The visible part of the content, [left, right).
    double visibleLeft = 0;
    double visibleRight = 0;
    QColor accent;
    // The vertical move of both lanes while slice mode bobs.
    double bobOffset = 0;
};

void paintTimelineContent(QPainter& painter, const TimelineController& controller, const TimelinePaintOptions& options);

} // namespace tavren
