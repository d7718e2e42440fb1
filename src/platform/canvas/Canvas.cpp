/*
 * Allocates the bitmaps that drawing happens on, either one at a time or from a pool that recycles
 * pixel memory. A pooled image carries a lease as its cleanup data; when its pixels are let go,
 * the lease leads the buffer back to the pool's shared state, which keeps or frees it.
 */
#include "platform/canvas/Canvas.h"

#include "platform/media/PaddedImage.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace tavren {

bool isDrawableCanvasSize(QSize size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= maxCanvasEdge && size.height() <= maxCanvasEdge;
}

QImage makeCanvas(QSize size)
{
    if (!isDrawableCanvasSize(size)) {
        return {};
    }
    QImage canvas(size, canvasFormat);
    canvas.fill(Qt::transparent);
    return canvas;
}

struct CanvasPool::State {
    struct FreePixels {
        void operator()(uchar* pixels) const { std::free(pixels); }
    };
    using Pixels = std::unique_ptr<uchar, FreePixels>;

    // Guards size and idle, which take() and giveBack() may touch from different threads. The idle
    // buffers all have this one size.
    std::mutex mutex;
    std::size_t keep = 0;
    QSize size;
    std::vector<Pixels> idle;

    // Owned by one image's pixels; comes back when that image's last copy is destroyed.
    struct Lease {
        std::shared_ptr<State> state;
        QSize size;
        uchar* pixels;
    };

    static void giveBack(void* info)
    {
        // Destruction runs in reverse order: the mutex is unlocked first, then a buffer not kept
        // is freed, and last the lease drops its hold on the state. That hold may be the final one
        // if the pool is gone, so the lease must outlast the lock.
        std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
        Pixels pixels(lease->pixels);
        State& state = *lease->state;
        std::lock_guard lock(state.mutex);
        if (lease->size == state.size && state.idle.size() < state.keep) {
            state.idle.push_back(std::move(pixels));
        }
    }
};

CanvasPool::CanvasPool(std::size_t keep) : state_(std::make_shared<State>())
{
    state_->keep = keep;
}

CanvasPool::~CanvasPool() = default;

QImage CanvasPool::take(QSize size)
{
    if (!isDrawableCanvasSize(size)) {
        return {};
    }
    // Laid out as the writer's converters need their pictures (media/PaddedImage.h).
    const std::size_t alignment = media::kPaddedRowAlignment;
    // aligned_alloc wants a multiple of the alignment: with 64, 100 bytes would become 128.
    const std::size_t bytes = (media::paddedPictureBytes(size) + alignment - 1) / alignment * alignment;
    State::Pixels pixels;
    {
        std::lock_guard lock(state_->mutex);
        // A new size drops the idle buffers; those of the old size still in use are freed on
        // return.
        if (state_->size != size) {
            state_->idle.clear();
            state_->size = size;
        }
        if (!state_->idle.empty()) {
            pixels = std::move(state_->idle.back());
            state_->idle.pop_back();
        }
    }
    const bool fresh = !pixels;
    if (fresh) {
        pixels.reset(static_cast<uchar*>(std::aligned_alloc(alignment, bytes)));
        if (!pixels) {
            return {};
        }
    }
    auto* lease = new State::Lease{state_, size, pixels.get()};
    QImage canvas = media::paddedImageOver(pixels.get(), bytes, size, canvasFormat, &State::giveBack, lease);
    if (canvas.isNull()) {
        delete lease;
        return {};
    }
    // The image's cleanup owns the buffer from here; until now, an early return would have freed
    // it.
    pixels.release();
    if (fresh) {
        canvas.fill(Qt::transparent);
    }
    return canvas;
}

void setHighQualityHints(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

} // namespace tavren
