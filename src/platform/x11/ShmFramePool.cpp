#include "platform/x11/ShmFramePool.h"

#include "platform/media/PaddedImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace tavren {

std::shared_ptr<ShmFramePool> ShmFramePool::create(XConnection& x, int width, int height, int capacity)
{
    return std::shared_ptr<ShmFramePool>(new ShmFramePool(x, width, height, capacity));
}

ShmFramePool::ShmFramePool(XConnection& x, int width, int height, int capacity)
    : x_(&x), width_(width), height_(height), capacity_(capacity)
{
    // One image up front, so a server without shared memory fails at the start.
    Segment* first = makeSegment();
    if (!first) {
        throw XError("The X server refused a shared-memory image");
    }
    free_.push_back(first);
}

ShmFramePool::~ShmFramePool()
{
    close();
}

ShmFramePool::Segment* ShmFramePool::makeSegment()
{
    // Room past the last row for the converters' vector loads (media/PaddedImage.h).
    const std::size_t size = static_cast<std::size_t>(width_) * height_ * 4 + media::kPaddedTailBytes;
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) {
        return nullptr;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    auto* segment = new Segment;
    segment->shmID = id;
    segment->data = static_cast<std::uint8_t*>(address);
    segment->imageWidth = width_;
    segment->imageHeight = height_;
    segment->serverSegment = xcb_generate_id(x_->get());
    XReply<xcb_generic_error_t> error(
        xcb_request_check(x_->get(), xcb_shm_attach_checked(x_->get(), segment->serverSegment, id, 0)));
    // Marked for removal at once: the memory goes away when the last side detaches, even
    // if this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        destroy(segment, false);
        return nullptr;
    }
    return segment;
}

void ShmFramePool::destroy(Segment* segment, bool detachFromServer)
{
    if (detachFromServer) {
        xcb_shm_detach(x_->get(), segment->serverSegment);
    }
    shmdt(segment->data);
    delete segment;
}

std::shared_ptr<ShmFramePool::Segment> ShmFramePool::acquire()
{
    std::lock_guard lock(mutex_);
    if (closed_) {
        return nullptr;
    }
    Segment* segment = nullptr;
    if (!free_.empty()) {
        segment = free_.back();
        free_.pop_back();
    } else if (outstanding_ < capacity_) {
        segment = makeSegment();
    }
    if (!segment) {
        return nullptr;
    }
    ++outstanding_;
    return std::shared_ptr<Segment>(segment, [pool = shared_from_this()](Segment* s) { pool->release(s); });
}

void ShmFramePool::release(Segment* segment)
{
    std::lock_guard lock(mutex_);
    --outstanding_;
    if (closed_) {
        // The connection is gone; the server dropped its side when it closed.
        destroy(segment, false);
    } else {
        free_.push_back(segment);
    }
}

void ShmFramePool::close()
{
    std::lock_guard lock(mutex_);
    if (closed_) {
        return;
    }
    closed_ = true;
    for (Segment* segment : free_) {
        destroy(segment, true);
    }
    free_.clear();
    xcb_flush(x_->get());
}

} // namespace tavren
