/*
 * Lets a test play the part of the screen and read back what was written. FakeBackend gives the
 * recorder a FakeStream and keeps the output callbacks and the queue it was passed; its delivery
 * methods then run those callbacks on that queue and wait for them. What the recorder passes on to
 * a FakeWriter lands in a WriterRecord, which the test holds too. A stream must have been made
 * before anything is delivered, since the callbacks and the queue are empty until then.
 */
#pragma once
// Fakes of the screen stream, its backend and the movie writer, for the recorder's state
// machine. Every fake records what it was asked under a lock, since the recorder calls
// them from its capture queue.

#include "capture/CaptureWriter.h"
#include "platform/SerialQueue.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavren::test {

// Host times count nanoseconds, so ms(5) is 5,000,000.
inline HostTime ms(std::int64_t milliseconds)
{
    return static_cast<HostTime>(milliseconds) * 1'000'000;
}

// A 2 x 2 picture of zero bytes, 8 bytes to a row and 16 in all. Only the id tells one image from
// another, and it is what the writer stores.
class FakeImage final : public CapturedImage {
public:
    explicit FakeImage(int id) : id_(id) {}
    int id() const { return id_; }
    int width() const override { return 2; }
    int height() const override { return 2; }
    std::size_t bytesPerRow() const override { return 8; }
    const std::uint8_t* pixels() const override { return pixels_; }

private:
    int id_;
    std::uint8_t pixels_[16]{};
};

struct WrittenFrame {
    int imageID;
    OutputTime time;
    bool operator==(const WrittenFrame&) const = default;
};

// What one writer was asked; shared with the test, which can also steer its answers.
struct WriterRecord {
    // Mutable so that the const readers below can lock it. Reading a field directly takes no lock,
    // so that belongs after the recorder's queue has gone quiet, or under this mutex.
    mutable std::mutex mutex;
    std::filesystem::path path;
    std::optional<OutputTime> fragmentInterval;
    std::optional<CaptureVideoSettings> video;
    std::optional<CaptureAudioSettings> audio;
    // The optionals stay empty until the matching call arrives, which tells "never asked" from a
    // time of zero.
    std::optional<OutputTime> sessionStart;
    std::optional<OutputTime> sessionEnd;
    std::vector<WrittenFrame> frames;
    std::vector<OutputTime> audioTimes;
    std::vector<int> audioChannels;
    WriterStatus status = WriterStatus::unknown;
    std::exception_ptr error;
    bool videoFinished = false;
    bool audioFinished = false;

    // Steering.
    bool refuseVideo = false;
    bool refuseAudio = false;
    bool refuseAudioBitRate = false;        // takes audio only at the encoder's own bit rate
    bool refuseStart = false;
    // Set to false to play a busy video input. Audio has no such switch and always reports ready.
    bool videoReady = true;
    bool failAppends = false;               // an append fails the writer
    std::exception_ptr failureError;        // the error it then carries (none: no error)
    bool failFinish = false;

    // Returns a copy made under the lock, so later appends do not change what the caller is
    // comparing.
    std::vector<WrittenFrame> writtenFrames() const
    {
        std::lock_guard lock(mutex);
        return frames;
    }
    WriterStatus currentStatus() const
    {
        std::lock_guard lock(mutex);
        return status;
    }
};

class FakeWriter final : public CaptureWriter {
private:
    // Runs `f` with the record's mutex held and passes on its result. The mutex is not recursive,
    // so `f` must not call another method that locks, such as status().
    template <typename F>
    auto locked(F f) const
    {
        std::lock_guard lock(r_->mutex);
        return f();
    }
    // Call it only inside locked(), as it writes the record without locking. While failAppends is
    // set, every append marks the writer failed and stores nothing.
    bool fail()
    {
        if (!r_->failAppends) {
            return false;
        }
        r_->status = WriterStatus::failed;
        r_->error = r_->failureError;
        return true;
    }

    std::shared_ptr<WriterRecord> r_;

public:
    explicit FakeWriter(std::shared_ptr<WriterRecord> record) : r_(std::move(record)) {}

    void setMovieFragmentInterval(OutputTime interval) override { locked([&] { r_->fragmentInterval = interval; }); }
    bool addVideoInput(const CaptureVideoSettings& settings) override
    {
        // The comma expression stores the settings and yields true; a refusal leaves the earlier
        // settings untouched.
        return locked([&] { return r_->refuseVideo ? false : (r_->video = settings, true); });
    }
    bool addAudioInput(const CaptureAudioSettings& settings) override
    {
        return locked([&] {
            // With refuseAudioBitRate set, a bit rate of 128000 is refused and 0 is accepted, so a
            // caller can succeed by asking again without a rate.
            const bool refused = r_->refuseAudio || (r_->refuseAudioBitRate && settings.bitRate > 0);
            return refused ? false : (r_->audio = settings, true);
        });
    }
    bool startWriting() override
    {
        return locked([&] {
            // A refused start sets the failed status but no error.
            r_->status = r_->refuseStart ? WriterStatus::failed : WriterStatus::writing;
            return !r_->refuseStart;
        });
    }
    void startSession(OutputTime time) override { locked([&] { r_->sessionStart = time; }); }
    void endSession(OutputTime time) override { locked([&] { r_->sessionEnd = time; }); }
    WriterStatus status() const override { return locked([&] { return r_->status; }); }
    std::exception_ptr error() const override { return locked([&] { return r_->error; }); }
    bool isVideoReadyForMoreMediaData() const override { return locked([&] { return r_->videoReady; }); }
    bool isAudioReadyForMoreMediaData() const override { return true; }
    bool appendVideo(const CapturedImageRef& image, OutputTime time) override
    {
        return locked([&] {
            if (fail()) {
                return false;
            }
            // The cast is unchecked: each image appended here must be a FakeImage, as those from
            // FakeBackend::frame are.
            r_->frames.push_back({static_cast<const FakeImage&>(*image).id(), time});
            return true;
        });
    }
    bool appendAudio(const AudioSample& sample, OutputTime time) override
    {
        return locked([&] {
            if (fail()) {
                return false;
            }
            // Both lists grow together, so the same index describes the same sample.
            r_->audioTimes.push_back(time);
            r_->audioChannels.push_back(sample.channelCount);
            return true;
        });
    }
    void markVideoFinished() override { locked([&] { r_->videoFinished = true; }); }
    void markAudioFinished() override { locked([&] { r_->audioFinished = true; }); }
    void finishWriting() override
    {
        // Sets the final status outright, whatever it was before.
        locked([&] { r_->status = r_->failFinish ? WriterStatus::failed : WriterStatus::completed; });
    }
    void cancelWriting() override { locked([&] { r_->status = WriterStatus::cancelled; }); }

};

class FakeStream final : public ScreenStream {
public:
    FakeStream(ScreenStreamOutputs outputs, SerialQueue& queue, std::exception_ptr startError)
        : outputs_(std::move(outputs)), queue_(queue), startError_(std::move(startError))
    {
    }
    void start() override
    {
        if (startError_) {
            std::rethrow_exception(startError_);
        }
    }
    // Unlike start(), which throws, a failure to stop is returned; null means none. Tests set
    // `stopError_` through FakeBackend::stream once the stream exists.
    std::exception_ptr stop() override
    {
        stopped_ = true;
        return stopError_;
    }

    ScreenStreamOutputs outputs_;
    SerialQueue& queue_;
    std::exception_ptr startError_;
    std::exception_ptr stopError_;
    bool stopped_ = false;
};

class FakeBackend final : public ScreenCaptureBackend {
public:
    ShareableContent content;
    std::exception_ptr contentError;
    std::exception_ptr streamStartError;
    std::function<void()> whileListing;       // runs inside the content query

    std::optional<ContentFilter> lastFilter;
    std::optional<ScreenStreamConfiguration> lastConfiguration;
    FakeStream* stream = nullptr;             // the latest stream, owned by the recorder
    // Kept past the stream's life, to deliver late samples.
    std::optional<ScreenStreamOutputs> lastOutputs;
    SerialQueue* queue = nullptr;

    ShareableContent shareableContent() override
    {
        // The hook runs first, so it can still change the content or the error that this same
        // query gives back.
        if (whileListing) {
            whileListing();
        }
        if (contentError) {
            std::rethrow_exception(contentError);
        }
        return content;
    }
    std::unique_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                             const ScreenStreamConfiguration& configuration,
                                             ScreenStreamOutputs outputs, SerialQueue& q) override
    {
        lastFilter = filter;
        lastConfiguration = configuration;
        // Copied before the outputs are moved into the stream below; in the other order the copy
        // would be of a moved-from object.
        lastOutputs = outputs;
        queue = &q;
        auto made = std::make_unique<FakeStream>(std::move(outputs), q, streamStartError);
        stream = made.get();
        return made;
    }

    // Delivers on the capture queue and waits until the recorder handled it.
    void frame(int imageID, HostTime time)
    {
        queue->postAndWait([&] { lastOutputs->onScreen(VideoSample{std::make_shared<FakeImage>(imageID), time}); });
    }
    void audio(HostTime time)
    {
        queue->postAndWait([&] {
            // The audio callback may be absent, and the sample is then dropped. Otherwise it
            // carries 960 stereo frames of silence, 20 ms at 48000 Hz.
            if (lastOutputs->onAudio) {
                lastOutputs->onAudio(AudioSample{std::vector<float>(960 * 2), 2, 48000, time});
            }
        });
    }
    void streamFails(std::exception_ptr error)
    {
        queue->postAndWait([&] { lastOutputs->didStop(error); });
    }
    // An empty block on a serial queue finishes only after everything posted before it.
    void drain() { queue->postAndWait([] {}); }
};

} // namespace tavren::test
