/*
 * Passes frames from the drawing thread to next() through one slot, ready_, guarded by mutex_. The
 * thread draws without the lock, waits until the slot is empty and fills it; next() waits until it
 * is full and empties it. Both wait on changed_, so both notify it.
 */
#include "export/FramesAhead.h"

#include <pthread.h>

#include <stdexcept>
#include <utility>

namespace tavren {

FramesAhead::FramesAhead(std::int64_t total, Draw draw)
    : total_(total), draw_(std::move(draw)), thread_([this](const std::stop_token& stop) { drawAll(stop); })
{
}

FramesAhead::~FramesAhead() = default;

void FramesAhead::drawAll(const std::stop_token& stop)
{
    pthread_setname_np(pthread_self(), "ExportFrames");
    for (std::int64_t index = 0; index < total_ && !stop.stop_requested(); ++index) {
        Drawn drawn;
        try {
            drawn.image = draw_(index);
        } catch (...) {
            drawn.error = std::current_exception();
        }
        const bool failed = drawn.error != nullptr;
        std::unique_lock lock(mutex_);
        // False only when a stop comes while the slot is still full; the frame just drawn is then
        // dropped.
        if (!changed_.wait(lock, stop, [this] { return !ready_; })) {
            return;
        }
        ready_ = std::move(drawn);
        changed_.notify_all();
        if (failed) {
            return;
        }
    }
}

std::optional<QImage> FramesAhead::next()
{
    std::unique_lock lock(mutex_);
    // Past the last frame the slot is not filled again, so waiting would not end.
    if (taken_ >= total_) {
        throw std::logic_error("FramesAhead: every frame was taken");
    }
    changed_.wait(lock, [this] { return ready_.has_value(); });
    Drawn drawn = std::move(*ready_);
    ready_.reset();
    ++taken_;
    changed_.notify_all();
    lock.unlock();
    if (drawn.error) {
        std::rethrow_exception(drawn.error);
    }
    return std::move(drawn.image);
}

} // namespace tavren
