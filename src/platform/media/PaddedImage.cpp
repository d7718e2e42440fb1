#include "platform/media/PaddedImage.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

namespace tavren::media {

namespace {

// Padded buffers in use by an image, by their first pixel: Qt cannot be asked who made an
// image's pixels. An entry goes when the last image on the buffer does, before the buffer
// can be freed and its address handed out again.
class PaddedBuffers {
public:
    // Never destroyed: an image may go on a thread that still runs while the process
    // exits (a player torn down on its own thread), after the statics have gone.
    static PaddedBuffers& shared()
    {
        static auto* const buffers = new PaddedBuffers;
        return *buffers;
    }

    void add(const uchar* pixels, std::size_t capacity)
    {
        std::lock_guard lock(mutex_);
        Entry& entry = entries_[pixels];
        entry.capacity = capacity;
        ++entry.images;
    }

    void remove(const uchar* pixels)
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(pixels);
        if (found != entries_.end() && --found->second.images == 0) {
            entries_.erase(found);
        }
    }

    std::size_t capacity(const uchar* pixels) const
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(pixels);
        return found == entries_.end() ? 0 : found->second.capacity;
    }

private:
    struct Entry {
        std::size_t capacity = 0;
        int images = 0;
    };
    mutable std::mutex mutex_;
    std::map<const uchar*, Entry> entries_;
};

struct Owner {
    uchar* pixels;
    QImageCleanupFunction cleanup;
    void* info;
};

void release(void* held)
{
    auto* owner = static_cast<Owner*>(held);
    PaddedBuffers::shared().remove(owner->pixels);
    if (owner->cleanup) {
        owner->cleanup(owner->info);
    }
    delete owner;
}

std::size_t roundUp(std::size_t value, std::size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

bool isPaddable(QSize size, QImage::Format format)
{
    return !size.isEmpty() && QImage::toPixelFormat(format).bitsPerPixel() == 32;
}

} // namespace

qsizetype paddedBytesPerLine(int width)
{
    return static_cast<qsizetype>(roundUp(std::size_t{4} * static_cast<std::size_t>(width), kPaddedRowAlignment));
}

std::size_t paddedPictureBytes(QSize size)
{
    return static_cast<std::size_t>(paddedBytesPerLine(size.width())) * static_cast<std::size_t>(size.height()) +
           kPaddedTailBytes;
}

QImage paddedImageOver(uchar* pixels, std::size_t capacity, QSize size, QImage::Format format,
                       QImageCleanupFunction cleanup, void* info)
{
    if (!pixels || !isPaddable(size, format) || capacity < paddedPictureBytes(size) ||
        reinterpret_cast<std::uintptr_t>(pixels) % kPaddedRowAlignment != 0) {
        return {};
    }
    auto* owner = new Owner{pixels, cleanup, info};
    PaddedBuffers::shared().add(pixels, capacity);
    QImage image(pixels, size.width(), size.height(), paddedBytesPerLine(size.width()), format, release, owner);
    if (image.isNull()) {
        // Qt refused the image and will not call the cleanup: the caller keeps its buffer.
        PaddedBuffers::shared().remove(pixels);
        delete owner;
    }
    return image;
}

QImage makePaddedImage(QSize size, QImage::Format format)
{
    if (!isPaddable(size, format)) {
        return {};
    }
    const std::size_t bytes = roundUp(paddedPictureBytes(size), kPaddedRowAlignment);
    auto* pixels = static_cast<uchar*>(std::aligned_alloc(kPaddedRowAlignment, bytes));
    if (!pixels) {
        return {};
    }
    QImage image = paddedImageOver(pixels, bytes, size, format, [](void* held) { std::free(held); }, pixels);
    if (image.isNull()) {
        std::free(pixels);
    }
    return image;
}

bool hasPaddedPixels(const QImage& image)
{
    if (image.isNull() || image.depth() != 32 || image.bytesPerLine() != paddedBytesPerLine(image.width())) {
        return false;
    }
    // constBits() never detaches: it names the pixels this image has now.
    return PaddedBuffers::shared().capacity(image.constBits()) >= paddedPictureBytes(image.size());
}

bool preparePaddedImage(QImage& image, QSize size, QImage::Format format)
{
    if (image.size() == size && image.format() == format && image.isDetached() && hasPaddedPixels(image)) {
        return true;
    }
    image = makePaddedImage(size, format);
    return !image.isNull();
}

} // namespace tavren::media
