#pragma once
// The glide of the zoom level and pan towards their targets, stepped alike by the export
// (per output frame, on kept time) and the preview (per 1/60 s tick), so that both
// converge the same way. Retentions come from ScreenAnimationStyle.

#include "rendering/PointSmoother.h"

#include <QPointF>
#include <QSizeF>

namespace tavren {

struct ZoomSmoother {
    PointSmoother level; // x is the level, y stays 0
    PointSmoother pan;

    struct Frame {
        double level = 1; // the level to draw with
        QPointF focus;    // the focus to hand to zoomedContentRect with that level
    };

    // One output frame at kept time: glides towards the target level and towards the pan
    // that the focus asks for at that target level. A level within 0.001 of its target
    // snaps to it.
    Frame update(double targetLevel, QPointF focus, double keptTime, double retention);
    // The next frame starts exactly on its targets.
    void reset();
};

// The preview's zoomed view: scaled by `level` around its centre and moved by `offset`.
struct PreviewZoom {
    double level = 1;
    QPointF offset; // points

    bool operator==(const PreviewZoom&) const = default;
};

// One 1/60 s tick of the preview's zoom towards the target level and the pan of the focus
// in a view of the given size. A positive playback rate speeds the tick up like that
// many ticks; a paused or absent player (rate 0 or less) steps as rate 1. The level snaps
// within 0.001 of its target, each offset coordinate within 0.5 points.
PreviewZoom previewZoomTick(const PreviewZoom& current, double targetLevel, QPointF focus, QSizeF viewSize,
                            double playbackRate, double retention);

} // namespace tavren
