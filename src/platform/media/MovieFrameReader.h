#pragma once
// Reads the frames of a movie's first video track forwards from a start time, decoding on
// a thread of its own a few frames ahead of the caller. Frames are converted to BGRA images
// only when the caller takes their picture, on the caller's thread: a caller that skips
// frames (an export at half the recording's rate) converts none of those it skips. Stands
// in for an asset reader with a track output. One caller at a time.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct AVFrame;

namespace tavren {

struct DecodedFrame {
    MediaTime time;  // presentation time on the file's time line
    QImage image;    // Format_ARGB32_Premultiplied (BGRA in memory), opaque, untransformed
};

// A decoded frame whose picture has not been made yet.
struct RawFrame {
    MediaTime time; // presentation time on the file's time line
    std::shared_ptr<const AVFrame> frame;

    QSize size() const; // of the stored picture, before the display transform
};

namespace media {
class VideoDecoder;
}

// Makes the pictures of raw frames: all or part of the stored picture, scaled to any size,
// as Format_ARGB32_Premultiplied (opaque), written into the caller's image when it can be
// reused. Holds the scaling set-up between calls, so that a size asked for again and again
// costs no new set-up: one of each, used by one thread at a time.
class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // `area` (pixels of the stored picture; the whole picture when empty) scaled to `size`
    // into `image`, which is written in place when it is a padded picture (PaddedImage.h) of
    // that size and format that shares its pixels with no other image, and replaced
    // otherwise. Throws MediaError.
    void convert(const RawFrame& frame, QRect area, QSize size, QImage& image);

private:
    struct Scalers;
    std::unique_ptr<Scalers> scalers_;
};

// How far a reader decodes ahead of its caller: the frames waiting to be taken, and one
// in each of the decoder's threads, each holding a decoded picture. The defaults ride out
// decoding jitter, as playback needs; a caller that takes frames more slowly than they
// decode (an export waiting for its encoder) is served as well by fewer, and spares their
// memory.
struct ReadAhead {
    std::size_t waitingFrames = 3;
    int decodingThreads = 0; // 0: one per core and one more
};

class MovieFrameReader {
public:
    enum class Status { reading, completed, failed, cancelled };

    // Opens `path` for a run that start() begins: the caller learns what the file holds
    // before choosing where to start and at what size, without opening it twice. None when
    // the file has no video track. Throws MediaError when the file cannot be opened or its
    // video cannot be decoded.
    static std::unique_ptr<MovieFrameReader> open(const std::filesystem::path& path, ReadAhead readAhead = {});

    // Opens and starts at once (see start()). Throws MediaError when the file cannot be
    // opened or has no decodable video track.
    MovieFrameReader(const std::filesystem::path& path, MediaTime start, std::optional<QSize> size,
                     ReadAhead readAhead = {});
    ~MovieFrameReader(); // cancels reading
    MovieFrameReader(const MovieFrameReader&) = delete;
    MovieFrameReader& operator=(const MovieFrameReader&) = delete;

    // What the file's headers say: its duration (zero when they do not say), and the
    // track's stored size and display transform.
    MediaTime duration() const;
    QSize naturalSize() const;
    AffineTransform transform() const;

    // Starts decoding at `start`, once: the first frame handed out is the one on screen at
    // `start` (the last frame starting at or before it, or the first frame when `start`
    // lies before it). Frames are scaled to exactly `size` when given, else kept at the
    // natural size.
    void start(MediaTime start, std::optional<QSize> size);

    // The next frame; blocks while it is being decoded. None when the run has ended
    // (completed, failed or cancelled: see status()) or was never started. nextFrame()
    // converts it at the run's size; nextRawFrame() leaves that to the caller.
    std::optional<DecodedFrame> nextFrame();
    std::optional<RawFrame> nextRawFrame();
    Status status() const;
    std::string error() const;
    void cancelReading();

private:
    struct Run;
    MovieFrameReader(std::unique_ptr<media::VideoDecoder> decoder, std::size_t waitingFrames);

    std::unique_ptr<Run> run_;
};

// Whether the display transform leaves the picture as it is stored (a translation at most).
bool keepsOrientation(const AffineTransform& transform);

// Shows a decoded frame as the track's display transform says: rotation, flip and scale
// apply, the translation does not. The identity returns the image itself (no copy).
QImage applyDisplayTransform(const QImage& image, const AffineTransform& transform);

} // namespace tavren
