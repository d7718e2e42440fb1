/*
 * Runs a capture as a paced loop on its own thread, which grabs frames and posts them to the
 * caller's queue; audio chunks and the stop notice are posted there too. start() returns once the
 * thread has its connection and grabber, or rethrows what kept it from getting them. The first
 * error from either source is kept in stopError_, posted to didStop and returned by stop(), which
 * joins the thread.
 */
#include "platform/x11/X11ScreenStream.h"

#include "platform/Logger.h"
#include "platform/SerialQueue.h"
#include "platform/x11/X11FrameGrabber.h"

#include <pthread.h>
#include <time.h>

namespace tavren {

namespace {
constexpr Logger logger("ScreenStream");
} // namespace

X11ScreenStream::X11ScreenStream(ContentFilter filter, ScreenStreamConfiguration configuration,
                                 ScreenStreamOutputs outputs, SerialQueue& queue)
    : filter_(std::move(filter)), configuration_(configuration), outputs_(std::move(outputs)), queue_(queue)
{
}

X11ScreenStream::~X11ScreenStream()
{
    stop();
}

void X11ScreenStream::start()
{
    if (configuration_.frameRate < 1) {
        throw std::invalid_argument("The frame rate must be at least 1");
    }
    std::promise<void> started;
    auto ready = started.get_future();
    stopRequested_ = false;
    // Assigning over a joinable thread terminates the process, so a running stream must be stopped
    // before it is started again.
    grabThread_ = std::thread([this, &started] { grabLoop(started); });
    try {
        ready.get();
        if (configuration_.capturesAudio) {
            audio_.start(
                configuration_.sampleRate, configuration_.channelCount,
                [this](AudioSample chunk) {
                    // The task carries its own copy of the callback and owns the chunk, so it
                    // needs nothing from the stream when the queue gets to it.
                    queue_.post([onAudio = outputs_.onAudio, chunk = std::move(chunk)]() mutable {
                        if (onAudio) {
                            onAudio(std::move(chunk));
                        }
                    });
                },
                [this](std::exception_ptr error) { reportStop(error); });
        }
    } catch (...) {
        stop();
        throw;
    }
}

std::exception_ptr X11ScreenStream::stop()
{
    stopRequested_ = true;
    // The destructor and a failed start() also come here, so there may be no thread to join. A
    // sleeping thread is not woken: at 1 frame per second the join can take about a second.
    if (grabThread_.joinable()) {
        grabThread_.join();
    }
    audio_.stop();
    std::lock_guard lock(errorMutex_);
    return stopError_;
}

void X11ScreenStream::reportStop(std::exception_ptr error)
{
    {
        std::lock_guard lock(errorMutex_);
        // Only the first error counts, so didStop is posted at most once even if grabbing and
        // audio both fail.
        if (stopError_) {
            return;
        }
        stopError_ = error;
    }
    queue_.post([didStop = outputs_.didStop, error] {
        if (didStop) {
            didStop(error);
        }
    });
}

void X11ScreenStream::grabLoop(std::promise<void>& started)
{
    pthread_setname_np(pthread_self(), "Tavren.Grab");
    std::unique_ptr<XConnection> x;
    std::unique_ptr<X11FrameGrabber> grabber;
    try {
        x = std::make_unique<XConnection>();
        grabber = std::make_unique<X11FrameGrabber>(*x, filter_, configuration_);
    } catch (...) {
        started.set_exception(std::current_exception());
        return;
    }
    started.set_value();

    // In nanoseconds, rounded down: 60 frames per second gives 16,666,666.
    const HostTime interval = 1'000'000'000ull / static_cast<HostTime>(configuration_.frameRate);
    HostTime next = hostTimeNow();
    std::int64_t missed = 0; // frame times that passed while a grab ran late
    while (!stopRequested_) {
        const timespec wake{static_cast<time_t>(next / 1'000'000'000), static_cast<long>(next % 1'000'000'000)};
        // The deadline is absolute, so the time a grab takes does not add to the interval, and a
        // deadline already past returns at once.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        if (stopRequested_) {
            break;
        }
        const HostTime time = hostTimeNow();
        try {
            if (CapturedImageRef image = grabber->grab()) {
                queue_.post([onScreen = outputs_.onScreen, image = std::move(image), time] {
                    onScreen(VideoSample{image, time});
                });
            } else {
                ++skipped_;
            }
        } catch (...) {
            reportStop(std::current_exception());
            break;
        }
        // Keep to the grid; after a stall, continue from now rather than catching up in a burst.
        next += interval;
        const HostTime now = hostTimeNow();
        // At 10 frames per second, with next at 200 ms and now at 550 ms, missed grows by 3 and
        // next becomes 550 ms. A lag of up to one interval leaves next alone, and the following
        // grab starts without sleeping.
        if (next + interval < now) {
            missed += static_cast<std::int64_t>((now - next) / interval);
            next = now;
        }
    }
    if (skipped_ > 0) {
        logger.info("Skipped " + std::to_string(skipped_.load())
                 + " frames while every image was still in use");
    }
    if (missed > 0) {
        logger.info("Missed " + std::to_string(missed) + " frame times while grabs ran late");
    }
    // The grabber was built on the connection, so it is destroyed first.
    grabber.reset();
}

} // namespace tavren
