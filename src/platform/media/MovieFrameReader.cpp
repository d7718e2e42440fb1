/*
 * Decodes a movie's video on a background thread into a bounded queue and turns the frames into
 * images on the caller's thread. start() launches the thread, whose decodeAll() pushes frames
 * through deliver(), and nextRawFrame() takes them out at the other end. Both sides share one Run,
 * whose mutex guards the queue, the flags and the status, and whose single condition variable
 * signals both room and new frames. The decoder's outcome is held back until the queue is drained,
 * so a caller gets the frames decoded before a failure and learns of the failure after them.
 */
#include "platform/media/MovieFrameReader.h"

#include "platform/media/MediaError.h"
#include "platform/media/VideoDecoder.h"

#include <QTransform>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tavren {

namespace {
// What a conversion's set-up depends on.
struct ConversionKey {
    QSize frame;
    int format = -1;
    // Only the extent counts, not the position: an area of constant size that moves over the
    // picture keeps its set-up.
    QSize area;
    QSize size;
    bool operator==(const ConversionKey&) const = default;
};
} // namespace

QSize RawFrame::size() const
{
    return frame ? QSize(frame->width, frame->height) : QSize();
}

// Slicing a conversion over threads pays for a size that is asked for again and again, not
// for one that changes every frame (a zoom gliding in), where setting up the threads would
// cost more than they save: a size is given threads when it is asked for twice in a row.
struct FrameConverter::Scalers {
    media::FrameScaler steady;
    media::FrameScaler changing{1};
    std::optional<ConversionKey> steadyKey;
    std::optional<ConversionKey> lastKey;

    // Asked for A, B, B, A, B in turn, this gives changing, changing, steady, changing, steady:
    // one stray A does not cost B its place, but two in a row would.
    media::FrameScaler& forKey(const ConversionKey& key)
    {
        // Compared before lastKey is overwritten, otherwise every key would look repeated.
        const bool repeated = lastKey == key;
        lastKey = key;
        if (steadyKey == key || repeated) {
            steadyKey = key;
            return steady;
        }
        return changing;
    }
};

FrameConverter::FrameConverter() : scalers_(std::make_unique<Scalers>()) {}
FrameConverter::~FrameConverter() = default;

void FrameConverter::convert(const RawFrame& frame, QRect area, QSize size, QImage& image)
{
    if (!frame.frame) {
        throw MediaError("No video frame to convert");
    }
    const AVFrame& source = *frame.frame;
    if (area.isEmpty()) {
        area = QRect(0, 0, source.width, source.height);
    }
    // Built after an empty area has become the full rectangle, so both ways of asking for the
    // whole picture share one key.
    const ConversionKey key{frame.size(), source.format, area.size(), size};
    media::convertArea(source, area, size, scalers_->forKey(key), image);
}

// What the two threads share, on the heap so that the thread's pointer to it stays valid.
// waitingFrames and start are set before the thread begins and then only read, so they need no
// lock; frames, status, ended, pendingOutcome, cancelled and error are touched under the mutex.
struct MovieFrameReader::Run {
    std::unique_ptr<media::VideoDecoder> decoder;
    std::size_t waitingFrames = 1;
    MediaTime start;
    std::optional<QSize> size;
    bool started = false; // owner thread

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<RawFrame> frames;
    Status status = Status::reading;
    bool ended = false; // the thread has handed out its last frame
    Status pendingOutcome = Status::completed; // becomes the status once the queue is empty
    bool cancelled = false;
    std::string error;
    std::thread thread;

    FrameConverter converter; // the caller's, for nextFrame()

    void decodeAll();
    bool deliver(media::FramePtr frame);
};

// Queues one frame, blocking while the queue is full. False means the run was cancelled and the
// frame dropped.
bool MovieFrameReader::Run::deliver(media::FramePtr frame)
{
    // Read first, because release() below leaves `frame` empty.
    const MediaTime time = decoder->timeOf(*frame);
    RawFrame decoded{time, std::shared_ptr<const AVFrame>(frame.release(), [](const AVFrame* done) {
                         auto* owned = const_cast<AVFrame*>(done);
                         av_frame_free(&owned);
                     })};
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return cancelled || frames.size() < waitingFrames; });
    if (cancelled) {
        return false;
    }
    frames.push_back(std::move(decoded));
    changed.notify_all();
    return true;
}

// The thread's body. With start at 1.02 s and frames at 0.96, 1.00 and 1.04, 0.96 becomes the
// candidate, 1.00 replaces it, and 1.04 causes 1.00 and then itself to be delivered.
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
                // Frames before `start` never reach deliver(), so a cancel during a long run-up is
                // noticed here. The outcome is corrected after the loop.
                std::lock_guard lock(mutex);
                if (cancelled) {
                    break;
                }
            }
            media::FramePtr frame = decoder->next();
            if (!frame) {
                // The movie ended before any frame later than `start`: the last frame seen is
                // still the one on screen.
                if (candidate && !deliver(std::move(candidate))) {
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
                if (candidate && !deliver(std::move(candidate))) {
                    outcome = Status::cancelled;
                    break;
                }
            }
            if (!deliver(std::move(frame))) {
                outcome = Status::cancelled;
                break;
            }
        }
    } catch (const MediaError& error) {
        outcome = Status::failed;
        failure = error.what();
    }
    std::lock_guard lock(mutex);
    // A cancel outranks whatever the loop concluded, a failure included.
    if (cancelled) {
        outcome = Status::cancelled;
    }
    // Set on failure too, since a caller waiting on an empty queue is released by nothing else.
    ended = true;
    pendingOutcome = outcome;
    error = failure;
    changed.notify_all();
}

std::unique_ptr<MovieFrameReader> MovieFrameReader::open(const std::filesystem::path& path, ReadAhead readAhead)
{
    auto decoder = std::make_unique<media::VideoDecoder>(path.string(), readAhead.decodingThreads);
    if (!decoder->hasVideo()) {
        return nullptr;
    }
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<MovieFrameReader>(new MovieFrameReader(std::move(decoder), readAhead.waitingFrames));
}

MovieFrameReader::MovieFrameReader(std::unique_ptr<media::VideoDecoder> decoder, std::size_t waitingFrames)
    : run_(std::make_unique<Run>())
{
    run_->decoder = std::move(decoder);
    // With a limit of zero deliver() would never find room, and both threads would wait for each
    // other.
    run_->waitingFrames = std::max<std::size_t>(waitingFrames, 1);
}

MovieFrameReader::MovieFrameReader(const std::filesystem::path& path, MediaTime start, std::optional<QSize> size,
                                   ReadAhead readAhead)
    : MovieFrameReader(std::make_unique<media::VideoDecoder>(path.string(), readAhead.decodingThreads),
                       readAhead.waitingFrames)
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
    // An empty or oversized request is dropped, and nextFrame() then uses each frame's own size.
    if (size && !size->isEmpty() && size->width() <= media::kMaxFrameSide && size->height() <= media::kMaxFrameSide) {
        run_->size = size;
    }
    // Comes last, because the thread reads `start` without the lock.
    run_->thread = std::thread([run = run_.get()] { run->decodeAll(); });
}

MovieFrameReader::~MovieFrameReader()
{
    cancelReading();
}

// If two frames are queued when decoding fails, two calls return them with the status still
// `reading`; the third returns none and sets it to `failed`.
std::optional<RawFrame> MovieFrameReader::nextRawFrame()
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
    RawFrame frame = std::move(run_->frames.front());
    run_->frames.pop_front();
    // Wakes deliver(), which may be waiting for the room just made.
    run_->changed.notify_all();
    return frame;
}

std::optional<DecodedFrame> MovieFrameReader::nextFrame()
{
    std::optional<RawFrame> raw = nextRawFrame();
    if (!raw) {
        return std::nullopt;
    }
    DecodedFrame decoded{raw->time, {}};
    run_->converter.convert(*raw, {}, run_->size.value_or(raw->size()), decoded.image);
    return decoded;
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
        // A run already seen to complete or fail keeps that status.
        if (run_->status == Status::reading) {
            run_->status = Status::cancelled;
        }
        run_->frames.clear();
        run_->changed.notify_all();
    }
    // Joined outside the lock, as the thread needs the mutex to notice the cancel and to record
    // its end. The check lets this be called twice, or on a reader never started.
    if (run_->thread.joinable()) {
        run_->thread.join();
    }
}

bool keepsOrientation(const AffineTransform& transform)
{
    return transform.isIdentity() || (transform.a == 1 && transform.b == 0 && transform.c == 0 && transform.d == 1);
}

QImage applyDisplayTransform(const QImage& image, const AffineTransform& transform)
{
    if (keepsOrientation(transform)) {
        return image;
    }
    // Only the linear part is passed on. A quarter turn (0, 1, -1, 0) makes a 1920x1080 picture
    // 1080x1920.
    const QTransform matrix(transform.a, transform.b, transform.c, transform.d, 0, 0);
    return image.transformed(matrix, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tavren
