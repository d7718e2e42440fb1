/*
 * Maps the presets to pixel sizes and picks, from what a camera offers, the size to open it at.
 * Only exact matches of width and height count as a preset.
 */
#include "capture/CameraResolution.h"

#include <algorithm>

namespace tavren {

CameraFrameSize frameSizeOf(CameraResolution resolution)
{
    switch (resolution) {
    case CameraResolution::hd720p:
        return {1280, 720};
    case CameraResolution::hd1080p:
        return {1920, 1080};
    case CameraResolution::uhd4k:
        return {3840, 2160};
    }
    return {1920, 1080};
}

std::optional<CameraFrameSize> negotiateFrameSize(const std::vector<CameraFrameSize>& supported,
                                                  CameraResolution requested, CameraResolution& current)
{
    const auto offers = [&](CameraFrameSize size) {
        return std::find(supported.begin(), supported.end(), size) != supported.end();
    };
    if (offers(frameSizeOf(requested))) {
        current = requested;
        return frameSizeOf(requested);
    }
    if (offers(frameSizeOf(CameraResolution::hd1080p))) {
        current = CameraResolution::hd1080p;
        return frameSizeOf(CameraResolution::hd1080p);
    }
    // Compares by pixel count; of equal areas the first listed wins. With 640 x 480 and 1280 x 720
    // offered and 4K requested, both presets fail and 1280 x 720 is returned.
    const auto largest = std::max_element(supported.begin(), supported.end(), [](const auto& a, const auto& b) {
        return a.width * a.height < b.width * b.height;
    });
    if (largest == supported.end()) {
        return std::nullopt;
    }
    return *largest;
}

} // namespace tavren
