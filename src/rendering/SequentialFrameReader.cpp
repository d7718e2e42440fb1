#include "rendering/SequentialFrameReader.h"

#include "platform/Logger.h"
#include "platform/media/FrameImageGenerator.h"

#include <cmath>

namespace tavren {

namespace {
constexpr Logger logger("SequentialFrameReader");
} // namespace

std::unique_ptr<SequentialFrameReader> SequentialFrameReader::create(const std::filesystem::path& path,
                                                                     std::optional<QSizeF> decodeSize)
{
    std::unique_ptr<MovieFrameReader> opened = MovieFrameReader::open(path);
    if (!opened) {
        return nullptr;
    }
    std::unique_ptr<SequentialFrameReader> reader(new SequentialFrameReader);
    reader->asset_ = path;
    reader->duration_ = opened->duration();
    reader->transform_ = opened->transform();
    const QSize natural = opened->naturalSize();
    if (decodeSize && natural.width() > decodeSize->width() && natural.height() > decodeSize->height()) {
        const auto even = [](double side) { return 2.0 * std::floor(side / 2.0); };
        reader->decodeSize_ = QSizeF(even(decodeSize->width()), even(decodeSize->height()));
    }
    reader->opened_ = std::move(opened);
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
        logger.info("Reader failed, using exact lookup: " + reader_->error());
        return lookUp(time);
    }
    if (latestDue) {
        if (std::optional<QImage> image = makeImage(*latestDue)) {
            currentImage_ = std::move(image);
        }
    }
    if (currentImage_) {
        return currentImage_;
    }
    return lookUp(time);
}

void SequentialFrameReader::restartReader(MediaTime time)
{
    if (reader_) {
        reader_->cancelReading();
    }
    reader_.reset();
    upcoming_.reset();
    // The run's first frame is the one on screen at `time`: no lookup ahead of it, which
    // would decode the same frames from the key frame a second time.
    currentImage_.reset();
    if (time >= duration_) {
        return;
    }
    std::optional<QSize> size;
    if (decodeSize_) {
        size = QSize(static_cast<int>(decodeSize_->width()), static_cast<int>(decodeSize_->height()));
    }
    if (opened_) {
        reader_ = std::move(opened_);
        reader_->start(time, size);
        return;
    }
    // Creating the run fails only when the file cannot be opened again; that fails the
    // request. Starting to read cannot fail apart from that: decoding errors surface as
    // a failed run, which the exact lookup then covers.
    reader_ = std::make_unique<MovieFrameReader>(asset_, time, size);
}

QImage SequentialFrameReader::lookUp(MediaTime time)
{
    if (!generator_) {
        const std::optional<QSize> maximum = decodeSize_ ? std::optional<QSize>(decodeSize_->toSize()) : std::nullopt;
        generator_ = std::make_unique<FrameImageGenerator>(asset_, maximum, true);
    }
    return generator_->imageAt(time);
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
