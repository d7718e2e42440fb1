#pragma once
// Shared-memory images the X server grabs into directly, so a frame is never copied on
// its way to the writer. A fixed number of images circulate: an image returns to the pool
// when its last reference goes; when all are out, acquire() gives nothing and the caller
// skips that frame instead of waiting.

#include "platform/screen/CapturedImage.h"
#include "platform/x11/XConnection.h"

#include <xcb/shm.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tavren {

class ShmFramePool : public std::enable_shared_from_this<ShmFramePool> {
public:
    struct Segment;

    // Images of width x height, at most `capacity` of them at once.
    static std::shared_ptr<ShmFramePool> create(XConnection& x, int width, int height, int capacity);
    ~ShmFramePool();

    // A free image for the X server to fill, or nothing when every image is in use.
    std::shared_ptr<Segment> acquire();
    // Called before the X connection closes: free images are detached now, the ones still
    // held later only unmap their memory.
    void close();

    int width() const { return width_; }
    int height() const { return height_; }

private:
    ShmFramePool(XConnection& x, int width, int height, int capacity);
    void release(Segment* segment);
    Segment* makeSegment();
    void destroy(Segment* segment, bool detachFromServer);

    XConnection* x_;
    int width_;
    int height_;
    int capacity_;
    std::mutex mutex_;
    std::vector<Segment*> free_;
    int outstanding_ = 0;
    bool closed_ = false;
};

struct ShmFramePool::Segment final : CapturedImage {
    int shmID = -1;
    xcb_shm_seg_t serverSegment = 0;
    std::uint8_t* data = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;

    int width() const override { return imageWidth; }
    int height() const override { return imageHeight; }
    std::size_t bytesPerRow() const override { return static_cast<std::size_t>(imageWidth) * 4; }
    const std::uint8_t* pixels() const override { return data; }
    std::uint8_t* mutablePixels() { return data; }
};

} // namespace tavren
