#pragma once
// One captured screen image: 32-bit pixels, B, G, R then a padding byte in memory (the
// padding byte is not alpha: the image is opaque). The memory belongs to the capture
// stream's buffer pool and goes back to it when the last reference is dropped, so
// holders keep a reference instead of copying the pixels.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavren {

class CapturedImage {
public:
    virtual ~CapturedImage() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual std::size_t bytesPerRow() const = 0;
    virtual const std::uint8_t* pixels() const = 0;
};

using CapturedImageRef = std::shared_ptr<const CapturedImage>;

} // namespace tavren
