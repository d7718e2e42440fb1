#pragma once
// A camera without hardware: FFmpeg's moving test pattern (libavfilter's testsrc2) at
// 30 frames per second, stamped on the host clock when each frame is made. Tests select
// it with an id that no real device has:
//
//   "test-camera:640x480"                  an attached camera that offers 640 x 480 only
//   "test-camera-builtin:1280x720,640x480" a built-in camera with two sizes
//
// The sizes after the colon are the ones it offers.

#include "platform/camera/CameraDevice.h"

namespace tavren {

// The test camera an id names, or none when the id is not a test camera's.
std::optional<CameraDevice> testPatternCamera(const std::string& uniqueID);
std::vector<CameraFrameSize> testPatternCameraSizes(const CameraDevice& device);
std::unique_ptr<CameraStream> openTestPatternCamera(CameraFrameSize size, CameraStreamOutputs outputs,
                                                    SerialQueue& queue);

} // namespace tavren
