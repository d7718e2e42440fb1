#include "platform/camera/CameraDevice.h"

namespace tavren {

BgraImage::BgraImage(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4)
{
}

} // namespace tavren
