#pragma once
// The camera sizes a user can choose, stored as text under the camera resolution setting.

#include "platform/EnumText.h"
#include "platform/camera/CameraDevice.h"

namespace tavren {

enum class CameraResolution { hd720p, hd1080p, uhd4k };

template <>
struct EnumCases<CameraResolution> {
    static constexpr std::array cases{EnumCase{CameraResolution::hd720p, "720p"},
                                      EnumCase{CameraResolution::hd1080p, "1080p"},
                                      EnumCase{CameraResolution::uhd4k, "4K"}};
};

CameraFrameSize frameSizeOf(CameraResolution resolution);

// The size a camera offering `supported` is opened at for `requested`: that preset's size
// when offered (and `current` becomes it), else 1920 x 1080 (`current` becomes hd1080p),
// else the largest size offered (`current` unchanged); none when nothing is offered.
std::optional<CameraFrameSize> negotiateFrameSize(const std::vector<CameraFrameSize>& supported,
                                                  CameraResolution requested, CameraResolution& current);

} // namespace tavren
