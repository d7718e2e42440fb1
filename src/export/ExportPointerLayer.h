#pragma once
// The recorded pointer in an export frame: its click marks, then its artwork, both placed on
// the zoomed screen content so they move with it, the artwork gliding by the compositor's
// pointer smoother, leaning with its sideways speed and bouncing on clicks.

#include "export/ExportProject.h"
#include "export/FrameCompositor.h"
#include "export/OutputFrameAssembly.h"

#include <QPainter>
#include <QRectF>

namespace tavren {

// How the pointer artwork leans and bounces at a moment of the recording: its tilt in degrees
// from its sideways speed and its scale after a click, each only when its setting is on
// (0 and 1 otherwise). The project must hold a pointer log.
struct PointerLean {
    double tilt = 0;
    double scale = 1;
};
PointerLean pointerLean(const ExportProject& project, double recordingSeconds);

// Draws onto `painter`, which the caller has clipped to the rounded `videoRect`. Draws nothing
// (and leaves the smoother alone) when the log has no pointer position.
void drawPointerLayer(QPainter& painter, FrameCompositor& compositor, const ExportProject& project,
                      const OutputFrameValues& values, const QRectF& videoRect);

} // namespace tavren
