/*
 * Adapts the media layer's AssetWriter to the CaptureWriter interface, so that recorders keep to
 * their own times, settings and status values. Adding an input stores its handle, which the later
 * readiness, append and finish calls need; without it they return false or do nothing. The free
 * functions at the end choose the container and the devices offered for video encoding. Each
 * writer they make owns its AssetWriter alone.
 */
#include "capture/MovieCaptureWriter.h"

#include "platform/media/AssetWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/RenderDevices.h"

namespace tavren {

namespace {

MediaTime mediaTime(OutputTime time)
{
    // The count is passed on unchanged over a timescale of one billion, so it is read as
    // nanoseconds: 1'500'000'000 means 1.5 s, and nothing is rounded.
    return {time.count(), 1'000'000'000};
}

// Serves movies and audio files alike; which inputs are added decides the tracks, and both are
// optional.
class MovieCaptureWriter final : public CaptureWriter {
public:
    explicit MovieCaptureWriter(std::unique_ptr<AssetWriter> writer,
                                std::vector<std::filesystem::path> hardwareDevices = {})
        : writer_(std::move(writer)), hardwareDevices_(std::move(hardwareDevices))
    {
    }

    void setMovieFragmentInterval(OutputTime interval) override
    {
        writer_->setMovieFragmentInterval(mediaTime(interval));
    }

    bool addVideoInput(const CaptureVideoSettings& settings) override
    {
        VideoSettings video;
        // H.264 in software: of the encoders that keep up with a 60 fps display on two
        // cores, it draws the sharpest text at the recording's rate for the least work.
        video.codec = VideoCodec::h264;
        video.liveSource = true;
        // With an empty list there is no device to try, which leaves the software encoder.
        video.hardwareDevices = hardwareDevices_;
        video.width = settings.width;
        video.height = settings.height;
        video.averageBitRate = settings.averageBitRate;
        video.expectedFrameRate = settings.expectedFrameRate;
        video.maxKeyFrameInterval = settings.maxKeyFrameInterval;
        video.transform = settings.transform;
        // Asking first turns settings the writer cannot take into a plain false. video_ then stays
        // empty, and later video calls are refused.
        if (!writer_->canAddInput(video)) {
            return false;
        }
        video_ = writer_->addInput(video);
        return true;
    }

    bool addAudioInput(const CaptureAudioSettings& settings) override
    {
        const AudioSettings audio{settings.sampleRate, settings.channelCount, settings.bitRate};
        // Same order as for video: a refusal leaves audio_ empty and the writer without an audio
        // track.
        if (!writer_->canAddInput(audio)) {
            return false;
        }
        audio_ = writer_->addInput(audio);
        return true;
    }

    bool startWriting() override { return writer_->startWriting(); }
    void startSession(OutputTime time) override { writer_->startSession(mediaTime(time)); }
    void endSession(OutputTime time) override { writer_->endSession(mediaTime(time)); }

    WriterStatus status() const override
    {
        // There is no default branch, so a compiler that checks enum switches can point out a
        // newly added status. The return after the switch covers values outside the enum.
        switch (writer_->status()) {
        case AssetWriter::Status::unknown:
            return WriterStatus::unknown;
        case AssetWriter::Status::writing:
            return WriterStatus::writing;
        case AssetWriter::Status::completed:
            return WriterStatus::completed;
        case AssetWriter::Status::failed:
            return WriterStatus::failed;
        case AssetWriter::Status::cancelled:
            return WriterStatus::cancelled;
        }
        return WriterStatus::unknown;
    }

    std::exception_ptr error() const override
    {
        // The media layer reports errors as text. An empty one becomes a null pointer, so callers
        // must test the result before rethrowing it; anything else arrives as a MediaError.
        const std::string text = writer_->error();
        return text.empty() ? nullptr : std::make_exception_ptr(MediaError(text));
    }

    bool isVideoReadyForMoreMediaData() const override { return video_ && writer_->isReadyForMoreMediaData(*video_); }
    bool isAudioReadyForMoreMediaData() const override { return audio_ && writer_->isReadyForMoreMediaData(*audio_); }

    bool appendVideo(const CapturedImageRef& image, OutputTime time) override
    {
        // The frame refers to the image's own pixels, and the row length goes along because it may
        // exceed width x 4 bytes.
        const BgraFrame frame{image->pixels(), image->width(), image->height(),
                              static_cast<int>(image->bytesPerRow())};
        return video_ && writer_->appendVideoFrame(*video_, frame, mediaTime(time));
    }

    bool appendAudio(const AudioSample& sample, OutputTime time) override
    {
        const AudioSamples samples{sample.samples.data(), static_cast<int>(sample.frameCount()), sample.channelCount,
                                   sample.sampleRate};
        return audio_ && writer_->appendAudio(*audio_, samples, mediaTime(time));
    }

    void markVideoFinished() override
    {
        // Recorders may call this without knowing whether a video input was ever added.
        if (video_) {
            writer_->markAsFinished(*video_);
        }
    }
    void markAudioFinished() override
    {
        if (audio_) {
            writer_->markAsFinished(*audio_);
        }
    }
    void finishWriting() override { writer_->finishWriting(); }
    void cancelWriting() override { writer_->cancelWriting(); }

private:
    std::unique_ptr<AssetWriter> writer_;
    std::vector<std::filesystem::path> hardwareDevices_;
    std::optional<AssetWriter::Input> video_;
    std::optional<AssetWriter::Input> audio_;
};

} // namespace

CaptureWriterFactory movieCaptureWriters(std::vector<std::filesystem::path> hardwareDevices)
{
    // The factory can be called many times, so it keeps the device list and gives each writer a
    // copy. The list stays as it was when the factory was made.
    return [hardwareDevices = std::move(hardwareDevices)](const std::filesystem::path& path) {
        return std::make_unique<MovieCaptureWriter>(makeAssetWriter(path, MediaFileType::quickTimeMovie),
                                                    hardwareDevices);
    };
}

std::unique_ptr<CaptureWriter> makeMovieCaptureWriter(const std::filesystem::path& path)
{
    // Looks up the render nodes on every call, unlike a factory that is kept and reused.
    return movieCaptureWriters(renderDevices())(path);
}

std::unique_ptr<CaptureWriter> makeAudioFileCaptureWriter(const std::filesystem::path& path)
{
    // No devices are passed, as only addVideoInput reads them.
    return std::make_unique<MovieCaptureWriter>(makeAssetWriter(path, MediaFileType::appleM4A));
}

} // namespace tavren
