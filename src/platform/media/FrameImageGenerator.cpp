/*
 * Finds the picture on screen at a requested time by seeking the decoder and walking forwards
 * until a frame lies beyond that time. The last frame before it is scaled to the size limit and,
 * if asked for, turned by the track's display matrix. Each lookup moves the one shared decoder.
 */
#include "platform/media/FrameImageGenerator.h"

#include "platform/media/MediaError.h"
#include "platform/media/MovieFrameReader.h"
#include "platform/media/VideoDecoder.h"

namespace tavren {

FrameImageGenerator::FrameImageGenerator(const std::filesystem::path& path, std::optional<QSize> maximumSize,
                                         bool appliesTrackTransform)
    : decoder_(std::make_unique<media::VideoDecoder>(path.string())),
      maximumSize_(maximumSize),
      appliesTrackTransform_(appliesTrackTransform)
{
    if (!decoder_->hasVideo()) {
        throw MediaError("\"" + path.string() + "\" has no video track");
    }
    transform_ = media::displayTransform(decoder_->stream());
}

// Defined here because VideoDecoder is only forward-declared in the header.
FrameImageGenerator::~FrameImageGenerator() = default;

QImage FrameImageGenerator::imageAt(MediaTime time)
{
    const AVStream& stream = decoder_->stream();
    // A start time of 1 s and a duration of 10 s end at 11 s; without a known duration the end is
    // out of reach.
    const MediaTime end = stream.duration > 0 ? media::toMediaTime(stream.duration, stream.time_base) +
                                                    media::toMediaTime(std::max<std::int64_t>(stream.start_time, 0), stream.time_base)
                                              : MediaTime{INT64_MAX / 2, 1};
    decoder_->seek(time);
    media::FramePtr shown;
    while (media::FramePtr frame = decoder_->next()) {
        if (decoder_->timeOf(*frame) > time) {
            if (!shown) {
                shown = std::move(frame); // the request lies before the first frame
            }
            break;
        }
        shown = std::move(frame);
    }
    // After the last frame the loop leaves it in shown, so only the end check refuses later times.
    if (!shown || time >= end) {
        throw MediaError("No frame of \"" + decoder_->path() + "\" is shown at " + std::to_string(time.seconds()) + " s");
    }
    QSize size = decoder_->naturalSize();
    if (maximumSize_ && !maximumSize_->isEmpty() &&
        (size.width() > maximumSize_->width() || size.height() > maximumSize_->height())) {
        size = size.scaled(*maximumSize_, Qt::KeepAspectRatio);
        // Fitting 4000x1 into 100x100 gives 100x0, which becomes 100x1.
        size = size.expandedTo(QSize(1, 1));
    }
    const QImage image = decoder_->toImage(*shown, size);
    return appliesTrackTransform_ ? applyDisplayTransform(image, transform_) : image;
}

} // namespace tavren
