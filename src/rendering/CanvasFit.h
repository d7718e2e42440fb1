#pragma once
// Where things sit on an output frame, for the preview and the export alike: the frame
// inside the editor's preview area, and the screen video inside the frame's padding.
// Sizes are in any one unit (points on screen, pixels in a file); y points down.

#include <QRectF>
#include <QSizeF>

namespace tavren {

// The share of the frame's shorter side that the video always keeps, however large the
// padding: a padding that would leave less gives way, so the video stays inside the
// frame with a positive size.
inline constexpr double minimumVideoShare = 0.1;

// The padding on each side of a frame `canvasWidth` wide for a padding setting in percent
// (the vertical padding is taken from the width too).
double canvasPadding(double paddingPercent, double canvasWidth);

// The largest rectangle of the video's proportions (16:9 while its size is unknown) inside
// `canvas` less `padding` on every side, centred. An empty rectangle for an empty canvas.
QRectF fittedVideoRect(QSizeF canvas, double padding, QSizeF videoSize);

// The largest size of the proportions that fits into `area` (the preview's frame inside
// the space the editor gives it); zero when either has no area.
QSizeF fittedFrameSize(QSizeF area, QSizeF proportions);

} // namespace tavren
