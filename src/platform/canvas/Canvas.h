#pragma once
// Output frames, cached layers and rasterised artwork are all drawn on one kind of bitmap:
// 32-bit premultiplied ARGB, the format QPainter's raster engine blends fastest.

#include <QImage>
#include <QPainter>
#include <QSize>

#include <cstddef>
#include <memory>

namespace tavren {

inline constexpr QImage::Format canvasFormat = QImage::Format_ARGB32_Premultiplied;

// Largest edge of any bitmap the canvas helpers allocate. Sizes come from project files and
// settings that are never clamped, so every allocation is checked against this bound.
inline constexpr int maxCanvasEdge = 16384;

// True for a size whose edges are both within 1 ... maxCanvasEdge.
bool isDrawableCanvasSize(QSize size);

// A fully transparent canvas, or a null image when the size is not drawable.
QImage makeCanvas(QSize size);

// Canvases of one size for a stream of frames: the memory of a canvas goes back to the pool
// when the last image sharing it is destroyed, and the next canvas taken reuses it instead
// of new pages the system has to clear. Images handed out are ordinary canvases, owned by
// whoever holds them; the pool may go first. Safe on any thread.
class CanvasPool {
public:
    // Keeps at most `keep` idle buffers.
    explicit CanvasPool(std::size_t keep = 4);
    ~CanvasPool();
    CanvasPool(const CanvasPool&) = delete;
    CanvasPool& operator=(const CanvasPool&) = delete;

    // A canvas of `size`: transparent when new, else holding what the buffer last held.
    // Null when the size is not drawable or memory runs out.
    QImage take(QSize size);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Turns on the quality hints every frame drawing wants: antialiased shapes and smooth
// (bilinear) scaling of images.
void setHighQualityHints(QPainter& painter);

} // namespace tavren
