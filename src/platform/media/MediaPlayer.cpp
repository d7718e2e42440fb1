#include "platform/media/MediaPlayer.h"

#include "platform/Logger.h"
#include "platform/HostClock.h"
#include "platform/audio/PulseConnection.h"
#include "platform/audio/PulseAudioOutput.h"
#include "platform/media/CompositionAudioSource.h"
#include "platform/media/CompositionVideoSource.h"
#include "platform/media/MediaAsset.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieFrameReader.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/PaddedImage.h"
#include "platform/media/PlaybackClock.h"
#include "platform/media/TempoFilter.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

#include <sys/mman.h>

namespace tavren {

namespace {

constexpr Logger logger("MediaPlayer");
constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;
// Sound is decoded, sped up and written in pieces this long (about 21 ms).
constexpr std::size_t kSoundChunkFrames = 1024;
// Longest sleep of the picture thread while it waits for a frame's time: short enough to
// notice seeks and pauses at once.
constexpr double kLongestWaitSeconds = 0.004;
// Pictures decoded ahead of the one waiting for its moment, at rate 1. Faster, the queue
// is deeper by the rate (up to kDeepestRateAhead times), so that it covers the same wall
// time: at rate 2 a decoder that stalls for a moment (a key frame, a busy processor) is
// otherwise drained in half the time.
constexpr std::size_t kFramesAhead = 6;
constexpr float kDeepestRateAhead = 2;
// The speeds a player takes: the editor offers 0.5x to 24x per slice times 1x to 8x
// overall. Beyond these the sound filter would need ever more stages for nothing audible.
constexpr float kSlowestRate = 1.0F / 64;
constexpr float kFastestRate = 256.0F;

// The size to convert `source` pixels of a decoded frame to so that, once turned upright by
// `transform`, they cover `wanted` with their shape; empty (their own size) when that would
// not be smaller.
QSize convertedSize(QSize source, QSize wanted, const AffineTransform& transform)
{
    if (wanted.isEmpty() || source.isEmpty()) {
        return {};
    }
    // A quarter turn shows the frame's width as the picture's height.
    if (std::abs(transform.b) > std::abs(transform.a)) {
        wanted.transpose();
    }
    const double scale = std::max(static_cast<double>(wanted.width()) / source.width(),
                                  static_cast<double>(wanted.height()) / source.height());
    if (scale >= 1) {
        return {};
    }
    // Even sides: the conversion of a picture with an odd side runs on one thread, one with
    // even sides is shared out among all of them.
    const auto side = [scale](int whole) {
        const int covering = std::max(1, static_cast<int>(std::ceil(whole * scale)));
        return std::min(whole, covering + (covering & 1));
    };
    return QSize(side(source.width()), side(source.height()));
}

// Pixels for pictures, in memory the kernel maps in large pages where it can. Fresh memory
// is mapped on first touch, page by page: for a 2560x1600 picture that is four thousand
// faults, which on a virtual machine took longer than a frame lasts (over 100 ms); in large
// pages eight. Pixels smaller than a large page keep small ones: a large page would make
// them several times larger.
class PictureBuffer {
public:
    explicit PictureBuffer(std::size_t bytes)
    {
        constexpr std::size_t kLargePage = std::size_t{2} << 20;
        if (bytes < kLargePage) {
            bytes = (bytes + media::kPaddedRowAlignment - 1) / media::kPaddedRowAlignment * media::kPaddedRowAlignment;
            data_ = std::aligned_alloc(media::kPaddedRowAlignment, bytes);
        } else {
            bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
            data_ = std::aligned_alloc(kLargePage, bytes);
            if (data_) {
                madvise(data_, bytes, MADV_HUGEPAGE); // only advice: small pages still work
            }
        }
        size_ = data_ ? bytes : 0;
    }
    ~PictureBuffer() { std::free(data_); }
    PictureBuffer(const PictureBuffer&) = delete;
    PictureBuffer& operator=(const PictureBuffer&) = delete;

    uchar* data() const { return static_cast<uchar*>(data_); }
    std::size_t size() const { return size_; } // 0 when memory ran out

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// The pixels pictures are converted into, used again once no image shows them: a new
// full-size picture for every frame would cost more in the kernel's page clearing than the
// conversion itself. A picture takes the smallest free buffer that holds it, so a zoom that
// changes the size every frame keeps converting into the same few. The first picture of a
// run (before the clock runs) readies as many as playback keeps busy, touched, so that none
// has to be mapped while pictures are due. Used by the picture thread alone.
class PicturePool {
public:
    // A padded image of `size` (PaddedImage.h) on pixels no other image uses; null when
    // memory runs out.
    QImage take(QSize size, bool ready)
    {
        const std::size_t bytes = media::paddedPictureBytes(size);
        const auto fits = [&](const std::shared_ptr<PictureBuffer>& buffer) {
            return buffer.use_count() == 1 && buffer->size() >= bytes;
        };
        const std::size_t wanted = ready ? kBusy : 1;
        std::size_t fitting = static_cast<std::size_t>(std::count_if(buffers_.begin(), buffers_.end(), fits));
        if (fitting < wanted) {
            // Free buffers too small for this size are of no more use.
            std::erase_if(buffers_, [&](const auto& buffer) { return buffer.use_count() == 1 && !fits(buffer); });
        }
        for (; fitting < wanted; ++fitting) {
            // Buffers still held beyond this many come back to no one: their images free them.
            if (buffers_.size() >= kKept) {
                const auto busy = std::find_if(buffers_.begin(), buffers_.end(), [&](const auto& buffer) { return !fits(buffer); });
                buffers_.erase(busy != buffers_.end() ? busy : buffers_.begin());
            }
            auto buffer = std::make_shared<PictureBuffer>(bytes);
            if (buffer->size() == 0) {
                return {};
            }
            if (ready) {
                std::memset(buffer->data(), 0, buffer->size());
            }
            buffers_.push_back(std::move(buffer));
        }
        std::shared_ptr<PictureBuffer>* chosen = nullptr;
        for (auto& buffer : buffers_) {
            if (fits(buffer) && (!chosen || buffer->size() < (*chosen)->size())) {
                chosen = &buffer;
            }
        }
        // What the last image on these pixels did with them is done before they are written.
        std::atomic_thread_fence(std::memory_order_acquire);
        // The image keeps its buffer busy for as long as it (or a copy of it) lives.
        auto* holder = new std::shared_ptr<PictureBuffer>(*chosen);
        QImage image = media::paddedImageOver(
            (*chosen)->data(), (*chosen)->size(), size, QImage::Format_ARGB32_Premultiplied,
            [](void* held) { delete static_cast<std::shared_ptr<PictureBuffer>*>(held); }, holder);
        if (image.isNull()) {
            delete holder;
        }
        return image;
    }

private:
    // The picture on screen, the one the view paints from, and the one being converted.
    static constexpr std::size_t kBusy = 3;
    // Those and spares.
    static constexpr std::size_t kKept = 5;
    std::vector<std::shared_ptr<PictureBuffer>> buffers_;
};

} // namespace

struct MediaPlayer::Engine {
    Composition composition;
    double duration = 0;
    bool hasVideo = false;
    std::unique_ptr<PulseAudioOutput> output; // none without sound or without a server
    PlaybackClock clock;
    std::atomic<float> gain{1};

    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    std::uint64_t videoRun = 0;
    MediaTime videoStart;
    std::uint64_t soundRun = 0;
    std::uint64_t soundGeneration = 0;
    MediaTime soundStart;
    double soundRate = 1;
    // The decoding thread starts the clock (and the sound) once the pictures after the one
    // on screen are decoded: the decoder's threads take a moment to get going, and a clock
    // started at once finds the next pictures late, the more so the faster it runs.
    bool clockStartWanted = false;
    QSize pictureSize; // what the view asks for; empty for the video's own size
    QRect pictureArea; // the part of the video it shows; empty for all of it
    QImage frameImage;
    double frameTime = -1;
    QRect frameArea;
    // A pictureShown is on its way to the main thread.
    std::atomic<bool> pictureNoticePending{false};
    Statistics statistics;
    // Frames of run `decodedRun` waiting for the picture thread, in order; `decodedAll` once
    // the run has no more. Decoding has a thread of its own, so that converting a picture
    // never holds up feeding the decoder, and whether to show a picture is decided on the
    // frames at hand, never by waiting for the decoder.
    std::deque<media::TimedFrame> decoded;
    std::uint64_t decodedRun = 0;
    bool decodedAll = false;
    // Frames the picture thread is done with, freed by the decoding thread: freeing one can
    // wait tens of milliseconds on the kernel while the decoder's threads map fresh memory,
    // which the decoding thread, ahead by the queue, can afford and the picture thread, due
    // to show a picture, cannot.
    std::vector<media::FramePtr> spent;
    // Used by the decoding thread alone; the frames it hands over point at these decoders,
    // which last as long as the engine.
    std::map<std::filesystem::path, std::unique_ptr<media::VideoDecoder>> decoders;
    PicturePool pictures; // the picture thread's
    // Cuts and resizes the part of a picture a zoomed view shows (the picture thread's).
    media::FrameScaler areaScaler{0, SWS_BILINEAR};
    std::thread decodingThread;
    std::thread videoThread;
    std::thread soundThread;

    // Posts to the main thread; `player` may be gone by then.
    std::function<void(std::function<void(MediaPlayer&)>)> post;

    explicit Engine(std::unique_ptr<PulseAudioOutput> out)
        : output(std::move(out)),
          clock(output ? PlaybackClock::PlayedSeconds([o = output.get()](std::uint64_t g) { return o->playedSeconds(g); })
                       : PlaybackClock::PlayedSeconds())
    {
    }

    // Called with `mutex` held.
    void startWantedClock()
    {
        if (clockStartWanted) {
            clockStartWanted = false;
            clock.resume();
            if (output) {
                output->setCorked(false);
            }
        }
    }

    // Called with `mutex` held through `lock`, which it lets go of while freeing.
    void freeSpent(std::unique_lock<std::mutex>& lock)
    {
        std::vector<media::FramePtr> freed = std::exchange(spent, {});
        lock.unlock();
        freed.clear();
        lock.lock();
    }

    // Called with `mutex` held.
    std::size_t framesAhead() const
    {
        const double rate = std::clamp(clock.rate(), 1.0, static_cast<double>(kDeepestRateAhead));
        return static_cast<std::size_t>(std::ceil(kFramesAhead * rate));
    }

    void runDecoding();
    void decodeRun(std::uint64_t run, MediaTime start);
    void runVideo();
    void showRun(std::uint64_t run);
    void runSound();
    void playSoundRun(std::uint64_t run, std::uint64_t generation, MediaTime start, double rate);
    // Asks both threads to end; returns at once.
    void requestStop()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        if (output) {
            output->interrupt();
        }
    }
    void join()
    {
        if (decodingThread.joinable()) {
            decodingThread.join();
        }
        if (videoThread.joinable()) {
            videoThread.join();
        }
        if (soundThread.joinable()) {
            soundThread.join();
        }
    }
};

void MediaPlayer::Engine::runDecoding()
{
    std::uint64_t done = 0;
    while (true) {
        std::uint64_t run = 0;
        MediaTime start;
        {
            std::unique_lock lock(mutex);
            // A run whose pictures are all decoded has nothing left to wait for.
            wake.wait(lock, [&] {
                startWantedClock();
                return quit || videoRun != done || !spent.empty();
            });
            if (quit) {
                return;
            }
            if (videoRun == done) {
                freeSpent(lock);
                continue;
            }
            run = done = videoRun;
            start = videoStart;
            decoded.clear();
            decodedRun = run;
            decodedAll = false;
        }
        wake.notify_all();
        try {
            decodeRun(run, start);
        } catch (const MediaError& error) {
            post([message = std::string(error.what())](MediaPlayer& player) { player.failedWhilePlaying(message); });
        }
        {
            std::lock_guard lock(mutex);
            if (decodedRun == run) {
                decodedAll = true;
            }
        }
        wake.notify_all();
    }
}

void MediaPlayer::Engine::decodeRun(std::uint64_t run, MediaTime start)
{
    // Frames decoded ahead of the clock: the time spent waiting for a frame's moment goes
    // into decoding the next ones, so that a costly step (the seek into the next piece of a
    // composition) does not make the pictures after it late.
    media::CompositionVideoSource source(composition, start, decoders);
    while (true) {
        {
            std::unique_lock lock(mutex);
            // Paused, the picture after the one on screen is enough: decoding further ahead
            // would only cost a scrub that moves on.
            const auto room = [&] {
                return decoded.size() < (clock.running() || clockStartWanted ? framesAhead() : 1);
            };
            wake.wait(lock, [&] {
                if (quit || videoRun != run || !spent.empty()) {
                    return true;
                }
                if (room()) {
                    return true;
                }
                startWantedClock();
                return room();
            });
            if (quit || videoRun != run) {
                return;
            }
            const bool full = !room();
            freeSpent(lock);
            if (full) {
                continue;
            }
        }
        std::optional<media::TimedFrame> frame = source.next();
        if (!frame) {
            return;
        }
        {
            std::lock_guard lock(mutex);
            if (quit || videoRun != run) {
                return;
            }
            ++statistics.framesDecoded;
            decoded.push_back(std::move(*frame));
        }
        wake.notify_all();
    }
}

void MediaPlayer::Engine::runVideo()
{
    std::uint64_t played = 0;
    while (true) {
        std::uint64_t run = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return quit || videoRun != played; });
            if (quit) {
                return;
            }
            run = played = videoRun;
        }
        try {
            showRun(run);
        } catch (const MediaError& error) {
            post([message = std::string(error.what())](MediaPlayer& player) { player.failedWhilePlaying(message); });
        }
    }
}

void MediaPlayer::Engine::showRun(std::uint64_t run)
{
    bool first = true;
    while (true) {
        media::TimedFrame current;
        QSize wanted;
        QRect wantedArea;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] {
                return quit || videoRun != run || (decodedRun == run && (!decoded.empty() || decodedAll));
            });
            if (quit || videoRun != run) {
                return;
            }
            if (decoded.empty()) {
                if (first) {
                    post([run](MediaPlayer& player) { player.runPresented(run); });
                }
                return;
            }
            // A frame whose successor is decoded and already due is never shown: skip its
            // conversion.
            const bool passed = !first && decoded.size() >= 2 && clock.running() && clock.now() >= decoded[1].time;
            current = std::move(decoded.front());
            decoded.pop_front();
            wake.notify_all(); // room for the next frame
            if (passed) {
                ++statistics.framesSkipped;
                spent.push_back(std::move(current.frame));
                continue;
            }
            wanted = pictureSize;
            wantedArea = pictureArea;
        }
        const AffineTransform transform = media::displayTransform(current.decoder->stream());
        const QRect whole(0, 0, current.frame->width, current.frame->height);
        // Only the part a zoomed view shows is converted, straight to the size it is drawn
        // at; a turned video is converted whole.
        const QRect area = transform == AffineTransform::identity() ? wantedArea & whole : QRect();
        const QSize source = area.isEmpty() ? whole.size() : area.size();
        // A part that lies within the video is converted to the very size asked, whatever
        // its shape: the view then copies it where it shows instead of scaling it again.
        const bool exact = !area.isEmpty() && area == wantedArea && !wanted.isEmpty() &&
                           wanted.width() <= area.width() && wanted.height() <= area.height();
        const QSize size = exact ? wanted : convertedSize(source, wanted, transform);
        QImage converted = pictures.take(size.isEmpty() ? source : size, first);
        if (converted.isNull()) {
            throw MediaError("Out of memory for a video frame of \"" + current.decoder->path() + "\"");
        }
        if (area.isEmpty() || area == whole) {
            current.decoder->convertInto(*current.frame, converted);
        } else {
            media::convertArea(*current.frame, area, converted.size(), areaScaler, converted);
        }
        QImage image = applyDisplayTransform(converted, transform);
        {
            std::unique_lock lock(mutex);
            // A run's first picture is what its seek shows and is shown at once: the clock
            // stands still until then, and a seek waiting behind this run has already moved it
            // to its own time, which can lie before this picture's.
            while (!first && !quit && videoRun == run) {
                const double now = clock.now();
                if (now >= current.time) {
                    break;
                }
                const double rate = clock.running() ? std::max(clock.rate(), 1e-3) : 1.0;
                wake.wait_for(lock, std::chrono::duration<double>(std::min(kLongestWaitSeconds, (current.time - now) / rate)));
            }
            if (quit || videoRun != run) {
                return;
            }
            spent.push_back(std::move(current.frame));
            frameImage = std::move(image);
            frameTime = current.time;
            frameArea = area == whole ? QRect() : area;
            ++statistics.framesPresented;
        }
        if (!pictureNoticePending.exchange(true)) {
            post([](MediaPlayer& player) {
                player.engine_->pictureNoticePending = false;
                emit player.pictureShown();
            });
        }
        if (first) {
            first = false;
            post([run](MediaPlayer& player) { player.runPresented(run); });
        }
    }
}

void MediaPlayer::Engine::runSound()
{
    std::uint64_t played = 0;
    while (true) {
        std::uint64_t run = 0;
        std::uint64_t generation = 0;
        MediaTime start;
        double rate = 1;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return quit || soundRun != played; });
            if (quit) {
                return;
            }
            run = played = soundRun;
            generation = soundGeneration;
            start = soundStart;
            rate = soundRate;
        }
        try {
            playSoundRun(run, generation, start, rate);
        } catch (const MediaError& error) {
            post([message = std::string(error.what())](MediaPlayer& player) { player.failedWhilePlaying(message); });
        }
        const std::string failure = output->failure();
        if (!failure.empty()) {
            // Without a working sound server the pictures carry on by the host clock.
            logger.warning("Sound stopped: " + failure);
            clock.soundEnded(generation);
            return;
        }
    }
}

void MediaPlayer::Engine::playSoundRun(std::uint64_t run, std::uint64_t generation, MediaTime start, double rate)
{
    media::CompositionAudioSource source(composition, start, kSampleRate, kChannels);
    media::TempoFilter tempo(kSampleRate, kChannels, rate);
    std::vector<float> decoded;
    std::vector<float> out;
    const auto send = [&]() {
        const float level = gain.load();
        if (level != 1.0f) {
            for (float& sample : out) {
                sample *= level;
            }
        }
        return out.empty() || output->write(generation, out);
    };
    while (!source.ended()) {
        {
            std::lock_guard lock(mutex);
            if (quit || soundRun != run) {
                return;
            }
        }
        decoded.clear();
        source.read(kSoundChunkFrames, decoded);
        out.clear();
        tempo.process(decoded, out);
        if (!send()) {
            return;
        }

    }
    out.clear();
    tempo.process({}, out);
    if (send() && output->drain(generation)) {
        clock.soundEnded(generation);
    }
}

MediaPlayer::MediaPlayer(std::shared_ptr<PlayerItem> item) : item_(std::move(item))
{
    endTimer_ = new QTimer(this);
    endTimer_->setTimerType(Qt::PreciseTimer);
    endTimer_->setInterval(5);
    connect(endTimer_, &QTimer::timeout, this, &MediaPlayer::checkEnd);

    const auto post = [self = QPointer<MediaPlayer>(this)](std::function<void(MediaPlayer&)> work) {
        postTo(self, std::move(work));
    };
    const std::shared_ptr<const MediaAsset> asset =
        item_->file() ? MediaAsset::ofFile(*item_->file()) : MediaAsset::ofComposition(item_->composition());
    // On the userInitiated pool: the sound output made here starts the thread that feeds
    // the sound card, which keeps the priority of the thread that made it.
    WorkerPool::shared(TaskPriority::userInitiated).post([post, asset, stopped = loading_.get_token()] {
        try {
            if (stopped.stop_requested()) {
                return;
            }
            Composition composition = loadAssetTracks(*asset);
            std::set<std::filesystem::path> files;
            for (const CompositionPiece& piece : composition.pieces) {
                if (stopped.stop_requested()) {
                    return;
                }
                if (files.insert(piece.file).second) {
                    probeMovie(piece.file);
                }
            }
            if (stopped.stop_requested()) {
                return;
            }
            std::unique_ptr<PulseAudioOutput> output;
            if (!composition.piecesOf(MediaKind::audio).empty()) {
                try {
                    output = std::make_unique<PulseAudioOutput>(kSampleRate, kChannels);
                } catch (const AudioError& error) {
                    logger.warning(std::string("Playing without sound: ") + error.what());
                }
            }
            auto engine = std::make_shared<Engine>(std::move(output));
            engine->composition = std::move(composition);
            engine->duration = engine->composition.duration().seconds();
            engine->hasVideo = !engine->composition.piecesOf(MediaKind::video).empty();
            engine->clock.setDuration(engine->duration);
            engine->post = post;
            post([engine](MediaPlayer& player) { player.loaded(engine); });
        } catch (const MediaError& error) {
            post([message = std::string(error.what())](MediaPlayer& player) { player.loadFailed(message); });
        }
    });
}

MediaPlayer::~MediaPlayer()
{
    // The load and the engine's threads end on their own once told; what they hold lives
    // until they have (a late load's notice finds no player and is dropped).
    loading_.request_stop();
    if (engine_) {
        engine_->requestStop();
        // Joined on the worker pool, away from the main thread: a thread may be in the
        // middle of decoding a large picture, or of a read the file system holds up, and
        // the main thread must not wait for either. The pool runs this before the process
        // exits.
        runInBackground([engine = std::move(engine_)] { engine->join(); });
    }
}

void MediaPlayer::loaded(std::shared_ptr<Engine> engine)
{
    engine_ = std::move(engine);
    engine_->gain = muted_ ? 0.0f : volume_;
    engine_->pictureSize = pictureSize_;
    engine_->pictureArea = pictureArea_;
    item_->markReady(engine_->composition);
    Engine& e = *engine_;
    e.decodingThread = std::thread([&e] { e.runDecoding(); });
    e.videoThread = std::thread([&e] { e.runVideo(); });
    if (e.output) {
        e.soundThread = std::thread([&e] { e.runSound(); });
    }
    pendingTime_ = std::clamp(pendingTime_, 0.0, e.duration);
    startVideoRun(MediaTime::fromSeconds(pendingTime_, 1'000'000'000));
    restartSound(pendingTime_, rate_ > 0);
    if (rate_ > 0) {
        startTimers();
    }
}

void MediaPlayer::loadFailed(const std::string& error)
{
    logger.error("Couldn't load an item: " + error);
    rate_ = 0;
    item_->markFailed(error);
    for (auto& [run, completion] : std::exchange(seekCompletions_, {})) {
        if (completion) {
            completion(false);
        }
    }
}

void MediaPlayer::failedWhilePlaying(const std::string& error)
{
    if (item_->status() == PlayerItem::Status::failed) {
        return;
    }
    logger.error("Playback failed: " + error);
    setRate(0);
    item_->markFailed(error);
}

bool MediaPlayer::pictureReady() const
{
    return !engine_->hasVideo || (shownRun_ >= videoRun_ && !waitingSeek_);
}

void MediaPlayer::startVideoRun(MediaTime start)
{
    Engine& e = *engine_;
    {
        std::lock_guard lock(e.mutex);
        e.videoRun = ++videoRun_;
        e.videoStart = start;
    }
    e.wake.notify_all();
}

void MediaPlayer::startClock()
{
    Engine& e = *engine_;
    {
        std::lock_guard lock(e.mutex);
        e.clockStartWanted = true;
        if (!e.hasVideo) {
            e.startWantedClock(); // no pictures to decode ahead
        }
    }
    // A clock about to run lets the decoding thread run ahead.
    e.wake.notify_all();
}

void MediaPlayer::stopClock()
{
    Engine& e = *engine_;
    std::lock_guard lock(e.mutex);
    e.clockStartWanted = false;
    e.clock.pause();
}

void MediaPlayer::restartSound(double time, bool running)
{
    Engine& e = *engine_;
    if (rate_ > 0) {
        runRate_ = rate_;
    }
    // The sound, and with it the clock, waits for the run's first picture: decoding it
    // after opening a file or seeking can take longer than the sound needs to start, and
    // the pictures in between would be skipped.
    const bool starts = running && pictureReady();
    std::optional<std::uint64_t> generation;
    if (e.output && e.output->failure().empty()) {
        generation = e.output->reset();
        e.output->setCorked(!starts);
    }
    {
        // A start still waiting for its pictures would run the clock of the new run early.
        std::lock_guard lock(e.mutex);
        e.clockStartWanted = false;
        e.clock.restart(time, runRate_, starts, generation);
    }
    if (generation) {
        {
            std::lock_guard lock(e.mutex);
            ++e.soundRun;
            e.soundGeneration = *generation;
            e.soundStart = MediaTime::fromSeconds(time, 1'000'000'000);
            e.soundRate = runRate_;
        }
        e.wake.notify_all();
    }
}

void MediaPlayer::setRate(float rate)
{
    if (rate > 0 && std::isfinite(rate)) {
        rate = std::clamp(rate, kSlowestRate, kFastestRate);
    }
    if (!(rate > 0) || !std::isfinite(rate)) {
        if (rate_ > 0 && engine_) {
            if (engine_->output) {
                engine_->output->setCorked(true);
            }
            stopClock();
        }
        rate_ = 0;
        stopTimers();
        notifyObservers();
        return;
    }
    const bool wasPaused = rate_ == 0;
    rate_ = rate;
    if (!engine_) {
        return;
    }
    if (wasPaused && rate == runRate_) {
        if (pictureReady()) {
            startClock();
        }
    } else {
        restartSound(engine_->clock.now(), true);
    }
    engine_->wake.notify_all();
    startTimers();
    notifyObservers();
}

void MediaPlayer::setVolume(float volume)
{
    volume_ = volume;
    if (engine_) {
        engine_->gain = muted_ ? 0.0f : volume_;
    }
}

void MediaPlayer::setMuted(bool muted)
{
    muted_ = muted;
    setVolume(volume_);
}

void MediaPlayer::seek(MediaTime time, SeekCompletion completion)
{
    const double seconds = std::isfinite(time.seconds()) ? std::max(0.0, time.seconds()) : 0.0;
    if (!engine_) {
        pendingTime_ = seconds;
        if (completion) {
            seekCompletions_.emplace_back(videoRun_ + 1, std::move(completion));
        }
        notifyObservers();
        return;
    }
    Engine& e = *engine_;
    const double target = std::min(seconds, e.duration);
    // The exact time as given: a round trip through seconds can land a hair before a frame.
    const MediaTime start =
        target == seconds && time >= MediaTime::zero() ? time : MediaTime::fromSeconds(target, 1'000'000'000);
    if (e.hasVideo && shownRun_ < videoRun_) {
        // The current run is still finding its picture: this seek waits, replacing one
        // that waited before it.
        if (waitingSeek_) {
            const std::uint64_t waiting = videoRun_ + 1;
            std::vector<SeekCompletion> overtaken;
            std::erase_if(seekCompletions_, [&](auto& entry) {
                if (entry.first != waiting) {
                    return false;
                }
                overtaken.push_back(std::move(entry.second));
                return true;
            });
            for (const SeekCompletion& each : overtaken) {
                each(false);
            }
        }
        waitingSeek_ = start;
        if (completion) {
            seekCompletions_.emplace_back(videoRun_ + 1, std::move(completion));
        }
    } else {
        startVideoRun(start);
        if (completion) {
            seekCompletions_.emplace_back(videoRun_, std::move(completion));
        }
    }
    restartSound(target, rate_ > 0);
    e.wake.notify_all();
    notifyObservers();
}

void MediaPlayer::runPresented(std::uint64_t run)
{
    shownRun_ = std::max(shownRun_, run);
    if (run == videoRun_ && waitingSeek_) {
        startVideoRun(*std::exchange(waitingSeek_, std::nullopt));
    }
    if (run == videoRun_ && rate_ > 0 && !engine_->clock.running()) {
        startClock();
    }
    std::vector<std::pair<std::uint64_t, SeekCompletion>> due;
    auto kept = std::partition(seekCompletions_.begin(), seekCompletions_.end(),
                               [run](const auto& entry) { return entry.first > run; });
    std::move(kept, seekCompletions_.end(), std::back_inserter(due));
    seekCompletions_.erase(kept, seekCompletions_.end());
    for (auto& [seekRun, completion] : due) {
        // A run that a waiting seek followed at once was overtaken too.
        completion(seekRun == run && run == videoRun_);
    }
}

MediaTime MediaPlayer::currentTime() const
{
    const double seconds = engine_ ? engine_->clock.now() : pendingTime_;
    return MediaTime::fromSeconds(seconds, 1'000'000'000);
}

int MediaPlayer::addPeriodicTimeObserver(MediaTime interval, TimeObserver observer)
{
    const int token = nextObserverToken_++;
    Observer& entry = observers_[token];
    entry.interval = interval.seconds() > 0 ? interval : MediaTime{1, 60};
    entry.callback = std::move(observer);
    entry.timer = new QTimer(this);
    entry.timer->setSingleShot(true);
    entry.timer->setTimerType(Qt::PreciseTimer);
    connect(entry.timer, &QTimer::timeout, this, [this, token] {
        const auto found = observers_.find(token);
        if (found == observers_.end()) {
            return;
        }
        scheduleObserver(found->second);
        const TimeObserver callback = found->second.callback;
        callback(currentTime());
    });
    if (rate_ > 0 && engine_) {
        entry.nextDue = hostTimeToSeconds(hostTimeNow());
        scheduleObserver(entry);
    }
    return token;
}

void MediaPlayer::removeTimeObserver(int token)
{
    const auto found = observers_.find(token);
    if (found != observers_.end()) {
        found->second.timer->deleteLater();
        observers_.erase(found);
    }
}

void MediaPlayer::scheduleObserver(Observer& observer)
{
    // Deadlines advance by the exact interval, so that whole milliseconds average out to it.
    const double now = hostTimeToSeconds(hostTimeNow());
    observer.nextDue = std::max(observer.nextDue + observer.interval.seconds(), now);
    observer.timer->start(static_cast<int>(std::ceil((observer.nextDue - now) * 1000)));
}

void MediaPlayer::startTimers()
{
    const double now = hostTimeToSeconds(hostTimeNow());
    for (auto& [token, observer] : observers_) {
        if (!observer.timer->isActive()) {
            observer.nextDue = now;
            scheduleObserver(observer);
        }
    }
    endTimer_->start();
}

void MediaPlayer::stopTimers()
{
    for (auto& [token, observer] : observers_) {
        observer.timer->stop();
    }
    endTimer_->stop();
}

void MediaPlayer::notifyObservers()
{
    // Delivered as a separate step, as a jump in time is.
    QMetaObject::invokeMethod(this, [this] {
        const MediaTime now = currentTime();
        std::vector<TimeObserver> callbacks;
        for (auto& [token, observer] : observers_) {
            callbacks.push_back(observer.callback);
        }
        for (const TimeObserver& callback : callbacks) {
            callback(now);
        }
    }, Qt::QueuedConnection);
}

void MediaPlayer::checkEnd()
{
    if (engine_ && rate_ > 0 && engine_->clock.now() >= engine_->duration) {
        setRate(0);
        emit playedToEnd();
    }
}

MediaPlayer::VideoFrame MediaPlayer::currentVideoFrame() const
{
    if (!engine_) {
        return {};
    }
    std::lock_guard lock(engine_->mutex);
    return {engine_->frameImage, engine_->frameTime, engine_->frameArea};
}

void MediaPlayer::setPictureSize(QSize size, QRect area)
{
    if (size == pictureSize_ && area == pictureArea_) {
        return;
    }
    // An empty size is the video's own, larger than any other: going from it to a smaller
    // one needs no new picture.
    const bool larger = !pictureSize_.isEmpty() && (size.isEmpty() || size.width() > pictureSize_.width() ||
                                                    size.height() > pictureSize_.height());
    const bool moved = area != pictureArea_;
    pictureSize_ = size;
    pictureArea_ = area;
    if (!engine_) {
        return;
    }
    {
        std::lock_guard lock(engine_->mutex);
        engine_->pictureSize = size;
        engine_->pictureArea = area;
    }
    // Playing, the next pictures come as asked anyway; paused, the one on screen would stay
    // blurred or miss what is now shown.
    if ((larger || moved) && rate_ == 0 && engine_->hasVideo) {
        seek(currentTime());
    }
}

MediaPlayer::Statistics MediaPlayer::statistics() const
{
    if (!engine_) {
        return {};
    }
    std::lock_guard lock(engine_->mutex);
    return engine_->statistics;
}

} // namespace tavren
