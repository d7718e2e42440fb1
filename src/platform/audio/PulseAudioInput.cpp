/*
 * Lists the sound server's real inputs and builds recording engines for them. makeEngine() picks a
 * source and hands it, with its connection, to a PulseInputEngine, which keeps the format read at
 * that moment. installTap() comes before start(), which copies the block size into the stream's
 * options. Blocks then pass from the PulseRecordStream to the tap, and the stream's failure
 * callback leads to the change handler.
 */
#include "platform/audio/PulseAudioInput.h"

#include "platform/audio/PulseRecordStream.h"

#include <algorithm>
#include <mutex>

namespace tavren {

namespace {

AudioInputDevice deviceOf(const PulseSourceInfo& source)
{
    return AudioInputDevice{source.name, source.description.empty() ? source.name : source.description};
}

class PulseInputEngine final : public AudioInputEngine {
public:
    PulseInputEngine(std::unique_ptr<PulseConnection> connection, std::optional<PulseSourceInfo> source)
        : connection_(std::move(connection)), source_(std::move(source))
    {
    }

    ~PulseInputEngine() override { stop(); }

    AudioInputFormat inputFormat() const override
    {
        return source_ ? AudioInputFormat{source_->sampleRate, source_->channelCount} : AudioInputFormat{};
    }

    std::string deviceDescription() const override
    {
        return source_ ? source_->description + " (" + source_->name + ")" : std::string("no input");
    }

    void installTap(int framesPerBuffer, Tap tap) override
    {
        framesPerBuffer_ = framesPerBuffer;
        tap_ = std::move(tap);
    }

    void start() override
    {
        // An engine made without an input stops here, before a stream exists; so does a source
        // that reports a rate or channel count of 0.
        if (!source_ || source_->sampleRate <= 0 || source_->channelCount <= 0) {
            throw AudioError("The microphone has no usable input format");
        }
        PulseRecordStream::Options options;
        options.source = source_->name;
        options.sampleRate = source_->sampleRate;
        options.channelCount = source_->channelCount;
        options.framesPerChunk = framesPerBuffer_;
        options.staysOnSource = true;
        options.streamName = "Microphone";
        options.failurePrefix = "The microphone";
        auto stream = std::make_unique<PulseRecordStream>(
            *connection_, options,
            [this](AudioSample block) {
                if (tap_) {
                    tap_(block);
                }
            },
            [this](std::exception_ptr) { notifyChange(); });
        PulseRecordStream* raw = stream.get();
        // The handler holds a bare pointer to the stream, so it must be cleared before the stream
        // is destroyed.
        connection_->setOnDisconnect([raw] { raw->fail("the sound server went away"); });
        stream_ = std::move(stream);
    }

    void stop() override
    {
        if (!stream_) {
            return;
        }
        // Replacing the handler takes the loop's lock, so once this returns the old one is not
        // running and cannot reach the stream destroyed next.
        connection_->setOnDisconnect({});
        stream_.reset();
    }

    bool isRunning() const override { return stream_ && stream_->isRunning(); }

    void setConfigurationChangeHandler(std::function<void()> handler) override
    {
        std::lock_guard lock(handlerMutex_);
        onChange_ = std::move(handler);
    }

private:
    void notifyChange()
    {
        // The copy is made under the mutex but called outside it, so a handler may call
        // setConfigurationChangeHandler() without deadlocking.
        std::function<void()> handler;
        {
            std::lock_guard lock(handlerMutex_);
            handler = onChange_;
        }
        if (handler) {
            handler();
        }
    }

    std::unique_ptr<PulseConnection> connection_;
    std::optional<PulseSourceInfo> source_;
    int framesPerBuffer_ = 0;
    Tap tap_;
    std::unique_ptr<PulseRecordStream> stream_;
    std::mutex handlerMutex_;
    std::function<void()> onChange_;
};

} // namespace

std::vector<AudioInputDevice> PulseAudioInput::devices()
{
    PulseConnection connection("Tavren.AudioList");
    std::vector<AudioInputDevice> result;
    for (const PulseSourceInfo& source : connection.sources()) {
        if (!source.isMonitor) {
            result.push_back(deviceOf(source));
        }
    }
    return result;
}

std::unique_ptr<AudioInputEngine> PulseAudioInput::makeEngine(const std::optional<std::string>& uniqueID)
{
    auto connection = std::make_unique<PulseConnection>("Tavren.Microphone");
    std::optional<PulseSourceInfo> source;
    // A requested id is matched strictly: an unknown name or a monitor gives nullptr, not another
    // device.
    if (uniqueID) {
        source = connection->source(*uniqueID);
        if (!source || source->isMonitor) {
            return nullptr;
        }
    } else {
        if (const auto name = connection->defaultSourceName()) {
            source = connection->source(*name);
        }
        // If the default is "out.monitor" and the server lists "out.monitor" and then "mic", the
        // engine gets "mic". With no real input the source stays empty and the engine is still
        // returned; its start() then throws.
        if (!source || source->isMonitor) {
            const std::vector<PulseSourceInfo> all = connection->sources();
            const auto input = std::find_if(all.begin(), all.end(), [](const auto& s) { return !s.isMonitor; });
            source = input == all.end() ? std::nullopt : std::optional<PulseSourceInfo>(*input);
        }
    }
    return std::make_unique<PulseInputEngine>(std::move(connection), std::move(source));
}

} // namespace tavren
