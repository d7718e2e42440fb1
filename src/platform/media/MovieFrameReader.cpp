#include "platform/media/MovieFrameReader.h"

#include "platform/media/MediaError.h"
#include "platform/media/VideoDecoder.h"

#include <QTransform>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tavren {

namespace {
// Frames decoded ahead of the caller: enough to hide decoder jitter, little memory.
constexpr std::size_t kQueueDepth = 3;
} // namespace

struct MovieFrameReader::Run {
    std::unique_ptr<media::VideoDecoder> decoder;
    MediaTime start;
    std::optional<QSize> size;
    bool started = false; // owner thread

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<DecodedFrame> frames;
    Status status = Status::reading;
    bool ended = false; // the thread has handed out its last frame
    Status pendingOutcome = Status::completed; // becomes the status once the queue is empty
    bool cancelled = false;
    std::string error;
    std::thread thread;

    void decodeAll();
    bool deliver(const AVFrame& frame);
};

bool MovieFrameReader::Run::deliver(const AVFrame& frame)
{
    DecodedFrame decoded{decoder->timeOf(frame), decoder->toImage(frame, size.value_or(QSize()))};
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return cancelled || frames.size() < kQueueDepth; });
    if (cancelled) {
        return false;
    }
    frames.push_back(std::move(decoded));
    changed.notify_all();
    return true;
}

void MovieFrameReader::Run::decodeAll()
{
    Status outcome = Status::completed;
    std::string failure;
    try {
        decoder->seek(start);
        // Frames before `start` are decoded but only the last of them is converted: it is
        // the one on screen at `start` unless a frame starts exactly there.
        media::FramePtr candidate;
        bool reachedStart = false;
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (cancelled) {
                    break;
                }
            }
            media::FramePtr frame = decoder->next();
            if (!frame) {
                if (candidate && !deliver(*candidate)) {
                    outcome = Status::cancelled;
                }
                break;
            }
            if (!reachedStart) {
                if (decoder->timeOf(*frame) <= start) {
                    candidate = std::move(frame);
                    continue;
                }
                reachedStart = true;
                if (candidate && !deliver(*candidate)) {
                    outcome = Status::cancelled;
                    break;
                }
                candidate.reset();
            }
            if (!deliver(*frame)) {
                outcome = Status::cancelled;
                break;
            }
        }
    } catch (const MediaError& error) {
        outcome = Status::failed;
        failure = error.what();
    }
    std::lock_guard lock(mutex);
    if (cancelled) {
        outcome = Status::cancelled;
    }
    ended = true;
    pendingOutcome = outcome;
    error = failure;
    changed.notify_all();
}

std::unique_ptr<MovieFrameReader> MovieFrameReader::open(const std::filesystem::path& path)
{
    auto decoder = std::make_unique<media::VideoDecoder>(path.string());
    if (!decoder->hasVideo()) {
        return nullptr;
    }
    return std::unique_ptr<MovieFrameReader>(new MovieFrameReader(std::move(decoder)));
}

MovieFrameReader::MovieFrameReader(std::unique_ptr<media::VideoDecoder> decoder) : run_(std::make_unique<Run>())
{
    run_->decoder = std::move(decoder);
}

MovieFrameReader::MovieFrameReader(const std::filesystem::path& path, MediaTime start, std::optional<QSize> size)
    : MovieFrameReader(std::make_unique<media::VideoDecoder>(path.string()))
{
    if (!run_->decoder->hasVideo()) {
        throw MediaError("\"" + path.string() + "\" has no video track");
    }
    this->start(start, size);
}

MediaTime MovieFrameReader::duration() const
{
    return run_->decoder->fileDuration();
}

QSize MovieFrameReader::naturalSize() const
{
    return run_->decoder->naturalSize();
}

AffineTransform MovieFrameReader::transform() const
{
    return media::displayTransform(run_->decoder->stream());
}

void MovieFrameReader::start(MediaTime start, std::optional<QSize> size)
{
    if (run_->started) {
        return;
    }
    run_->started = true;
    run_->start = start;
    if (size && !size->isEmpty() && size->width() <= media::kMaxFrameSide && size->height() <= media::kMaxFrameSide) {
        run_->size = size;
    }
    run_->thread = std::thread([run = run_.get()] { run->decodeAll(); });
}

MovieFrameReader::~MovieFrameReader()
{
    cancelReading();
}

std::optional<DecodedFrame> MovieFrameReader::nextFrame()
{
    if (!run_->started) {
        return std::nullopt;
    }
    std::unique_lock lock(run_->mutex);
    run_->changed.wait(lock, [this] { return !run_->frames.empty() || run_->ended; });
    if (run_->frames.empty()) {
        run_->status = run_->pendingOutcome;
        return std::nullopt;
    }
    DecodedFrame frame = std::move(run_->frames.front());
    run_->frames.pop_front();
    run_->changed.notify_all();
    return frame;
}

MovieFrameReader::Status MovieFrameReader::status() const
{
    std::lock_guard lock(run_->mutex);
    return run_->status;
}

std::string MovieFrameReader::error() const
{
    std::lock_guard lock(run_->mutex);
    return run_->status == Status::failed ? run_->error : std::string();
}

void MovieFrameReader::cancelReading()
{
    {
        std::lock_guard lock(run_->mutex);
        run_->cancelled = true;
        if (run_->status == Status::reading) {
            run_->status = Status::cancelled;
        }
        run_->frames.clear();
        run_->changed.notify_all();
    }
    if (run_->thread.joinable()) {
        run_->thread.join();
    }
}

QImage applyDisplayTransform(const QImage& image, const AffineTransform& transform)
{
    if (transform.isIdentity() || (transform.a == 1 && transform.b == 0 && transform.c == 0 && transform.d == 1)) {
        return image;
    }
    const QTransform matrix(transform.a, transform.b, transform.c, transform.d, 0, 0);
    return image.transformed(matrix, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tavren
