/*
 * Finds V4L2 cameras and streams from them. Discovery scans /dev/video*, keeps the nodes that
 * capture, stream and offer a convertible format, and names each by its by-id link if it has one;
 * nodeOf turns such an id back into a node. V4L2Stream agrees on a format and maps the driver's
 * buffers when constructed and queues them in start; its thread then polls, dequeues, converts,
 * requeues and posts images to the caller's queue until stop wakes it through an eventfd. Test
 * camera ids are recognised before any node is opened for them.
 */
#include "platform/camera/LinuxCameraBackend.h"

#include "platform/Logger.h"
#include "platform/HostClock.h"
#include "platform/SerialQueue.h"
#include "platform/camera/CameraFrameConverter.h"
#include "platform/camera/TestPatternCamera.h"

#include <linux/videodev2.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace tavren {

namespace {

constexpr Logger logger("Camera");

namespace fs = std::filesystem;

// A request only: the driver may grant another number, and the stream works with what it gets.
constexpr int bufferCount = 4;

// Repeats a call that a signal interrupted, so callers see only other errors. EAGAIN is passed on,
// and run depends on that.
int xioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do {
        result = ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// An open device node, closed when it goes.
class DeviceFile {
public:
    // With O_NONBLOCK, dequeuing from an empty queue returns EAGAIN instead of blocking the
    // capture thread where stop could not wake it. A failed open leaves fd_ negative.
    explicit DeviceFile(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~DeviceFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct NodeInfo {
    std::string node;        // /dev/videoN
    std::string card;
    std::string busInfo;
};

std::optional<NodeInfo> captureNode(const std::string& node)
{
    DeviceFile file(node);
    v4l2_capability capability{};
    if (file.fd() < 0 || xioctl(file.fd(), VIDIOC_QUERYCAP, &capability) < 0) {
        return std::nullopt;
    }
    // `capabilities` covers the whole physical device, `device_caps` just this node. A webcam can
    // have a capture node and a metadata node, and only the second field tells them apart.
    const std::uint32_t caps =
        capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        return std::nullopt;
    }
    return NodeInfo{node, reinterpret_cast<const char*>(capability.card),
                    reinterpret_cast<const char*>(capability.bus_info)};
}

// /dev/videoN -> its /dev/v4l/by-id link.
std::map<std::string, std::string> stableLinks()
{
    std::map<std::string, std::string> links;
    std::error_code error;
    // Without this directory the loop has nothing to visit and the map stays empty; devices then
    // uses the node paths as ids.
    for (const auto& entry : fs::directory_iterator("/dev/v4l/by-id", error)) {
        const fs::path target = fs::canonical(entry.path(), error);
        if (!error) {
            // If two links lead to the same node, emplace keeps the one seen first.
            links.emplace(target.string(), entry.path().string());
        }
    }
    return links;
}

std::string nodeOf(const std::string& uniqueID)
{
    // The link is resolved at each use, so the id still finds a camera that has come back under
    // another node number. An id that does not resolve is returned unchanged, and opening it then
    // reports the error.
    std::error_code error;
    const fs::path target = fs::canonical(uniqueID, error);
    return error ? uniqueID : target.string();
}

CameraDeviceType typeOfBus(const std::string& busInfo)
{
    return busInfo.starts_with("platform:") ? CameraDeviceType::builtInWideAngle : CameraDeviceType::external;
}

std::optional<CameraPixelFormat> pixelFormatOf(std::uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return CameraPixelFormat::mjpeg;
    case V4L2_PIX_FMT_YUYV:
        return CameraPixelFormat::yuyv;
    default:
        return std::nullopt;
    }
}

// Sizes of one pixel format; stepwise ranges offer the usual camera sizes inside them.
std::vector<CameraFrameSize> sizesOf(int fd, std::uint32_t fourcc)
{
    static constexpr CameraFrameSize usual[] = {{3840, 2160}, {1920, 1080}, {1280, 720}, {640, 480}};
    std::vector<CameraFrameSize> sizes;
    // Enumeration runs until the driver rejects the index, which marks the end of the list.
    v4l2_frmsizeenum size{};
    size.pixel_format = fourcc;
    for (size.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)});
            continue;
        }
        const auto& range = size.stepwise;
        for (const CameraFrameSize& candidate : usual) {
            const auto w = static_cast<std::uint32_t>(candidate.width);
            const auto h = static_cast<std::uint32_t>(candidate.height);
            // A size must lie in the range and on its step grid, counted from the minimum. With a
            // minimum height of 120 and a step of 16, 1080 fits (960 / 16 = 60) but 720 does not
            // (600 leaves 8). The max keeps a reported step of 0 from dividing by zero.
            if (w >= range.min_width && w <= range.max_width && h >= range.min_height && h <= range.max_height
                && (w - range.min_width) % std::max(range.step_width, 1u) == 0
                && (h - range.min_height) % std::max(range.step_height, 1u) == 0) {
                sizes.push_back(candidate);
            }
        }
        // A stepwise or continuous range is described by a single entry, so there is nothing more
        // to enumerate.
        break;
    }
    return sizes;
}

// Pixel formats we convert, MJPEG first (it reaches full frame rates at large sizes),
// with the sizes of each.
std::vector<std::pair<std::uint32_t, std::vector<CameraFrameSize>>> formatsOf(int fd)
{
    // On a negative descriptor the first ioctl fails and the list comes back empty, which is why
    // callers can pass the result of a failed open.
    std::vector<std::pair<std::uint32_t, std::vector<CameraFrameSize>>> formats;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        if (pixelFormatOf(description.pixelformat)) {
            formats.emplace_back(description.pixelformat, sizesOf(fd, description.pixelformat));
        }
    }
    // The order matters beyond display: V4L2Stream takes the first format that has the wanted
    // size. The stable sort keeps the driver's order within each group.
    std::stable_sort(formats.begin(), formats.end(), [](const auto& a, const auto& b) {
        return pixelFormatOf(a.first) == CameraPixelFormat::mjpeg && pixelFormatOf(b.first) != CameraPixelFormat::mjpeg;
    });
    return formats;
}

HostTime frameTime(const v4l2_buffer& buffer)
{
    // Monotonic stamps are on the host clock already; others are replaced by arrival time.
    if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC) {
        // Seconds and microseconds become nanoseconds: 12 s and 345678 µs give 12345678000.
        return static_cast<HostTime>(buffer.timestamp.tv_sec) * 1'000'000'000
               + static_cast<HostTime>(buffer.timestamp.tv_usec) * 1000;
    }
    return hostTimeNow();
}

class V4L2Stream final : public CameraStream {
public:
    // The order of the steps is fixed: the format has to be set before buffers are requested,
    // because their size depends on it and drivers refuse a change once buffers exist.
    V4L2Stream(const std::string& node, CameraFrameSize size, CameraStreamOutputs outputs, SerialQueue& queue)
        : file_(node), outputs_(std::move(outputs)), queue_(queue)
    {
        if (file_.fd() < 0) {
            throw CameraDeviceError("The camera could not be opened: " + std::string(std::strerror(errno)));
        }
        std::optional<std::uint32_t> fourcc;
        for (const auto& [format, sizes] : formatsOf(file_.fd())) {
            if (std::find(sizes.begin(), sizes.end(), size) != sizes.end()) {
                fourcc = format;
                break;
            }
        }
        if (!fourcc) {
            throw CameraDeviceError("The camera does not offer this frame size");
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<std::uint32_t>(size.width);
        format.fmt.pix.height = static_cast<std::uint32_t>(size.height);
        format.fmt.pix.pixelformat = *fourcc;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        // The driver may also substitute another pixel format. That is accepted as long as it can
        // be converted, so the converter is built from the returned format, not the requested one.
        if (xioctl(file_.fd(), VIDIOC_S_FMT, &format) < 0 || !pixelFormatOf(format.fmt.pix.pixelformat)) {
            throw CameraDeviceError("The camera refused its own format");
        }
        // The driver may adjust the size: what it says it delivers is what we size by.
        size_ = {static_cast<int>(format.fmt.pix.width), static_cast<int>(format.fmt.pix.height)};
        converter_ = std::make_unique<CameraFrameConverter>(*pixelFormatOf(format.fmt.pix.pixelformat), size_);
        v4l2_requestbuffers request{};
        request.count = bufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // At least two buffers are needed, so that the driver can fill one while run converts
        // another.
        if (xioctl(file_.fd(), VIDIOC_REQBUFS, &request) < 0 || request.count < 2) {
            throw CameraDeviceError("The camera has no capture buffers");
        }
        for (std::uint32_t i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (xioctl(file_.fd(), VIDIOC_QUERYBUF, &buffer) < 0) {
                throw CameraDeviceError("The camera's buffers cannot be mapped");
            }
            // The offset is not a position in a file but the driver's token for this buffer, valid
            // only as passed back to mmap.
            void* memory = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, file_.fd(),
                                buffer.m.offset);
            if (memory == MAP_FAILED) {
                throw CameraDeviceError("The camera's buffers cannot be mapped");
            }
            // Pushed in index order, so a position in mappings_ equals the V4L2 buffer index that
            // run gets back.
            mappings_.push_back({memory, buffer.length});
        }
    }

    ~V4L2Stream() override
    {
        // The thread reads the mappings and polls wake_, so it has to be joined before either is
        // released. The device itself closes last, with file_.
        stop();
        for (const auto& [memory, length] : mappings_) {
            munmap(memory, length);
        }
        if (wake_ >= 0) {
            ::close(wake_);
        }
    }

    CameraFrameSize frameSize() const override { return size_; }

    void start() override
    {
        // Queuing hands the buffers to the driver; without any, it would have nowhere to put the
        // first frames.
        for (std::uint32_t i = 0; i < mappings_.size(); ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (xioctl(file_.fd(), VIDIOC_QBUF, &buffer) < 0) {
                throw CameraDeviceError("The camera could not be started: " + std::string(std::strerror(errno)));
            }
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0 || xioctl(file_.fd(), VIDIOC_STREAMON, &type) < 0) {
            throw CameraDeviceError("The camera could not be started: " + std::string(std::strerror(errno)));
        }
        // Started last, once wake_ exists and the device is streaming. If a step above throws,
        // there is no thread and stop does nothing.
        thread_ = std::thread([this] { run(); });
    }

    void stop() override
    {
        // Covers a stream that never started and a second call, such as the destructor's after an
        // explicit stop.
        if (!thread_.joinable()) {
            return;
        }
        // Any nonzero count makes wake_ readable and ends the poll. A frame in progress is still
        // converted and posted before the join returns; deliveries already posted are not
        // withdrawn.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Besides ending capture, this takes every buffer back out of the driver's queues.
        xioctl(file_.fd(), VIDIOC_STREAMOFF, &type);
    }

private:
    void fail(const std::string& message)
    {
        // The handler is copied into the task, which may run after the stream is gone. Each caller
        // in run returns straight afterwards, so a run reports at most one failure.
        queue_.post([didFail = outputs_.didFail, message] {
            if (didFail) {
                didFail(std::make_exception_ptr(CameraDeviceError(message)));
            }
        });
    }

    void run()
    {
        for (;;) {
            pollfd fds[2] = {{file_.fd(), POLLIN, 0}, {wake_, POLLIN, 0}};
            // No timeout: the thread sleeps until a frame, a device error or stop.
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("The camera could not be read: " + std::string(std::strerror(errno)));
                return;
            }
            // Checked before the camera, so a stop that coincides with a device error ends
            // quietly, without didFail.
            if (fds[1].revents) {
                return;
            }
            if (fds[0].revents & (POLLERR | POLLHUP)) {
                fail("The camera was disconnected");
                return;
            }
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (xioctl(file_.fd(), VIDIOC_DQBUF, &buffer) < 0) {
                // Poll can wake without a filled buffer being ready; waiting again is enough.
                if (errno == EAGAIN) {
                    continue;
                }
                fail("The camera stopped: " + std::string(std::strerror(errno)));
                return;
            }
            // Read before the conversion, so that a stamp falling back to arrival time does not
            // include the time spent converting.
            const HostTime time = frameTime(buffer);
            std::shared_ptr<BgraImage> image;
            // A buffer flagged as damaged is not converted, but it still goes back to the driver
            // below.
            if (buffer.index < mappings_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
                // The driver's byte count is capped at the mapped length, so the converter never
                // reads past the mapping.
                const std::size_t used = std::min<std::size_t>(buffer.bytesused, mappings_[buffer.index].second);
                image = converter_->convert(static_cast<const std::uint8_t*>(mappings_[buffer.index].first), used);
            }
            // Only after convert, which has written the pixels to an image of its own: from here
            // on the driver may overwrite the buffer. Skipping this for bad frames would use up
            // the buffers one by one until capture stalled.
            if (xioctl(file_.fd(), VIDIOC_QBUF, &buffer) < 0) {
                fail("The camera stopped: " + std::string(std::strerror(errno)));
                return;
            }
            // A frame that could not be converted is left out and the stream goes on. The task
            // owns copies of the handler and the sample and needs nothing from the stream; onFrame
            // must be set, as it is called unchecked.
            if (image) {
                queue_.post([onFrame = outputs_.onFrame, sample = VideoSample{std::move(image), time}] { onFrame(sample); });
            }
        }
    }

    DeviceFile file_;
    CameraStreamOutputs outputs_;
    SerialQueue& queue_;
    CameraFrameSize size_;
    std::unique_ptr<CameraFrameConverter> converter_;
    // Address and length of each mapped buffer, both needed again for munmap.
    std::vector<std::pair<void*, std::size_t>> mappings_;
    int wake_ = -1;
    std::thread thread_;
};

} // namespace

std::vector<CameraDevice> LinuxCameraBackend::devices()
{
    std::vector<std::string> nodes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev", error)) {
        if (entry.path().filename().string().starts_with("video")) {
            nodes.push_back(entry.path().string());
        }
    }
    // Shorter names first puts video2 before video10, which plain string order would reverse.
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    const auto links = stableLinks();
    std::vector<CameraDevice> result;
    for (const std::string& node : nodes) {
        const std::optional<NodeInfo> info = captureNode(node);
        if (!info) {
            continue;
        }
        // Opened anew, since captureNode closes its own descriptor on return.
        DeviceFile file(node);
        if (formatsOf(file.fd()).empty()) {
            continue; // metadata nodes and formats we cannot convert
        }
        const auto link = links.find(node);
        // The node path is the weaker id: its number depends on the order in which devices were
        // detected.
        result.push_back(CameraDevice{link != links.end() ? link->second : node, info->card, typeOfBus(info->busInfo)});
    }
    return result;
}

std::optional<CameraDevice> LinuxCameraBackend::device(const std::string& uniqueID)
{
    if (auto test = testPatternCamera(uniqueID)) {
        return test;
    }
    // Enumerates again on each call, so a camera unplugged since the last listing is not found.
    for (CameraDevice& device : devices()) {
        if (device.uniqueID == uniqueID) {
            return std::move(device);
        }
    }
    return std::nullopt;
}

std::optional<CameraDevice> LinuxCameraBackend::defaultDevice()
{
    const std::vector<CameraDevice> all = devices();
    const auto builtIn = std::find_if(all.begin(), all.end(), [](const CameraDevice& d) {
        return d.deviceType == CameraDeviceType::builtInWideAngle;
    });
    if (builtIn != all.end()) {
        return *builtIn;
    }
    return all.empty() ? std::nullopt : std::optional<CameraDevice>(all.front());
}

std::vector<CameraFrameSize> LinuxCameraBackend::supportedSizes(const CameraDevice& device)
{
    if (testPatternCamera(device.uniqueID)) {
        return testPatternCameraSizes(device);
    }
    DeviceFile file(nodeOf(device.uniqueID));
    std::vector<CameraFrameSize> sizes;
    for (const auto& [format, formatSizes] : formatsOf(file.fd())) {
        for (const CameraFrameSize& size : formatSizes) {
            // A size offered both as MJPEG and as YUYV is listed once.
            if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
                sizes.push_back(size);
            }
        }
    }
    // Ordered by area: 1280x720 (921600 pixels) comes before 640x480 (307200). Sizes of equal area
    // have no fixed order between them.
    std::sort(sizes.begin(), sizes.end(),
              [](const auto& a, const auto& b) { return a.width * a.height > b.width * b.height; });
    return sizes;
}

std::unique_ptr<CameraStream> LinuxCameraBackend::openStream(const CameraDevice& device, CameraFrameSize size,
                                                             CameraStreamOutputs outputs, SerialQueue& queue)
{
    if (testPatternCamera(device.uniqueID)) {
        return openTestPatternCamera(size, std::move(outputs), queue);
    }
    logger.info("Opening " + device.uniqueID + " at " + std::to_string(size.width) + "x"
             + std::to_string(size.height));
    // The device is opened and its buffers mapped here, but frames flow only after start. The
    // stream keeps a reference to `queue`, which must outlive it.
    return std::make_unique<V4L2Stream>(nodeOf(device.uniqueID), size, std::move(outputs), queue);
}

} // namespace tavren
