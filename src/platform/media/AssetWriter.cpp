#include "platform/media/AssetWriter.h"

#include "platform/FileIO.h"
#include "platform/Logger.h"
#include "platform/media/BgraToYuv.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieBoxes.h"
#include "platform/media/PaddedImage.h"
#include "platform/media/RowBands.h"
#include "platform/media/VaapiFrames.h"

#include <QImage>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace tavren {
namespace {

constexpr Logger logger("AssetWriter");

using namespace media;

// Video time base of the encoders: fine enough for host-clock stamps, and a whole
// number of ticks per frame at every usual frame rate (24, 25, 30, 50, 60, 120 ...).
constexpr AVRational kVideoTimeBase{1, 90000};
// Converted frames waiting for the encoder before the input reports itself busy: about
// 64 MB, so that an encoder that stalls briefly (starting up, a busy machine) costs no
// frames, but at least a few frames at any size.
constexpr std::int64_t kPendingVideoBytes = 64 << 20;
constexpr int kMinPendingVideoFrames = 4;
constexpr int kMaxPendingAudioFrames = 96;
// Audio stamps may wobble this much (in seconds) before a gap is filled or an overlap dropped.
constexpr double kAudioSlack = 0.02;
constexpr int kMaxSide = kMaxFrameSide;
// x264's constant quality for live sources, of the pictures between key frames, by the
// rate's bits per pixel per second: the recording qualities' 4, 8 and 12. At 4 the rate
// holds a screen about at 18 (a 640x420 window of text, a ball and changing numbers at 60
// fps: 55.6-56.3 dB, where 20 gave 54.9); a higher rate with the same constant quality
// would leave its bits unused and its pictures as they were.
constexpr struct {
    int maxBitsPerPixel;
    const char* crf;
} kLiveQualities[] = {{4, "18"}, {8, "16"}, {INT32_MAX, "13"}};
// The settings of a live source beyond the preset. Key frames get half the quantiser step
// of the others: every later picture of their second builds on them, so a still screen's
// text comes out of the key frame all but lossless while what moves costs fewer bits.
// Scene cuts would add key frames the timing does not ask for; adaptive quantisation
// would move bits from text to flat areas, where a screen needs none.
// No look-ahead queue: pictures leave the encoder as soon as they are coded.
constexpr const char* kLiveParams = "ipratio=2:scenecut=0:aq-mode=0:sync-lookahead=0";
// Below this many pixels a second (a quarter of a 1080p60 display) the encoder can afford
// more work per picture: eight reference pictures, so that what a moving object uncovers
// is found in a picture from before it passed instead of being coded afresh, trellis
// quantisation, and every partition size, which codes the fine edges of text in smaller
// blocks. Its colour gets a finer quantiser than its brightness: coloured text and lines
// keep their edges, at little cost on a screen's flat areas (the 640x420 window above,
// at the same constant quality and rate: 53.3 dB without the last two, 54.8 dB with them).
// Above it, motion is searched in whole pixels only (which is how a screen moves) and
// without weighted prediction, which keeps a 1080p60 display within two cores.
//
// A light source splits each picture across the threads: frame threads hold a picture per
// thread before the first comes out, which at a starved capture's few pictures a second
// would keep seconds of recording out of the file, and out of what a crash leaves. Two
// threads, so two slices: each slice is coded apart from the others, and x264's own count
// (twelve slices on eight cores) cost a 640x420 window of text 2 dB at the same rate, while
// two threads keep up with it at a third of a core. A heavy one codes whole pictures on
// threads of their own instead, one per core the recorder may run on and at most
// kMaxLiveFrameThreads: a picture split across threads is done only when its slowest
// slice is, so on a busy machine every thread that waits for a core holds up
// the whole picture (a 1080p60 display at a load of 10 on eight cores: 20 ms a picture
// with slices against 10 ms with frame threads, and a quarter of its frames lost to the
// full queue before the encoder). Four threads hold 50 ms of a 60 fps recording.
constexpr const char* kLightLiveParams = ":sliced-threads=1:ref=8:trellis=1:partitions=all:chroma-qp-offset=-6";
constexpr std::int64_t kLightPixelRate = std::int64_t{1920} * 1080 * 60 / 4;
constexpr int kLightLiveThreads = 2;
constexpr int kMaxLiveFrameThreads = 4;
// A heavy source's pictures are converted to the encoder's form in this many bands at most,
// one per core the recorder may use: on one thread a 1080p picture takes 5-7 ms, and on a
// busy machine often more than a picture's time, while the captured pictures wait in the
// capture's few shared images (at a load of 30, 137 of 1200 frames lost for want of a free
// one, more than the full encoder queue lost).
constexpr int kMaxLiveConversionBands = 4;
// The rate's buffer, in seconds of the rate: over any span the file holds at most the
// rate's worth of it and this much more, and over a long recording no more than the rate.
// A key frame of a page of text takes half a second's worth of the rate or more, and x264,
// which plans without looking ahead, coarsens a picture that would take a large part of
// the buffer: with two seconds, the key frames of a small window of text came out coarser
// than its constant quality asks (and every picture until the next one builds on them).
constexpr int kLiveRateWindowSeconds = 3;

const char* muxerName(MediaFileType type)
{
    switch (type) {
    case MediaFileType::quickTimeMovie: return "mov";
    case MediaFileType::appleM4A: return "ipod";
    case MediaFileType::mpeg4: return "mp4";
    }
    return "mp4";
}

// QuickTime movies take either codec (recordings made before H.264 carry HEVC); MPEG-4
// files are the export's, for players that may know only H.264.
bool carries(MediaFileType type, VideoCodec codec)
{
    switch (type) {
    case MediaFileType::quickTimeMovie: return true;
    case MediaFileType::mpeg4: return codec == VideoCodec::h264;
    case MediaFileType::appleM4A: return false;
    }
    return false;
}

const char* encoderName(VideoCodec codec) { return codec == VideoCodec::hevc ? "libx265" : "libx264"; }
const char* vaapiEncoderName(VideoCodec codec) { return codec == VideoCodec::hevc ? "hevc_vaapi" : "h264_vaapi"; }

int evenUp(int side) { return side + (side & 1); }

// The cores this process may run on (fewer than the machine has when it is held to some).
int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) {
        return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    }
    return std::max(1, CPU_COUNT(&cores));
}

// Frames of one format and size whose buffers return when the encoder lets go of them: a
// stream of pictures reuses a few buffers instead of fresh pages the system has to clear.
class FramePool {
public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool() { av_buffer_pool_uninit(&pool_); } // buffers still out free themselves

    // Throws MediaError when memory runs out.
    FramePtr take(AVPixelFormat format, int width, int height)
    {
        const int size = av_image_get_buffer_size(format, width, height, kAlignment);
        if (size < 0) {
            throw MediaError("Couldn't size a video frame: " + errorText(size));
        }
        if (!pool_ || format != format_ || width != width_ || height != height_) {
            av_buffer_pool_uninit(&pool_);
            // The encoders' and libswscale's vector code may load or store past the last row.
            pool_ = av_buffer_pool_init(static_cast<std::size_t>(size) + kPaddedTailBytes, nullptr);
            format_ = format;
            width_ = width;
            height_ = height;
        }
        FramePtr frame = makeFrame();
        frame->buf[0] = pool_ ? av_buffer_pool_get(pool_) : nullptr;
        if (!frame->buf[0]) {
            throw MediaError("Couldn't allocate a video frame: out of memory");
        }
        const int laidOut =
            av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, format, width, height, kAlignment);
        if (laidOut < 0) {
            throw MediaError("Couldn't lay out a video frame: " + errorText(laidOut));
        }
        frame->format = format;
        frame->width = width;
        frame->height = height;
        return frame;
    }

private:
    static constexpr int kAlignment = 64; // as av_frame_get_buffer aligns, for the encoder's vector code

    AVBufferPool* pool_ = nullptr;
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    int width_ = 0;
    int height_ = 0;
};

// One unit of work for the writer thread, in append order.
struct Job {
    enum class Kind { frame, endOfInput } kind = Kind::frame;
    int track = 0;
    FramePtr frame;
    std::int64_t duration = 0; // video: ticks of kVideoTimeBase
};

struct Track {
    bool isVideo = false;
    VideoSettings video;
    AudioSettings audio;
    AVStream* stream = nullptr;
    CodecContextPtr codec;
    bool finished = false; // caller side: markAsFinished seen
    int pending = 0;       // jobs queued and not yet encoded (guarded by the writer's mutex)
    int maxPending = kMaxPendingAudioFrames;

    // Video, caller side: the frame waits for the next one, which sets its duration.
    FrameScaler scaler;
    FramePool pictures;
    FramePtr held;
    std::int64_t lastPts = INT64_MIN;
    std::int64_t lastDuration = 0;

    // Audio, caller side.
    SwrPtr resampler;
    int resamplerKey[2] = {};
    AVAudioFifo* fifo = nullptr;
    std::int64_t nextSample = INT64_MIN; // position of the fifo's end, in samples from session start
    std::int64_t fifoStart = 0;          // position of the fifo's first sample

    // Writer thread: durations by presentation time, since packets leave in decode order.
    std::unordered_map<std::int64_t, std::int64_t> durations;
    // Writer thread: the presentation time from which the next frame is made a key frame,
    // and the frames sent to the encoder since the last key frame.
    std::int64_t nextForcedKeyFrame = INT64_MIN;
    int framesSinceKeyFrame = 0;
    // Writer thread: a sample of the track is in the file.
    bool started = false;
    // Set when a graphics device encodes: pictures go up to it on the writer thread.
    std::optional<VaapiFrames> device;
    // Caller side: the threads that convert a heavy live source's pictures in bands.
    std::unique_ptr<RowBands> bands;

    ~Track()
    {
        if (fifo) {
            av_audio_fifo_free(fifo);
        }
    }
};

class FFmpegAssetWriter final : public AssetWriter {
public:
    FFmpegAssetWriter(std::filesystem::path path, MediaFileType type) : path_(std::move(path)), type_(type)
    {
        AVFormatContext* raw = nullptr;
        const int result = avformat_alloc_output_context2(&raw, nullptr, muxerName(type), path_.c_str());
        if (result < 0 || !raw) {
            throw MediaError("Couldn't create a writer for \"" + path_.string() + "\": " + errorText(result));
        }
        format_ = raw;
        const auto folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            avformat_free_context(format_);
            throw MediaError("Couldn't create a writer for \"" + path_.string() + "\": the folder does not exist");
        }
    }

    ~FFmpegAssetWriter() override
    {
        if (status() == Status::writing || status() == Status::unknown) {
            cancelWriting();
        }
        stopThread();
        closeFile();
        tracks_.clear();
        avformat_free_context(format_);
    }

    const std::filesystem::path& outputPath() const override { return path_; }
    MediaFileType fileType() const override { return type_; }

    void setMovieFragmentInterval(MediaTime interval) override
    {
        if (status() == Status::unknown && type_ != MediaFileType::mpeg4) {
            fragmentInterval_ = interval;
        }
    }

    bool canApplySettings(const VideoSettings& s) const override
    {
        if (!carries(type_, s.codec)) {
            return false;
        }
        if (s.width < 1 || s.height < 1 || s.width > kMaxSide || s.height > kMaxSide) {
            return false;
        }
        if (s.expectedFrameRate < 1 || s.expectedFrameRate > 1000 || s.maxKeyFrameInterval < 0) {
            return false;
        }
        if (s.profileLevel && s.codec == VideoCodec::h264 &&
            std::find(std::begin(kH264Profiles), std::end(kH264Profiles), *s.profileLevel) == std::end(kH264Profiles)) {
            return false;
        }
        return avcodec_find_encoder_by_name(encoderName(s.codec)) != nullptr;
    }

    bool canApplySettings(const AudioSettings& s) const override
    {
        static constexpr int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
        if (std::find(std::begin(rates), std::end(rates), s.sampleRate) == std::end(rates)) {
            return false;
        }
        if (s.channels < 1 || s.channels > 2) {
            return false;
        }
        // AAC carries at most 6144 bits per channel per 1024-sample frame.
        const std::int64_t ceiling = std::int64_t{6144} * s.channels * s.sampleRate / 1024;
        return s.bitRate <= ceiling && (s.bitRate <= 0 || s.bitRate >= 8000 * s.channels);
    }

    bool canAddInput(const VideoSettings& s) const override
    {
        return status() == Status::unknown && !hasTrack(true) && canApplySettings(s);
    }
    bool canAddInput(const AudioSettings& s) const override
    {
        return status() == Status::unknown && !hasTrack(false) && canApplySettings(s);
    }

    Input addInput(const VideoSettings& s) override
    {
        if (!canAddInput(s)) {
            throw MediaError("The writer for \"" + path_.string() + "\" cannot take this video input");
        }
        auto track = std::make_unique<Track>();
        track->isVideo = true;
        track->video = s;
        tracks_.push_back(std::move(track));
        return static_cast<Input>(tracks_.size() - 1);
    }

    Input addInput(const AudioSettings& s) override
    {
        if (!canAddInput(s)) {
            throw MediaError("The writer for \"" + path_.string() + "\" cannot take this audio input");
        }
        auto track = std::make_unique<Track>();
        track->audio = s;
        tracks_.push_back(std::move(track));
        return static_cast<Input>(tracks_.size() - 1);
    }

    bool startWriting() override
    {
        if (status() != Status::unknown) {
            return false;
        }
        try {
            if (tracks_.empty()) {
                throw MediaError("no inputs were added");
            }
            for (auto& track : tracks_) {
                track->isVideo ? openVideo(*track) : openAudio(*track);
            }
            openFile();
        } catch (const MediaError& error) {
            fail(error.what());
            closeFile();
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
            return false;
        }
        setStatus(Status::writing);
        thread_ = std::thread([this] {
            // Named so that a profile tells the encoder (and the threads it starts) apart.
            pthread_setname_np(pthread_self(), "AssetWriter");
            run();
        });
        return true;
    }

    void startSession(MediaTime time) override
    {
        if (status() == Status::writing && !sessionStart_) {
            sessionStart_ = time;
        }
    }

    void endSession(MediaTime time) override
    {
        if (status() == Status::writing && sessionStart_ && !sessionEnd_) {
            sessionEnd_ = time;
        }
    }

    bool isReadyForMoreMediaData(Input input) const override
    {
        if (!validInput(input) || status() != Status::writing) {
            return false;
        }
        const Track& track = *tracks_[input];
        std::lock_guard lock(mutex_);
        return !track.finished && track.pending < track.maxPending;
    }

    bool appendVideoFrame(Input input, const QImage& image, MediaTime time) override
    {
        if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied &&
            image.format() != QImage::Format_RGB32) {
            return false;
        }
        return appendVideoFrame(input, BgraFrame{image.constBits(), image.width(), image.height(),
                                                 static_cast<int>(image.bytesPerLine())},
                                time);
    }

    bool appendVideoFrame(Input input, const BgraFrame& frame, MediaTime time) override
    {
        if (!acceptsSample(input, true) || !frame.pixels || frame.width < 1 || frame.height < 1 ||
            frame.width > kMaxSide || frame.height > kMaxSide || frame.bytesPerRow < frame.width * 4) {
            return false;
        }
        Track& track = *tracks_[input];
        if (time < *sessionStart_ || (sessionEnd_ && time > *sessionEnd_)) {
            return true; // outside the session: accepted and not shown, as the time line says
        }
        const std::int64_t pts = (time - *sessionStart_).rescaled(kVideoTimeBase.den);
        if (pts <= track.lastPts) {
            return false;
        }
        try {
            FramePtr converted = track.pictures.take(track.codec->pix_fmt, track.codec->width, track.codec->height);
            convert(track, frame, *converted);
            padOddEdges(*converted, track.video.width, track.video.height);
            converted->pts = pts;
            if (track.held) {
                track.lastDuration = pts - track.held->pts;
                enqueue(input, std::move(track.held), track.lastDuration);
            }
            track.held = std::move(converted);
            track.lastPts = pts;
        } catch (const MediaError& error) {
            fail(error.what());
            return false;
        }
        return true;
    }

    bool appendAudio(Input input, const AudioSamples& samples, MediaTime time) override
    {
        if (!acceptsSample(input, false) || !samples.data || samples.frames < 0 || samples.channels < 1 ||
            samples.channels > 8 || samples.sampleRate < 1000 || samples.sampleRate > 384000) {
            return false;
        }
        Track& track = *tracks_[input];
        try {
            std::vector<std::vector<float>> planes = resample(track, samples);
            const int rate = track.audio.sampleRate;
            const int produced = planes.empty() ? 0 : static_cast<int>(planes[0].size());
            std::int64_t position = (time - *sessionStart_).rescaled(rate);
            int skip = 0;
            if (position < 0) {
                skip = static_cast<int>(std::min<std::int64_t>(-position, produced));
                position += skip;
            }
            if (track.nextSample == INT64_MIN) {
                // A recording's sound starts with the file, silent until its first samples:
                // a sound that comes after the first fragment went out would otherwise be a
                // track that starts after the index, which readers measure differently.
                track.nextSample = track.fifoStart = fragmented() ? 0 : position;
            }
            const auto slack = static_cast<std::int64_t>(kAudioSlack * rate);
            if (position > track.nextSample + slack) {
                writeSilence(track, position - track.nextSample);
            } else if (position < track.nextSample - slack) {
                skip += static_cast<int>(std::min<std::int64_t>(track.nextSample - position, produced - skip));
            }
            int count = produced - skip;
            if (sessionEnd_) {
                const std::int64_t end = (*sessionEnd_ - *sessionStart_).rescaled(rate);
                count = static_cast<int>(std::clamp<std::int64_t>(end - track.nextSample, 0, count));
            }
            if (count > 0) {
                std::vector<void*> pointers;
                for (auto& plane : planes) {
                    pointers.push_back(plane.data() + skip);
                }
                check(av_audio_fifo_write(track.fifo, pointers.data(), count), "Couldn't buffer audio");
                track.nextSample += count;
            }
            drainFifo(input, false);
        } catch (const MediaError& error) {
            fail(error.what());
            return false;
        }
        return true;
    }

    void markAsFinished(Input input) override
    {
        if (!validInput(input) || status() != Status::writing || tracks_[input]->finished) {
            return;
        }
        try {
            flushInput(input);
        } catch (const MediaError& error) {
            fail(error.what());
        }
    }

    bool finishWriting() override
    {
        if (status() != Status::writing) {
            if (status() == Status::failed) {
                stopThread(); // it may still be cutting the file back to its whole fragments
            }
            return status() == Status::completed;
        }
        for (Input input = 0; input < static_cast<Input>(tracks_.size()); ++input) {
            markAsFinished(input);
        }
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return threadEnded_; });
        }
        stopThread();
        if (status() == Status::failed) {
            closeFile();
            return false;
        }
        const int result = av_write_trailer(format_);
        closeFile();
        if (result < 0) {
            fail("Couldn't complete \"" + path_.string() + "\": " + errorText(result));
            return false;
        }
        setStatus(Status::completed);
        return true;
    }

    void cancelWriting() override
    {
        const Status current = status();
        if (current == Status::completed || current == Status::failed || current == Status::cancelled) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        wake_.notify_all();
        stopThread();
        closeFile();
        if (current == Status::writing) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
        setStatus(Status::cancelled);
    }

    Status status() const override
    {
        std::lock_guard lock(mutex_);
        return status_;
    }

    std::string error() const override
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    static constexpr const char* kH264Profiles[] = {"baseline", "main", "high"};

    static void check(int result, const std::string& what)
    {
        if (result < 0) {
            throw MediaError(what + ": " + errorText(result));
        }
    }

    bool fragmented() const
    {
        return type_ != MediaFileType::mpeg4 && fragmentInterval_ && fragmentInterval_->value > 0;
    }

    bool validInput(Input input) const { return input >= 0 && input < static_cast<Input>(tracks_.size()); }

    bool hasTrack(bool video) const
    {
        return std::any_of(tracks_.begin(), tracks_.end(), [video](const auto& t) { return t->isVideo == video; });
    }

    bool acceptsSample(Input input, bool video) const
    {
        return validInput(input) && tracks_[input]->isVideo == video && !tracks_[input]->finished &&
               status() == Status::writing && sessionStart_.has_value();
    }

    void setStatus(Status status)
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }

    void fail(const std::string& message)
    {
        {
            std::lock_guard lock(mutex_);
            if (status_ == Status::failed || status_ == Status::cancelled) {
                return;
            }
            status_ = Status::failed;
            error_ = message;
        }
        logger.info(message);
        wake_.notify_all();
    }

    // The first encoder that opens, in the order the header gives: the devices', then the
    // software one, which fails writing only when it does not open either.
    void openVideo(Track& track)
    {
        const VideoSettings& s = track.video;
        std::optional<VideoCodec> codec;
        for (const auto& device : s.hardwareDevices) {
            if ((codec = openOnDevice(track, device))) {
                break;
            }
        }
        if (!codec) {
            openSoftwareVideo(track);
            codec = s.codec;
            logger.info(std::string("Encoding video with ") + encoderName(s.codec));
        }
        AVCodecContext* c = track.codec.get();
        const std::int64_t frameBytes = std::int64_t{c->width} * c->height * 3 / 2;
        track.maxPending =
            s.maxPendingFrames > 0
                ? s.maxPendingFrames
                : static_cast<int>(std::max<std::int64_t>(kMinPendingVideoFrames, kPendingVideoBytes / frameBytes));
        if (s.liveSource && !isLight(s)) {
            track.bands = std::make_unique<RowBands>(std::min(usableCores(), kMaxLiveConversionBands));
        }
        track.stream = newStream(track);
        // QuickTime's own tag for HEVC, the one players look for; H.264 keeps the muxer's 'avc1'.
        if (*codec == VideoCodec::hevc) {
            track.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        }
        track.stream->avg_frame_rate = c->framerate;
        setDisplayTransform(*track.stream, s.transform);
    }

    // The codec of the first of the device's encoders that opens: HEVC where the file
    // carries it, then H.264; nothing when none does.
    std::optional<VideoCodec> openOnDevice(Track& track, const std::filesystem::path& device)
    {
        try {
            track.device.emplace(device, evenUp(track.video.width), evenUp(track.video.height));
        } catch (const MediaError& error) {
            logger.info("The graphics device " + device.string() + " is not used: " + error.what());
            return std::nullopt;
        }
        for (const VideoCodec codec : {VideoCodec::hevc, VideoCodec::h264}) {
            if (!carries(type_, codec)) {
                continue;
            }
            // Some devices have only their fixed-function encoder, which is opened apart.
            for (const bool lowPower : {false, true}) {
                const std::string name = std::string(vaapiEncoderName(codec)) + (lowPower ? " (low power)" : "");
                try {
                    openHardwareVideo(track, codec, lowPower);
                    logger.info("Encoding video with " + name + " on " + device.string());
                    return codec;
                } catch (const MediaError& error) {
                    logger.info(name + " does not open on " + device.string() + ": " + error.what());
                    track.codec.reset();
                }
            }
        }
        track.device.reset();
        return std::nullopt;
    }

    // What every encoder of the track is told alike: size, clock, key frames, colours.
    void configureVideo(AVCodecContext& c, const VideoSettings& s) const
    {
        c.width = evenUp(s.width);
        c.height = evenUp(s.height);
        c.pix_fmt = AV_PIX_FMT_YUV420P;
        c.time_base = kVideoTimeBase;
        c.framerate = AVRational{s.expectedFrameRate, 1};
        c.gop_size = s.maxKeyFrameInterval > 0 ? s.maxKeyFrameInterval : s.expectedFrameRate;
        c.thread_count = 0;
        c.colorspace = AVCOL_SPC_BT709;
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_BT709;
        c.color_range = AVCOL_RANGE_MPEG;
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
            c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
    }

    // Fragments carry no edit list to undo the delay that reordering adds, so a
    // fragmented movie would start late by the reorder depth: it is written without.
    bool reordersFrames(const VideoSettings& s) const { return s.allowFrameReordering && !fragmented(); }

    void openHardwareVideo(Track& track, VideoCodec codec, bool lowPower)
    {
        const VideoSettings& s = track.video;
        const AVCodec* encoder = avcodec_find_encoder_by_name(vaapiEncoderName(codec));
        if (!encoder) {
            throw MediaError("this FFmpeg has no such encoder");
        }
        track.codec.reset(avcodec_alloc_context3(encoder));
        AVCodecContext* c = track.codec.get();
        configureVideo(*c, s);
        track.device->attach(*c);
        c->max_b_frames = reordersFrames(s) ? 2 : 0;
        if (s.averageBitRate > 0) {
            c->bit_rate = s.averageBitRate;
            if (s.liveSource) {
                // The device's rate control holds the ceiling over any second.
                c->rc_max_rate = s.averageBitRate;
                c->rc_buffer_size = static_cast<int>(std::min<std::int64_t>(s.averageBitRate, INT32_MAX));
            }
        }
        AVDictionary* options = nullptr;
        if (lowPower) {
            av_dict_set(&options, "low_power", "1", 0);
        }
        const int result = avcodec_open2(c, encoder, &options);
        av_dict_free(&options);
        check(result, "the encoder does not open");
    }

    void openSoftwareVideo(Track& track)
    {
        const VideoSettings& s = track.video;
        const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName(s.codec));
        if (!encoder) {
            throw MediaError(std::string("the encoder ") + encoderName(s.codec) + " is missing");
        }
        track.codec.reset(avcodec_alloc_context3(encoder));
        AVCodecContext* c = track.codec.get();
        configureVideo(*c, s);
        c->max_b_frames = reordersFrames(s) ? (s.codec == VideoCodec::h264 ? 3 : 2) : 0;
        AVDictionary* options = nullptr;
        // A picture marked as a key frame starts a new group that needs nothing before it.
        av_dict_set(&options, "forced-idr", "1", 0);
        if (s.averageBitRate > 0) {
            c->bit_rate = s.averageBitRate;
        }
        if (s.codec == VideoCodec::hevc) {
            // HEVC in software is only written for movies like the older recordings: the
            // fastest preset is the one that kept up with them.
            av_dict_set(&options, "preset", "ultrafast", 0);
            const std::string params = "log-level=error:keyint=" + std::to_string(c->gop_size) +
                                       ":min-keyint=" + std::to_string(c->gop_size) + ":scenecut=0" +
                                       ":bframes=" + std::to_string(c->max_b_frames);
            av_dict_set(&options, "x265-params", params.c_str(), 0);
        } else {
            av_dict_set(&options, "preset", s.liveSource ? "superfast" : "veryfast", 0);
            av_dict_set(&options, "profile", s.profileLevel.value_or("high").c_str(), 0);
            av_dict_set(&options, "x264-params", s.liveSource ? liveParams(s).c_str() : "scenecut=0", 0);
            if (s.liveSource) {
                c->thread_count = isLight(s) ? kLightLiveThreads : std::min(usableCores(), kMaxLiveFrameThreads);
            }
            c->keyint_min = c->gop_size;
            if (s.liveSource && s.averageBitRate > 0) {
                liveRateControl(*c, options, s);
            }
        }
        const int result = avcodec_open2(c, encoder, &options);
        av_dict_free(&options);
        check(result, "Couldn't open the video encoder");
    }

    // A live source is encoded at constant quality under a ceiling: a still screen, most of
    // a recording, costs few bits and keeps its text sharp, while the rate caps what motion
    // may take over any second. (An average rate instead spends the whole rate on a still
    // screen, and starves the motion that follows it.)
    static void liveRateControl(AVCodecContext& c, AVDictionary*& options, const VideoSettings& s)
    {
        const std::int64_t rate = s.averageBitRate;
        const std::int64_t bitsPerPixel = rate / std::max<std::int64_t>(1, std::int64_t{s.width} * s.height);
        const auto quality = std::find_if(std::begin(kLiveQualities), std::end(kLiveQualities),
                                          [&](const auto& q) { return bitsPerPixel <= q.maxBitsPerPixel; });
        c.bit_rate = 0;
        av_dict_set(&options, "crf", quality->crf, 0);
        c.rc_max_rate = rate;
        c.rc_buffer_size = static_cast<int>(std::min<std::int64_t>(rate * kLiveRateWindowSeconds, INT32_MAX));
    }

    static bool isLight(const VideoSettings& s)
    {
        return std::int64_t{s.width} * s.height * s.expectedFrameRate <= kLightPixelRate;
    }

    // x264's settings for a live source of this size and frame rate.
    static std::string liveParams(const VideoSettings& s)
    {
        return std::string(kLiveParams) + (isLight(s) ? kLightLiveParams : ":subme=0:weightp=0");
    }

    void openAudio(Track& track)
    {
        const AudioSettings& s = track.audio;
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!encoder) {
            throw MediaError("the AAC encoder is missing");
        }
        track.codec.reset(avcodec_alloc_context3(encoder));
        AVCodecContext* c = track.codec.get();
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = s.sampleRate;
        av_channel_layout_default(&c->ch_layout, s.channels);
        c->time_base = AVRational{1, s.sampleRate};
        c->bit_rate = s.bitRate > 0 ? s.bitRate : 64000 * s.channels;
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        check(avcodec_open2(c, encoder, nullptr), "Couldn't open the audio encoder");
        track.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, s.channels, c->frame_size * 4);
        if (!track.fifo) {
            throw MediaError("Out of memory for the audio buffer");
        }
        track.stream = newStream(track);
    }

    AVStream* newStream(Track& track)
    {
        AVStream* stream = avformat_new_stream(format_, nullptr);
        if (!stream) {
            throw MediaError("Couldn't add a track");
        }
        check(avcodec_parameters_from_context(stream->codecpar, track.codec.get()), "Couldn't describe a track");
        stream->time_base = track.codec->time_base;
        return stream;
    }

    void openFile()
    {
        check(avio_open(&format_->pb, path_.c_str(), AVIO_FLAG_WRITE),
              "Couldn't open \"" + path_.string() + "\" for writing");
        AVDictionary* options = nullptr;
        if (type_ == MediaFileType::mpeg4) {
            av_dict_set(&options, "movflags", "+faststart", 0);
        } else if (fragmented()) {
            // Self-contained fragments: everything up to the last complete fragment plays
            // even when the process dies mid-recording. The index goes out with the first
            // fragment rather than empty at the start, so that it can hold the edit that
            // hides the audio encoder's priming samples; otherwise every video frame would
            // show 21 ms late. The fragment index written at the end keeps seeking cheap.
            // Fragments are cut here, at the first sample one interval after the last cut.
            av_dict_set(&options, "movflags", "+frag_custom+delay_moov+default_base_moof", 0);
        }
        const int result = avformat_write_header(format_, &options);
        av_dict_free(&options);
        check(result, "Couldn't start \"" + path_.string() + "\"");
    }

    void closeFile()
    {
        if (format_->pb) {
            avio_closep(&format_->pb);
        }
    }

    // Frames of the track's own size (all of an export's and a recording's) only change
    // form, which the direct conversion does for about half of libswscale's cost;
    // larger ones are scaled down by libswscale.
    static void convert(Track& track, const BgraFrame& frame, AVFrame& converted)
    {
        if (frame.width == track.video.width && frame.height == track.video.height &&
            converted.format == AV_PIX_FMT_YUV420P) {
            const YuvPlanes planes{converted.data[0],     converted.data[1],     converted.data[2],
                                   converted.linesize[0], converted.linesize[1], converted.linesize[2]};
            if (!track.bands) {
                bgraToYuv420(frame.pixels, frame.bytesPerRow, frame.width, frame.height, planes);
                return;
            }
            track.bands->run(frame.height, 2, [&](int first, int end) {
                bgraToYuv420Rows(frame.pixels, frame.bytesPerRow, frame.width, frame.height, planes, first, end);
            });
            return;
        }
        const FramePtr source = wrapBgra(frame.pixels, frame.width, frame.height, frame.bytesPerRow);
        check(track.scaler.scale(*source, converted, track.video.width, track.video.height, AVCOL_SPC_BT709,
                                 AVCOL_RANGE_MPEG),
              "Couldn't convert a video frame");
    }

    // Repeats the last real column and row into the padding of an odd-sized picture.
    static void padOddEdges(AVFrame& frame, int width, int height)
    {
        if (width & 1) {
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
                row[width] = row[width - 1];
            }
        }
        if (height & 1) {
            std::uint8_t* last = frame.data[0] + static_cast<std::ptrdiff_t>(height - 1) * frame.linesize[0];
            std::memcpy(last + frame.linesize[0], last, static_cast<std::size_t>(evenUp(width)));
        }
    }

    std::vector<std::vector<float>> resample(Track& track, const AudioSamples& samples)
    {
        const int outRate = track.audio.sampleRate;
        const int outChannels = track.audio.channels;
        if (!track.resampler || track.resamplerKey[0] != samples.sampleRate || track.resamplerKey[1] != samples.channels) {
            AVChannelLayout inLayout{};
            AVChannelLayout outLayout{};
            av_channel_layout_default(&inLayout, samples.channels);
            av_channel_layout_default(&outLayout, outChannels);
            SwrContext* raw = nullptr;
            int result = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLTP, outRate, &inLayout,
                                             AV_SAMPLE_FMT_FLT, samples.sampleRate, 0, nullptr);
            track.resampler.reset(raw);
            if (result >= 0) {
                result = swr_init(raw);
            }
            check(result, "Couldn't set up audio conversion");
            track.resamplerKey[0] = samples.sampleRate;
            track.resamplerKey[1] = samples.channels;
        }
        const int capacity = swr_get_out_samples(track.resampler.get(), samples.frames);
        check(capacity, "Couldn't convert audio");
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(outChannels),
                                               std::vector<float>(static_cast<std::size_t>(capacity)));
        std::vector<std::uint8_t*> out;
        for (auto& plane : planes) {
            out.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
        }
        const auto* in = reinterpret_cast<const std::uint8_t*>(samples.data);
        const int produced = swr_convert(track.resampler.get(), out.data(), capacity, &in, samples.frames);
        check(produced, "Couldn't convert audio");
        for (auto& plane : planes) {
            plane.resize(static_cast<std::size_t>(produced));
        }
        return planes;
    }

    void writeSilence(Track& track, std::int64_t count)
    {
        const std::vector<float> zeros(static_cast<std::size_t>(std::min<std::int64_t>(count, 48000)), 0.0f);
        while (count > 0) {
            const int chunk = static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(zeros.size())));
            std::vector<void*> pointers(static_cast<std::size_t>(track.audio.channels), const_cast<float*>(zeros.data()));
            check(av_audio_fifo_write(track.fifo, pointers.data(), chunk), "Couldn't buffer audio");
            track.nextSample += chunk;
            count -= chunk;
        }
    }

    // Hands whole encoder frames (and, at the end, the short rest) to the writer thread.
    void drainFifo(Input input, bool all)
    {
        Track& track = *tracks_[input];
        const int frameSize = track.codec->frame_size;
        while (av_audio_fifo_size(track.fifo) >= frameSize || (all && av_audio_fifo_size(track.fifo) > 0)) {
            const int count = std::min(frameSize, av_audio_fifo_size(track.fifo));
            FramePtr frame = makeFrame();
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->nb_samples = count;
            frame->sample_rate = track.audio.sampleRate;
            check(av_channel_layout_copy(&frame->ch_layout, &track.codec->ch_layout), "Couldn't set up audio");
            check(av_frame_get_buffer(frame.get(), 0), "Couldn't allocate an audio frame");
            check(av_audio_fifo_read(track.fifo, reinterpret_cast<void**>(frame->data), count), "Couldn't read audio");
            frame->pts = track.fifoStart;
            track.fifoStart += count;
            enqueue(input, std::move(frame), count);
        }
    }

    void flushInput(Input input)
    {
        Track& track = *tracks_[input];
        if (track.isVideo && track.held) {
            std::int64_t duration = track.lastDuration > 0 ? track.lastDuration
                                                           : kVideoTimeBase.den / track.video.expectedFrameRate;
            if (sessionEnd_) {
                const std::int64_t end = (*sessionEnd_ - *sessionStart_).rescaled(kVideoTimeBase.den);
                duration = std::max<std::int64_t>(end - track.held->pts, 1);
            }
            enqueue(input, std::move(track.held), duration);
        } else if (!track.isVideo && track.fifo) {
            drainFifo(input, true);
        }
        track.finished = true;
        Job job;
        job.kind = Job::Kind::endOfInput;
        job.track = input;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    void enqueue(Input input, FramePtr frame, std::int64_t duration)
    {
        Job job;
        job.track = input;
        job.frame = std::move(frame);
        job.duration = duration;
        {
            std::lock_guard lock(mutex_);
            ++tracks_[input]->pending;
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    // The writer thread: encodes and muxes jobs in order until every input has ended,
    // the writer fails, or it is cancelled.
    void run()
    {
        std::size_t ended = 0;
        while (ended < tracks_.size()) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return cancelled_ || status_ == Status::failed || !jobs_.empty(); });
                if (cancelled_ || status_ == Status::failed) {
                    break;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            Track& track = *tracks_[job.track];
            try {
                if (job.kind == Job::Kind::endOfInput) {
                    encode(track, nullptr);
                    ++ended;
                } else {
                    if (track.isVideo) {
                        track.durations[job.frame->pts] = job.duration;
                        forceKeyFrameIfDue(track, *job.frame);
                        if (track.device) {
                            job.frame = track.device->upload(*job.frame);
                        }
                    }
                    encode(track, job.frame.get());
                }
            } catch (const MediaError& error) {
                fail(error.what());
            }
            if (job.kind == Job::Kind::frame) {
                std::lock_guard lock(mutex_);
                --track.pending;
            }
        }
        if (status() == Status::failed && fragmented()) {
            keepWholeFragments();
        }
        std::lock_guard lock(mutex_);
        threadEnded_ = true;
        done_.notify_all();
    }

    // A write that failed half-way (a full disk) leaves the fragment it was writing torn,
    // and readers would refuse the whole file for it: the file is closed and cut back to
    // its last whole fragment, so that everything written before the failure plays.
    void keepWholeFragments()
    {
        closeFile();
        try {
            trimTornMovie(path_);
        } catch (const FileError& error) {
            logger.warning(std::string("Couldn't cut the torn fragment off: ") + error.what());
        }
    }

    // The encoder spaces its key frames by a count of frames: a source that delivers fewer
    // frames than it promised (a busy machine) would space them seconds apart, and a movie
    // read after a crash would start its last seconds from far back. A key frame is
    // therefore forced once the key-frame interval's time at the promised rate has passed
    // since the last key frame. The frame at which the encoder's count falls due is forced
    // too and restarts the interval: otherwise a source a little faster than its promise
    // gets the encoder's key frame and, a frame later, the forced one, which finds the
    // rate's buffer spent by the first and comes out coarse, and every picture up to the
    // next key frame builds on it.
    void forceKeyFrameIfDue(Track& track, AVFrame& frame) const
    {
        if (!fragmented()) {
            return;
        }
        const std::int64_t interval = std::int64_t{track.codec->gop_size} * kVideoTimeBase.den /
                                      track.video.expectedFrameRate;
        const bool first = track.nextForcedKeyFrame == INT64_MIN; // a key frame anyway
        ++track.framesSinceKeyFrame;
        const bool due = !first && (frame.pts >= track.nextForcedKeyFrame ||
                                    track.framesSinceKeyFrame >= track.codec->gop_size);
        if (due) {
            frame.pict_type = AV_PICTURE_TYPE_I;
        }
        if (first || due) {
            track.nextForcedKeyFrame = frame.pts + interval;
            track.framesSinceKeyFrame = 0;
        }
    }

    void encode(Track& track, AVFrame* frame)
    {
        check(avcodec_send_frame(track.codec.get(), frame), "Couldn't encode");
        PacketPtr packet = makePacket();
        while (true) {
            const int result = avcodec_receive_packet(track.codec.get(), packet.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return;
            }
            check(result, "Couldn't encode");
            if (track.isVideo) {
                // Durations travel beside the frames: encoders drop them, and without them
                // the muxed track comes out one frame short.
                const auto it = track.durations.find(packet->pts);
                if (it != track.durations.end()) {
                    packet->duration = it->second;
                    track.durations.erase(it);
                }
            }
            av_packet_rescale_ts(packet.get(), track.codec->time_base, track.stream->time_base);
            packet->stream_index = track.stream->index;
            if (fragmented()) {
                writeToFragment(track, *packet);
            } else {
                check(av_interleaved_write_frame(format_, packet.get()), "Couldn't write \"" + path_.string() + "\"");
            }
        }
    }

    // Each track's samples go into the fragment as they come: the muxer's interleaving
    // would hold the video until the sound caught up, and the sound until the video did,
    // out of the file a crash leaves.
    void writeToFragment(Track& track, AVPacket& packet)
    {
        cutFragmentIfDue(av_rescale_q(packet.pts, track.stream->time_base, kVideoTimeBase));
        if (!track.started && indexWritten_ && packet.dts < 0) {
            // A track that starts after the index went out is placed by its own stamps,
            // which cannot lie before the file's start: the encoder's priming packet of a
            // sound that began with the session is dropped (its first 21 ms or less).
            return;
        }
        check(av_write_frame(format_, &packet), "Couldn't write \"" + path_.string() + "\"");
        track.started = true;
    }

    // Completes the fragment so far when a packet of any track (at `pts` in kVideoTimeBase)
    // starts the next interval, and pushes it to the disk at once: what a crash leaves must
    // already be in the file. A fragment need not start at a key frame: readers take the
    // pictures before it from the fragments before.
    void cutFragmentIfDue(std::int64_t pts)
    {
        const std::int64_t interval = fragmentInterval_->rescaled(kVideoTimeBase.den);
        if (nextCutPts_ == INT64_MIN) {
            nextCutPts_ = pts + interval;
            return;
        }
        if (pts < nextCutPts_) {
            return;
        }
        // The first flush of a delayed index writes only the index; the second writes the
        // fragment itself. Later, the second flush finds nothing left to do.
        for (int flush = 0; flush < 2; ++flush) {
            check(av_write_frame(format_, nullptr), "Couldn't write \"" + path_.string() + "\"");
        }
        avio_flush(format_->pb);
        check(format_->pb->error, "Couldn't write \"" + path_.string() + "\"");
        nextCutPts_ = pts + interval;
        if (!indexWritten_) {
            indexWritten_ = true;
            // The muxer would start a track that has no sample in the index (a sound that
            // comes late) at the file's start: marked discontinuous, each track's next
            // fragment keeps the time its samples carry.
            if (std::any_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return !t->started; })) {
                check(av_opt_set(format_->priv_data, "movflags", "+frag_discont", 0), "Couldn't set up \"" + path_.string() + "\"");
            }
        }
    }

    void stopThread()
    {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    const std::filesystem::path path_;
    const MediaFileType type_;
    AVFormatContext* format_ = nullptr;
    std::vector<std::unique_ptr<Track>> tracks_;
    std::optional<MediaTime> fragmentInterval_;
    std::optional<MediaTime> sessionStart_;
    std::optional<MediaTime> sessionEnd_;
    std::int64_t nextCutPts_ = INT64_MIN; // writer thread
    bool indexWritten_ = false;           // writer thread

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    bool cancelled_ = false;
    bool threadEnded_ = false;
    Status status_ = Status::unknown;
    std::string error_;
    std::thread thread_;
};

} // namespace

std::unique_ptr<AssetWriter> makeAssetWriter(const std::filesystem::path& path, MediaFileType type)
{
    return std::make_unique<FFmpegAssetWriter>(path, type);
}

} // namespace tavren
