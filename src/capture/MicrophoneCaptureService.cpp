/*
 * Records one microphone to a mono AAC file and, when not recording, can run the input just to
 * show its level. A capture opens the writer, installs the tap, starts the engine and reports
 * readiness at the first block; audio is written only after beginSynchronizedRecording supplies
 * the time that becomes zero in the file. Blocks are handled on the capture queue, which also runs
 * the finish, while signals and callbacks are posted to the main thread. Posted work carries a
 * weak token to detect a destroyed service, and level updates carry a generation number so that
 * late ones are discarded.
 */
#include "capture/MicrophoneCaptureService.h"

#include "capture/AudioLevel.h"
#include "capture/CaptureError.h"
#include "capture/CaptureTeardown.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"
#include "platform/MainThread.h"

#include <algorithm>

namespace tavren {

namespace {

constexpr Logger logger("MicrophoneCaptureService");

// The block's first channel: the file is mono and other channels are not mixed in.
AudioSample firstChannel(const AudioSample& block)
{
    AudioSample mono{{}, 1, block.sampleRate, block.presentationTime};
    const std::int64_t frames = block.frameCount();
    mono.samples.resize(static_cast<std::size_t>(frames));
    for (std::int64_t i = 0; i < frames; ++i) {
        // Samples are interleaved, so the first channel of frame i lies at i times the channel
        // count: in stereo, frame 3 is read from index 6.
        mono.samples[static_cast<std::size_t>(i)] = block.samples[static_cast<std::size_t>(i * block.channelCount)];
    }
    return mono;
}

} // namespace

MicrophoneCaptureService::MicrophoneCaptureService(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
}

MicrophoneCaptureService::~MicrophoneCaptureService()
{
    tearDownCapture(
        [this] {
            if (monitoringEngine_) {
                monitoringEngine_->stop();
            }
            if (audioEngine_) {
                // The handler is removed before the stop, so that stopping the engine is not taken
                // for a device failure.
                audioEngine_->setConfigurationChangeHandler({});
                audioEngine_->stop();
            }
        },
        captureQueue_, writer_.get());
}

std::vector<AudioInputDevice> MicrophoneCaptureService::availableMicrophones()
{
    return dependencies_.backend->devices();
}

// Returns a usable engine or throws deviceNotFound; callers need no null check.
std::unique_ptr<AudioInputEngine> MicrophoneCaptureService::makeEngine(const std::optional<std::string>& uniqueID)
{
    std::unique_ptr<AudioInputEngine> engine = dependencies_.backend->makeEngine(uniqueID);
    if (!engine) {
        logger.info("Device not found with ID: " + uniqueID.value_or(""));
        logger.info("Available devices:");
        for (const AudioInputDevice& device : dependencies_.backend->devices()) {
            logger.info("  - Device: " + device.localizedName + " (UID: " + device.uniqueID
                     + ")");
        }
        throw MicrophoneError(MicrophoneError::Case::deviceNotFound);
    }
    // An input without channels or a sample rate counts as not found, since the writer's settings
    // are derived from this rate.
    const AudioInputFormat format = engine->inputFormat();
    if (format.channelCount <= 0 || format.sampleRate <= 0) {
        throw MicrophoneError(MicrophoneError::Case::deviceNotFound);
    }
    return engine;
}

void MicrophoneCaptureService::startMonitoring(const std::optional<std::string>& uniqueID)
{
    // A running capture reports levels itself, so monitoring does not start beside it.
    if (isMonitoring_ || isCapturing_) {
        return;
    }
    logger.info("startMonitoring called");
    std::shared_ptr<AudioInputEngine> engine = makeEngine(uniqueID);
    // Each monitoring run gets its own number, which its tap passes along with every level.
    const std::uint64_t generation = ++levelGeneration_;
    engine->installTap(monitoringBufferFrames, [this, alive = std::weak_ptr<int>(alive_), generation](const AudioSample& block) {
        const float level = tavren::audioLevel(block);
        // The tap only computes the level; the comparison and the signal belong on the main
        // thread. The token is tested there, when the closure runs, because the service may be
        // destroyed while it waits.
        postToMain([this, alive, level, generation] {
            if (!alive.expired()) {
                setAudioLevel(level, generation);
            }
        });
    });
    engine->start();
    // The members change only after the start succeeded; if it throws, the service still counts as
    // not monitoring and the local engine is released.
    monitoringEngine_ = std::move(engine);
    isMonitoring_ = true;
    emit isMonitoringChanged(true);
    logger.info("Audio monitoring started");
}

void MicrophoneCaptureService::stopMonitoring()
{
    if (!isMonitoring_) {
        return;
    }
    logger.info("stopMonitoring called");
    monitoringEngine_->stop();
    monitoringEngine_.reset();
    isMonitoring_ = false;
    emit isMonitoringChanged(false);
    // Raising the number makes levels still waiting from the old tap stale, so none of them can
    // overwrite this zero.
    setAudioLevel(0, ++levelGeneration_);
    logger.info("Audio monitoring stopped");
}

void MicrophoneCaptureService::setAudioLevel(float level, std::uint64_t generation)
{
    // A level from an earlier run is dropped, and an unchanged one emits no signal.
    if (generation != levelGeneration_ || level == audioLevel_) {
        return;
    }
    audioLevel_ = level;
    emit audioLevelChanged(level);
}

void MicrophoneCaptureService::postAudioLevel(float level)
{
    // The number is read when the level is posted, not when the closure runs; otherwise an old
    // level would pass as a current one.
    postToMain([this, alive = std::weak_ptr<int>(alive_), level, generation = levelGeneration_.load()] {
        if (!alive.expired()) {
            setAudioLevel(level, generation);
        }
    });
}

void MicrophoneCaptureService::setCapturing(bool capturing)
{
    // The exchange sets the flag and tells the previous value in one step, so only a real change
    // is announced. The flag changes at once, its signal later on the main thread.
    if (isCapturing_.exchange(capturing) == capturing) {
        return;
    }
    postToMain([this, alive = std::weak_ptr<int>(alive_), capturing] {
        if (!alive.expired()) {
            emit isCapturingChanged(capturing);
        }
    });
}

void MicrophoneCaptureService::startCapture(const std::filesystem::path& outputURL,
                                            const std::optional<std::string>& uniqueID,
                                            std::function<void()> readyNotice)
{
    logger.info("startCapture called");
    logger.info("Output URL: " + outputURL.string());
    logger.info("Requested device ID: " + uniqueID.value_or("nil (will use default)"));
    // Checked before anything is reset, so a refused second start leaves the running capture
    // untouched.
    if (isCapturing_) {
        throw MicrophoneError(MicrophoneError::Case::alreadyCapturing);
    }
    stopMonitoring();

    // No block arrives while no engine runs, so the queue is idle here.
    outputURL_ = outputURL;
    sampleCount_ = 0;
    startTime_.reset();
    referenceHostTime_ = 0;
    isReady_ = false;
    firstBufferHostTime_ = 0;
    isRecordingStarted_ = false;
    onReadyCallback_ = std::move(readyNotice);

    if (!uniqueID) {
        logger.info("Using system default input device");
    }
    std::shared_ptr<AudioInputEngine> engine = makeEngine(uniqueID);
    const AudioInputFormat format = engine->inputFormat();
    deviceDescription_ = engine->deviceDescription();
    logger.info("Input device: " + deviceDescription_);
    logger.info("Input format: " + std::to_string(format.channelCount) + " ch, "
             + std::to_string(format.sampleRate) + " Hz, float");

    // The writer is ready before the engine starts, so a block never meets a capture without one.
    // If the setup throws, no tap has been installed yet.
    setUpWriter(outputURL, format.sampleRate);

    engine->installTap(captureBufferFrames, [this, alive = std::weak_ptr<int>(alive_)](const AudioSample& block) {
        if (!alive.expired()) {
            // Waiting keeps the block, which is captured by reference, alive until it has been
            // handled. It also keeps the blocks in order.
            captureQueue_.postAndWait([this, &block] { handleAudioBuffer(block); });
        }
    });
    try {
        engine->start();
    } catch (...) {
        // The writer is already writing at this point, so a failed engine start must cancel it
        // before the error goes on to the caller.
        writer_->cancelWriting();
        writer_.reset();
        throw;
    }
    audioEngine_ = engine;
    // Blocks that arrive between the engine's start and this line are ignored by
    // handleAudioBuffer.
    setCapturing(true);
    ++levelGeneration_;
    // The handler holds the engine weakly: a strong reference stored in the engine itself would
    // keep it alive forever.
    engine->setConfigurationChangeHandler([this, alive = std::weak_ptr<int>(alive_),
                                           weakEngine = std::weak_ptr<AudioInputEngine>(engine)] {
        postToMain([this, alive, weakEngine] {
            if (!alive.expired()) {
                handleConfigurationChange(weakEngine);
            }
        });
    });
    logger.info("Microphone capture started, waiting for first buffer...");
}

// Tries a bit rate in proportion to the sample rate, then leaves it to the encoder. Gives the
// accepted settings, or none if both attempts are refused.
std::optional<CaptureAudioSettings> MicrophoneCaptureService::addAacInput(CaptureWriter& writer, double inputRate)
{
    const double rate = std::min(inputRate, static_cast<double>(maximumSampleRate));
    // 128 kbit/s at 48000 Hz, scaled down with the rate: an uncapped 44100 Hz gives 117600 and
    // 16000 Hz gives 42666, the fraction cut off.
    const auto bitRate = static_cast<int>(rate * 128000.0 / 48000.0);
    CaptureAudioSettings settings{static_cast<int>(rate), 1, bitRate};
    if (writer.addAudioInput(settings)) {
        return settings;
    }
    // Zero leaves the bit rate to the encoder; rate and channel count stay the same.
    settings.bitRate = 0;
    if (writer.addAudioInput(settings)) {
        return settings;
    }
    return std::nullopt;
}

void MicrophoneCaptureService::setUpWriter(const std::filesystem::path& url, double inputRate)
{
    std::unique_ptr<CaptureWriter> writer = makeRecordingWriter(dependencies_.makeWriter, url);
    // A writer that cannot start leaves nothing at the path for the project to trip over.
    const auto refuse = [&] {
        // This always throws, so the code after a call to it is not reached. The removal's error
        // is ignored to let the setup error be the one reported.
        writer->cancelWriting();
        std::error_code ignored;
        std::filesystem::remove(url, ignored);
        throw MicrophoneError(MicrophoneError::Case::assetWriterSetupFailed);
    };
    if (!addAacInput(*writer, inputRate)) {
        logger.info("No AAC settings accepted at " + formatNumber(inputRate) + " Hz");
        refuse();
    }
    if (!writer->startWriting()) {
        logger.info("Failed to start writing: " + describeError(writer->error()));
        refuse();
    }
    // The member is replaced only once writing has begun; until then a failure concerns the local
    // writer alone.
    writer_ = std::move(writer);
    logger.info("AssetWriter started");
}

// Runs on the capture queue, one block at a time, so the fields used for writing need no lock
// among blocks.
void MicrophoneCaptureService::handleAudioBuffer(const AudioSample& block)
{
    // The flag turns away blocks around start and stop, and the status check stops appending once
    // writing has failed.
    if (!isCapturing_ || !writer_ || writer_->status() != WriterStatus::writing || block.frameCount() <= 0) {
        return;
    }
    postAudioLevel(tavren::audioLevel(block));
    // The first usable block proves that the device delivers, so readiness is reported once per
    // capture, before any recording is requested.
    if (!isReady_) {
        isReady_ = true;
        firstBufferHostTime_ = block.presentationTime;
        logger.info("First buffer received - device is READY");
        logger.info("First buffer hostTime: " + std::to_string(block.presentationTime));
        postToMain([this, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired() && onReadyCallback_) {
                onReadyCallback_();
            }
        });
    }
    // Until the reference is known, blocks serve only the level and the readiness notice.
    if (!isRecordingStarted_) {
        return;
    }
    if (!startTime_) {
        startTime_ = block.presentationTime;
        // The session opens at zero, not at this block's time, so a late first block keeps its
        // distance from the reference. It opens even if this block is dropped below.
        writer_->startSession(OutputTime(0));
        logger.info("========== TIMING DEBUG ==========");
        logger.info("Synchronized reference time: " + std::to_string(referenceHostTime_));
        logger.info("Reference time (seconds): "
                 + formatNumber(hostTimeToSeconds(referenceHostTime_)));
        logger.info("First recorded buffer time: "
                 + formatNumber(hostTimeToSeconds(block.presentationTime)));
        logger.info("Offset from reference: "
                 + formatNumber((static_cast<double>(block.presentationTime) - static_cast<double>(referenceHostTime_))
                                / 1e9)
                 + " seconds");
        logger.info("Session started at source time: 0 (synchronized)");
        logger.info("===================================");
    }
    // A block that begins before the reference is dropped whole.
    if (block.presentationTime < referenceHostTime_) {
        return;
    }
    // Never negative after the check above. With a reference of 5000000000 ns, a block at
    // 5020000000 ns lands at 20 ms in the file.
    const OutputTime time(static_cast<std::int64_t>(block.presentationTime - referenceHostTime_));
    // A writer that is not ready costs this block; the queue does not wait for it. Later blocks
    // keep their own times, so the loss does not shift them.
    if (writer_->isAudioReadyForMoreMediaData() && writer_->appendAudio(firstChannel(block), time)) {
        // Counts appended blocks, not single samples; finishWriting needs to know only whether
        // there was at least one.
        ++sampleCount_;
    }
}

void MicrophoneCaptureService::beginSynchronizedRecording(HostTime reference)
{
    logger.info("beginSynchronizedRecording called with reference: "
             + std::to_string(reference));
    // Posted to the queue so that both values change between two blocks: no block sees recording
    // started with the old reference.
    captureQueue_.post([this, reference] {
        referenceHostTime_ = reference;
        isRecordingStarted_ = true;
    });
}

void MicrophoneCaptureService::handleConfigurationChange(const std::weak_ptr<AudioInputEngine>& weakEngine)
{
    const std::shared_ptr<AudioInputEngine> engine = weakEngine.lock();
    // A configuration change that leaves the engine running is no failure, and a notice that
    // arrives after the engine was released or the capture ended is ignored.
    if (!isCapturing_ || !engine || engine->isRunning()) {
        return;
    }
    logger.info("The input stopped: " + deviceDescription_);
    if (onDeviceFailed_) {
        onDeviceFailed_();
    }
}

std::optional<std::filesystem::path> MicrophoneCaptureService::stopCapture()
{
    logger.info("stopCapture called");
    if (!isCapturing_) {
        return std::nullopt;
    }
    std::shared_ptr<AudioInputEngine> engine = std::move(audioEngine_);
    // From here on the stop is intended and must not reach the device failure callback.
    engine->setConfigurationChangeHandler({});
    // Switching off on the queue lets a block in progress finish first; those queued later see the
    // flag and return.
    captureQueue_.postAndWait([this] { setCapturing(false); });
    engine->stop();
    engine.reset();
    logger.info("Total samples captured: " + std::to_string(sampleCount_));
    std::optional<std::filesystem::path> result;
    // Finishing on the same queue keeps it from overlapping with an append.
    captureQueue_.postAndWait([&] { result = finishWriting(); });
    // Raised before the zero is posted, so the zero carries the new number and levels still
    // waiting from the capture are dropped.
    ++levelGeneration_;
    postAudioLevel(0);
    return result;
}

std::optional<std::filesystem::path> MicrophoneCaptureService::finishWriting()
{
    // With no block appended, the shared helper cancels the writer and there is no file to return.
    return finishSingleTrackWriting(writer_.get(), outputURL_, sampleCount_ > 0, &CaptureWriter::markAudioFinished,
                                    "[MicrophoneCaptureService] ");
}

} // namespace tavren
