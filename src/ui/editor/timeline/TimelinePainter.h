#pragma once
// Paints the timeline content in content coordinates (x from the start of the output, y
// from the top of the ruler), back to front: ruler, slice lane, zoom lane, cut markers,
// handle marks and the zoom preview, then the playheads. Parts that lie wholly outside
// the visible range are skipped. The lanes and the playheads are painted apart, so that a
// moving playhead can be drawn over lanes painted earlier.

#include "ui/editor/timeline/TimelineController.h"

#include <QColor>
#include <QRectF>

#include <vector>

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

// Everything but the playheads.
void paintTimelineLanes(QPainter& painter, const TimelineController& controller, const TimelinePaintOptions& options);
void paintTimelinePlayheads(QPainter& painter, const TimelineController& controller, const TimelinePaintOptions& options);
// The boxes the playheads and their time labels cover, before antialiasing.
std::vector<QRectF> timelinePlayheadBounds(const TimelineController& controller, const TimelinePaintOptions& options);

} // namespace tavren
