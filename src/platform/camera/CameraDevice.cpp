/*
 * Allocates the aligned pixel block of a BgraImage and releases it with free, the counterpart of
 * aligned_alloc.
 */
#include "platform/camera/CameraDevice.h"

#include "platform/media/PaddedImage.h"

#include <cstdlib>
#include <new>

namespace tavren {

BgraImage::BgraImage(int width, int height)
    : width_(width), height_(height),
      bytesPerRow_(static_cast<std::size_t>(media::paddedBytesPerLine(width)))
{
    const std::size_t alignment = media::kPaddedRowAlignment;
    // Rounded up because aligned_alloc takes a multiple of the alignment: at 64, 100 bytes become
    // 128.
    const std::size_t bytes = (media::paddedPictureBytes({width, height}) + alignment - 1) / alignment * alignment;
    pixels_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(alignment, bytes)));
    if (!pixels_) {
        throw std::bad_alloc();
    }
}

void BgraImage::Free::operator()(std::uint8_t* pixels) const
{
    std::free(pixels);
}

} // namespace tavren
