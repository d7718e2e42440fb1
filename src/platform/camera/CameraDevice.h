#pragma once
// Cameras as the camera recorder sees them: the capture devices with a stable id, the
// frame sizes each can deliver, and a stream of opaque BGRA frames stamped on the host
// clock and delivered to a serial queue. V4L2 stands behind it (LinuxCameraBackend); a
// camera fed by FFmpeg test patterns answers to ids that only tests use.

#include "platform/screen/ScreenStream.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavren {

class SerialQueue;

class CameraDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Built into the machine (a platform camera, facing the user) or attached (USB and others).
enum class CameraDeviceType { builtInWideAngle, external };

struct CameraDevice {
    std::string uniqueID;
    std::string localizedName;
    CameraDeviceType deviceType = CameraDeviceType::external;

    bool operator==(const CameraDevice&) const = default;
};

struct CameraFrameSize {
    int width = 0;
    int height = 0;

    bool operator==(const CameraFrameSize&) const = default;
};

// Deliveries on the queue given to the stream, in order. didFail runs there once when
// the device stops delivering by itself (unplugged, a read error).
struct CameraStreamOutputs {
    std::function<void(VideoSample)> onFrame;
    std::function<void(std::exception_ptr)> didFail;
};

class CameraStream {
public:
    virtual ~CameraStream() = default;
    // The size the device actually delivers.
    virtual CameraFrameSize frameSize() const = 0;
    // Throws CameraDeviceError when the device cannot start.
    virtual void start() = 0;
    // No delivery is queued after it returns.
    virtual void stop() = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // Video capture devices in the system's order.
    virtual std::vector<CameraDevice> devices() = 0;
    // The device with this id (listed or a test camera), if any.
    virtual std::optional<CameraDevice> device(const std::string& uniqueID) = 0;
    // The built-in camera, else the first device.
    virtual std::optional<CameraDevice> defaultDevice() = 0;
    // Every frame size the device can deliver in a format we convert, largest first.
    virtual std::vector<CameraFrameSize> supportedSizes(const CameraDevice& device) = 0;
    // Opens the device at `size` (one of supportedSizes); throws CameraDeviceError.
    virtual std::unique_ptr<CameraStream> openStream(const CameraDevice& device, CameraFrameSize size,
                                                     CameraStreamOutputs outputs, SerialQueue& queue) = 0;
};

// An opaque BGRA image that owns its pixels, laid out with the row alignment and tail room
// that libswscale needs to convert into and out of it (see media/PaddedImage.h).
class BgraImage final : public CapturedImage {
public:
    BgraImage(int width, int height); // throws std::bad_alloc
    int width() const override { return width_; }
    int height() const override { return height_; }
    std::size_t bytesPerRow() const override { return bytesPerRow_; }
    const std::uint8_t* pixels() const override { return pixels_.get(); }
    std::uint8_t* mutablePixels() { return pixels_.get(); }

private:
    struct Free {
        void operator()(std::uint8_t* pixels) const;
    };
    int width_;
    int height_;
    std::size_t bytesPerRow_;
    std::unique_ptr<std::uint8_t, Free> pixels_;
};

} // namespace tavren
