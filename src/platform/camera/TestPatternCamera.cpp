/*
 * Turns a camera id into a device and its sizes, and plays a generated picture as that camera's
 * stream. The id is the whole description: the lookup and the size list both parse its text, so
 * nothing is registered or remembered between calls. An opened stream builds a filter graph in
 * start(), then a thread of its own pulls pictures from it, copies each into a new image and posts
 * it to the caller's queue. Stopping ends that thread before the graph goes.
 */
#include "platform/camera/TestPatternCamera.h"

#include "platform/HostClock.h"
#include "platform/SerialQueue.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace tavren {

namespace {

constexpr const char* externalPrefix = "test-camera:";
constexpr const char* builtInPrefix = "test-camera-builtin:";
constexpr int framesPerSecond = 30;

// Neither prefix begins the other (they differ at the character after "test-camera"), so the order
// of the loop does not matter. An id with neither prefix gives empty text, which parses to no
// sizes and so means "not a test camera".
std::string sizesPart(const std::string& uniqueID)
{
    for (const char* prefix : {externalPrefix, builtInPrefix}) {
        if (uniqueID.starts_with(prefix)) {
            return uniqueID.substr(std::strlen(prefix));
        }
    }
    return {};
}

std::vector<CameraFrameSize> parseSizes(const std::string& text)
{
    std::vector<CameraFrameSize> sizes;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        CameraFrameSize size;
        char separator = 0;
        std::stringstream parts(item);
        // Items that do not parse or fall outside 1 to 8192 are skipped, not reported:
        // "640x480,abc,0x9" leaves just 640 x 480. The upper bound also keeps the products in the
        // sort below within int (8192 x 8192 is 67,108,864).
        if (parts >> size.width >> separator >> size.height && separator == 'x' && size.width > 0
            && size.height > 0 && size.width <= 8192 && size.height <= 8192) {
            sizes.push_back(size);
        }
    }
    // Largest area first, whatever the order in the id: "640x480,1280x720" gives 1280 x 720
    // (921,600 pixels) before 640 x 480 (307,200).
    std::sort(sizes.begin(), sizes.end(),
              [](const auto& a, const auto& b) { return a.width * a.height > b.width * b.height; });
    return sizes;
}

class TestPatternStream final : public CameraStream {
public:
    TestPatternStream(CameraFrameSize size, CameraStreamOutputs outputs, SerialQueue& queue)
        : size_(size), outputs_(std::move(outputs)), queue_(queue)
    {
    }
    ~TestPatternStream() override { stop(); }

    CameraFrameSize frameSize() const override { return size_; }

    void start() override
    {
        buildGraph();
        // Set before the thread exists, because run() leaves its loop as soon as it reads false.
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }

    void stop() override
    {
        // The join has to come before the graph is freed, since run() pulls from a sink the graph
        // owns. It can wait for about one frame interval while the thread sleeps. Without a start,
        // or on a second call, there is nothing to join and freeing a null graph does nothing.
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
        avfilter_graph_free(&graph_);
    }

private:
    void buildGraph()
    {
        graph_ = avfilter_graph_alloc();
        const std::string arguments = "size=" + std::to_string(size_.width) + "x" + std::to_string(size_.height)
                                      + ":rate=" + std::to_string(framesPerSecond);
        AVFilterContext* pattern = nullptr;
        AVFilterContext* format = nullptr;
        // The chain stops at the first step that fails, and freeing the graph then releases the
        // filters made so far. The format filter fixes the output at 4 bytes per pixel, which the
        // row copy in run() relies on.
        const bool built =
            graph_
            && avfilter_graph_create_filter(&pattern, avfilter_get_by_name("testsrc2"), "pattern",
                                            arguments.c_str(), nullptr, graph_) >= 0
            && avfilter_graph_create_filter(&format, avfilter_get_by_name("format"), "format", "pix_fmts=bgra",
                                            nullptr, graph_) >= 0
            && avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "sink", nullptr, nullptr,
                                            graph_) >= 0
            && avfilter_link(pattern, 0, format, 0) == 0 && avfilter_link(format, 0, sink_, 0) == 0
            && avfilter_graph_config(graph_, nullptr) >= 0;
        if (!built) {
            avfilter_graph_free(&graph_);
            throw CameraDeviceError("The test camera could not be started");
        }
    }

    void run()
    {
        AVFrame* frame = av_frame_alloc();
        auto due = std::chrono::steady_clock::now();
        while (running_) {
            if (av_buffersink_get_frame(sink_, frame) < 0) {
                // Captures a copy of the outputs, not the stream, so the task does not depend on
                // the stream still existing when the queue runs it.
                queue_.post([outputs = outputs_] {
                    if (outputs.didFail) {
                        outputs.didFail(std::make_exception_ptr(CameraDeviceError("The test camera stopped")));
                    }
                });
                break;
            }
            auto image = std::make_shared<BgraImage>(size_.width, size_.height);
            // Copied row by row because either side may pad its rows, so the two strides can
            // differ.
            for (int row = 0; row < size_.height; ++row) {
                std::memcpy(image->mutablePixels() + row * image->bytesPerRow(),
                            frame->data[0] + static_cast<std::ptrdiff_t>(row) * frame->linesize[0],
                            static_cast<std::size_t>(size_.width) * 4);
            }
            av_frame_unref(frame);
            const VideoSample sample{std::move(image), hostTimeNow()};
            queue_.post([onFrame = outputs_.onFrame, sample] { onFrame(sample); });
            // Advances from the previous due time, not from now, so the time spent on a frame does
            // not add up to drift. A step is 33,333 microseconds; a late frame finds its due time
            // past and does not sleep.
            due += std::chrono::microseconds(1'000'000 / framesPerSecond);
            std::this_thread::sleep_until(due);
        }
        av_frame_free(&frame);
    }

    CameraFrameSize size_;
    CameraStreamOutputs outputs_;
    // Held by reference, so the queue must outlive the stream.
    SerialQueue& queue_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace

std::optional<CameraDevice> testPatternCamera(const std::string& uniqueID)
{
    if (parseSizes(sizesPart(uniqueID)).empty()) {
        return std::nullopt;
    }
    const bool builtIn = uniqueID.starts_with(builtInPrefix);
    // The id is kept whole, as testPatternCameraSizes() reads the sizes back out of it.
    return CameraDevice{uniqueID, builtIn ? "Test Camera (built-in)" : "Test Camera",
                        builtIn ? CameraDeviceType::builtInWideAngle : CameraDeviceType::external};
}

std::vector<CameraFrameSize> testPatternCameraSizes(const CameraDevice& device)
{
    return parseSizes(sizesPart(device.uniqueID));
}

std::unique_ptr<CameraStream> openTestPatternCamera(CameraFrameSize size, CameraStreamOutputs outputs,
                                                    SerialQueue& queue)
{
    return std::make_unique<TestPatternStream>(size, std::move(outputs), queue);
}

} // namespace tavren
