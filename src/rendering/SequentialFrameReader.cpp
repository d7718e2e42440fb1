#include "rendering/SequentialFrameReader.h"

#include "platform/Logger.h"
#include "platform/media/FrameImageGenerator.h"

#include <QTransform>

#include <cmath>

namespace tavren {

namespace {
constexpr Logger logger("SequentialFrameReader");

// Callers take frames more slowly than four decoding threads make them (an export waits for
// its encoder, face tracking for its detector): at 2560x1600, four decode about twice as
// fast as an export takes. Each thread more would hold a picture and decoding state of its
// own (about 7 MB at 1080p, 14 MB at 2560x1600), each waiting frame more a picture, and
// gain nothing.
constexpr ReadAhead kReadAhead{2, 4};
} // namespace

std::unique_ptr<SequentialFrameReader> SequentialFrameReader::create(const std::filesystem::path& path,
                                                                     std::optional<QSizeF> decodeSize)
{
    std::unique_ptr<MovieFrameReader> opened = MovieFrameReader::open(path, kReadAhead);
    if (!opened) {
        return nullptr;
    }
    std::unique_ptr<SequentialFrameReader> reader(new SequentialFrameReader);
    reader->asset_ = path;
    reader->duration_ = opened->duration();
    reader->transform_ = opened->transform();
    const QSize natural = opened->naturalSize();
    reader->uprightSize_ = keepsOrientation(reader->transform_)
                               ? QSizeF(natural)
                               : QTransform(reader->transform_.a, reader->transform_.b, reader->transform_.c,
                                            reader->transform_.d, 0, 0)
                                     .mapRect(QRectF(QPointF(0, 0), QSizeF(natural)))
                                     .size();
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
    return picture(time, std::nullopt);
}

std::optional<QImage> SequentialFrameReader::frame(MediaTime time, QRect area, QSize size)
{
    return picture(time, Cut{area, size});
}

void SequentialFrameReader::startAt(MediaTime time)
{
    if (!opened_) {
        return;
    }
    restartReader(time);
    lastRequestedTime_ = time.seconds();
}

std::optional<QImage> SequentialFrameReader::picture(MediaTime time, const std::optional<Cut>& cut)
{
    const double t = time.seconds();
    // A run goes on from the last request, or from where startAt() began it.
    const bool sequential = (current_ || reader_) && lastRequestedTime_ <= t && t - lastRequestedTime_ <= 1.0;
    if (!sequential) {
        restartReader(time);
    }
    lastRequestedTime_ = t;

    bool advanced = false;
    while (true) {
        if (!upcoming_) {
            if (!reader_) {
                break;
            }
            upcoming_ = reader_->nextRawFrame();
            if (!upcoming_) {
                break;
            }
        }
        if (upcoming_->time.seconds() > t) {
            break;
        }
        // Frames passed over are dropped unconverted.
        current_ = std::move(upcoming_);
        upcoming_.reset();
        advanced = true;
    }

    if (reader_ && reader_->status() == MovieFrameReader::Status::failed) {
        logger.info("Reader failed, using exact lookup: " + reader_->error());
        return lookUp(time, cut);
    }
    if (!current_) {
        return lookUp(time, cut);
    }
    if (advanced || !currentImage_ || currentCut_ != cut) {
        QImage image = convert(*current_, cut);
        spare_ = currentImage_ ? std::move(*currentImage_) : QImage();
        currentImage_ = std::move(image);
        currentCut_ = cut;
    }
    return currentImage_;
}

QImage SequentialFrameReader::convert(const RawFrame& frame, const std::optional<Cut>& cut)
{
    QImage image = std::move(spare_);
    if (cut && keepsOrientation(transform_)) {
        converter_.convert(frame, cut->area, cut->size, image);
        return image;
    }
    const QSize size = decodeSize_ ? decodeSize_->toSize() : frame.size();
    converter_.convert(frame, {}, size, image);
    const QImage upright = applyDisplayTransform(image, transform_);
    return cut ? cutOf(upright, *cut) : upright;
}

QImage SequentialFrameReader::cutOf(const QImage& upright, const Cut& cut) const
{
    const double sx = upright.width() / uprightSize_.width();
    const double sy = upright.height() / uprightSize_.height();
    const QRect source =
        QRectF(cut.area.x() * sx, cut.area.y() * sy, cut.area.width() * sx, cut.area.height() * sy).toAlignedRect() &
        upright.rect();
    return upright.copy(source)
        .scaled(cut.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
    current_.reset();
    currentImage_.reset();
    currentCut_.reset();
    if (time >= duration_) {
        return;
    }
    if (opened_) {
        reader_ = std::move(opened_);
        reader_->start(time, std::nullopt);
        return;
    }
    // Creating the run fails only when the file cannot be opened again; that fails the
    // request. Starting to read cannot fail apart from that: decoding errors surface as
    // a failed run, which the exact lookup then covers.
    reader_ = std::make_unique<MovieFrameReader>(asset_, time, std::nullopt, kReadAhead);
}

QImage SequentialFrameReader::lookUp(MediaTime time, const std::optional<Cut>& cut)
{
    if (!generator_) {
        const std::optional<QSize> maximum = decodeSize_ ? std::optional<QSize>(decodeSize_->toSize()) : std::nullopt;
        generator_ = std::make_unique<FrameImageGenerator>(asset_, maximum, true);
    }
    const QImage image = generator_->imageAt(time);
    return cut ? cutOf(image, *cut) : image;
}

} // namespace tavren
