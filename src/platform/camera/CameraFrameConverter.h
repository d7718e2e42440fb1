#pragma once
// Turns what a V4L2 camera delivers (MJPEG or packed YUYV 4:2:2) into opaque BGRA images.

#include "platform/camera/CameraDevice.h"

#include <cstdint>
#include <memory>

namespace tavren {

enum class CameraPixelFormat { mjpeg, yuyv };

class CameraFrameConverter {
public:
    CameraFrameConverter(CameraPixelFormat format, CameraFrameSize size);
    ~CameraFrameConverter();
    CameraFrameConverter(const CameraFrameConverter&) = delete;
    CameraFrameConverter& operator=(const CameraFrameConverter&) = delete;

    // None when the data cannot be decoded (a damaged JPEG, a short buffer).
    std::shared_ptr<BgraImage> convert(const std::uint8_t* data, std::size_t bytes);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace tavren
