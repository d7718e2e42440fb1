#pragma once
// One running capture: a grab thread with its own X connection that takes a frame every
// 1/frameRate s (stamped on the host clock just before the grab) and queues it on the
// sample queue without waiting, plus the system-audio monitor when asked for. A frame is
// skipped only when every pooled image is still held downstream.

#include "platform/audio/PulseMonitorCapture.h"
#include "platform/screen/ScreenStream.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace tavren {

class X11ScreenStream final : public ScreenStream {
public:
    X11ScreenStream(ContentFilter filter, ScreenStreamConfiguration configuration, ScreenStreamOutputs outputs,
                    SerialQueue& queue);
    ~X11ScreenStream() override;

    void start() override;
    std::exception_ptr stop() override;

private:
    void grabLoop(std::promise<void>& started);
    void reportStop(std::exception_ptr error);

    ContentFilter filter_;
    ScreenStreamConfiguration configuration_;
    ScreenStreamOutputs outputs_;
    SerialQueue& queue_;
    std::thread grabThread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<std::int64_t> skipped_{0}; // frames not taken for want of a free pooled image
    PulseMonitorCapture audio_;
    std::mutex errorMutex_;
    std::exception_ptr stopError_;
};

} // namespace tavren
