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

// Draws onto `painter`, which the caller has clipped to the rounded `videoRect`. Draws nothing
// (and leaves the smoother alone) when the log has no pointer position.
void drawPointerLayer(QPainter& painter, FrameCompositor& compositor, const ExportProject& project,
                      const OutputFrameValues& values, const QRectF& videoRect);

} // namespace tavren
