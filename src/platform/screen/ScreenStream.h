#pragma once
// The screen-capture service's view of the platform: list what can be recorded and run a
// stream that delivers screen images and system audio, stamped on the host clock, to a
// serial queue. The X11 and PulseAudio implementation lives in platform/x11; tests use
// fakes.

#include "platform/HostClock.h"
#include "platform/screen/CapturedImage.h"
#include "platform/screen/ShareableContent.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

class SerialQueue;

// A rectangle in display points relative to the display's top-left corner.
struct SourceRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const SourceRect&) const = default;
};

// Which content a stream records: one window, or one display without the windows of the
// excluded applications (matched against ShareableWindow::application, also for windows
// that appear while the stream runs).
struct ContentFilter {
    std::optional<std::uint32_t> windowID{};
    std::optional<std::uint32_t> displayID{};
    std::vector<std::string> excludedApplications{};

    bool operator==(const ContentFilter&) const = default;
};

struct ScreenStreamConfiguration {
    std::int32_t width = 0;             // output pixels
    std::int32_t height = 0;
    std::int32_t frameRate = 60;        // at most this many images per second
    bool showsCursor = false;
    bool scalesToFit = false;           // keep the source's aspect inside width x height
    int queueDepth = 5;                 // images in flight before the stream skips one
    std::optional<SourceRect> sourceRect{};
    bool capturesAudio = false;
    int sampleRate = 48000;
    int channelCount = 2;

    bool operator==(const ScreenStreamConfiguration&) const = default;
};

struct VideoSample {
    CapturedImageRef image{};             // may be empty for a sample without an image
    HostTime presentationTime = 0;
};

struct AudioSample {
    std::vector<float> samples{};         // interleaved
    int channelCount = 2;
    int sampleRate = 48000;
    HostTime presentationTime = 0;

    std::int64_t frameCount() const { return channelCount > 0 ? static_cast<std::int64_t>(samples.size()) / channelCount : 0; }
    HostTime duration() const { return sampleRate > 0 ? static_cast<HostTime>(frameCount() * 1'000'000'000 / sampleRate) : 0; }
};

// The stream's deliveries. Samples arrive on the queue given to the stream, in order;
// didStop runs there too when the stream ends by itself.
struct ScreenStreamOutputs {
    std::function<void(VideoSample)> onScreen;
    std::function<void(AudioSample)> onAudio;          // only registered when audio is captured
    std::function<void(std::exception_ptr)> didStop;
};

class ScreenStream {
public:
    virtual ~ScreenStream() = default;
    // Begins delivering. Throws when the stream cannot start.
    virtual void start() = 0;
    // Ends delivery: no sample is queued after it returns. Gives the error of a stream that
    // had already stopped, if any.
    virtual std::exception_ptr stop() = 0;
};

class ScreenCaptureBackend {
public:
    virtual ~ScreenCaptureBackend() = default;
    // On-screen windows only, desktop windows included. Throws when the screen cannot be read.
    virtual ShareableContent shareableContent() = 0;
    virtual std::unique_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                                     const ScreenStreamConfiguration& configuration,
                                                     ScreenStreamOutputs outputs, SerialQueue& queue) = 0;
};

} // namespace tavren
