#pragma once
// Output frames, cached layers and rasterised artwork are all drawn on one kind of bitmap:
// 32-bit premultiplied ARGB, the format QPainter's raster engine blends fastest.

#include <QImage>
#include <QPainter>
#include <QSize>

namespace tavren {

inline constexpr QImage::Format canvasFormat = QImage::Format_ARGB32_Premultiplied;

// Largest edge of any bitmap the canvas helpers allocate. Sizes come from project files and
// settings that are never clamped, so every allocation is checked against this bound.
inline constexpr int maxCanvasEdge = 16384;

// True for a size whose edges are both within 1 ... maxCanvasEdge.
bool isDrawableCanvasSize(QSize size);

// A fully transparent canvas, or a null image when the size is not drawable.
QImage makeCanvas(QSize size);

// Turns on the quality hints every frame drawing wants: antialiased shapes and smooth
// (bilinear) scaling of images.
void setHighQualityHints(QPainter& painter);

} // namespace tavren
