#pragma once
// Cameras on V4L2: every /dev/video* node that captures video in MJPEG or YUYV. A
// device's id is its /dev/v4l/by-id link where one exists (stable across reboots and
// ports), else its node path. A camera on a USB bus is external; one on the platform bus
// is built in. Ids of test cameras (TestPatternCamera.h) open a test pattern instead.

#include "platform/camera/CameraDevice.h"

namespace tavren {

class LinuxCameraBackend final : public CameraBackend {
public:
    std::vector<CameraDevice> devices() override;
    std::optional<CameraDevice> device(const std::string& uniqueID) override;
    std::optional<CameraDevice> defaultDevice() override;
    std::vector<CameraFrameSize> supportedSizes(const CameraDevice& device) override;
    std::unique_ptr<CameraStream> openStream(const CameraDevice& device, CameraFrameSize size,
                                             CameraStreamOutputs outputs, SerialQueue& queue) override;
};

} // namespace tavren
