#include "rendering/SequentialFrameReader.h"

#include "platform/DebugLog.h"
#include "platform/media/FrameImageGenerator.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieProbe.h"

#include <cmath>

namespace tavren {

std::unique_ptr<SequentialFrameReader> SequentialFrameReader::create(const std::filesystem::path& path,
                                                                     std::optional<QSizeF> decodeSize)
{
    const MovieInfo info = probeMovie(path);
    if (info.videoTracks.empty()) {
        return nullptr;
    }
    const VideoTrackInfo& track = info.videoTracks.front();
    std::unique_ptr<SequentialFrameReader> reader(new SequentialFrameReader);
    reader->asset_ = path;
    reader->duration_ = info.duration;
    reader->transform_ = track.transform;
    if (decodeSize && track.width > decodeSize->width() && track.height > decodeSize->height()) {
        const auto even = [](double side) { return 2.0 * std::floor(side / 2.0); };
        reader->decodeSize_ = QSizeF(even(decodeSize->width()), even(decodeSize->height()));
    }
    const std::optional<QSize> maximum =
        reader->decodeSize_ ? std::optional<QSize>(reader->decodeSize_->toSize()) : std::nullopt;
    reader->generator_ = std::make_unique<FrameImageGenerator>(path, maximum, true);
    return reader;
}

SequentialFrameReader::~SequentialFrameReader()
{
    if (reader_) {
        reader_->cancelReading();
    }
}

std::optional<QImage> SequentialFrameReader::frame(MediaTime time)
{
    const double t = time.seconds();
    const bool sequential = currentImage_ && lastRequestedTime_ <= t && t - lastRequestedTime_ <= 1.0;
    if (!sequential) {
        restartReader(time);
    }
    lastRequestedTime_ = t;

    std::optional<QImage> latestDue;
    while (true) {
        if (!upcoming_) {
            if (!reader_) {
                break;
            }
            upcoming_ = reader_->nextFrame();
            if (!upcoming_) {
                break;
            }
        }
        if (upcoming_->time.seconds() > t) {
            break;
        }
        latestDue = std::move(upcoming_->image);
        upcoming_.reset();
    }

    if (reader_ && reader_->status() == MovieFrameReader::Status::failed) {
        debugLog("[SequentialFrameReader] Reader failed, using exact lookup: " + reader_->error());
        return generator_->imageAt(time);
    }
    if (latestDue) {
        if (std::optional<QImage> image = makeImage(*latestDue)) {
            currentImage_ = std::move(image);
        }
    }
    if (currentImage_) {
        return currentImage_;
    }
    return generator_->imageAt(time);
}

void SequentialFrameReader::restartReader(MediaTime time)
{
    if (reader_) {
        reader_->cancelReading();
    }
    reader_.reset();
    upcoming_.reset();

    try {
        currentImage_ = generator_->imageAt(time);
    } catch (const MediaError&) {
        currentImage_.reset();
    }

    if (time < duration_) {
        std::optional<QSize> size;
        if (decodeSize_) {
            size = QSize(static_cast<int>(decodeSize_->width()), static_cast<int>(decodeSize_->height()));
        }
        // Creating the run fails only when the file cannot be opened again; that fails the
        // request. Starting to read cannot fail apart from that: decoding errors surface as
        // a failed run, which the exact lookup then covers.
        reader_ = std::make_unique<MovieFrameReader>(asset_, time, size);
    }
}

std::optional<QImage> SequentialFrameReader::makeImage(const QImage& pixelBuffer) const
{
    QImage image = applyDisplayTransform(pixelBuffer, transform_);
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

} // namespace tavren
