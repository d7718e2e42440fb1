#pragma once
// Reads the frames of a movie's first video track forwards from a start time, decoding on
// a thread of its own a few frames ahead of the caller, as BGRA images. Stands in for an
// asset reader with a track output. One caller at a time.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QSize>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tavren {

struct DecodedFrame {
    MediaTime time;  // presentation time on the file's time line
    QImage image;    // Format_ARGB32_Premultiplied (BGRA in memory), opaque, untransformed
};

class MovieFrameReader {
public:
    enum class Status { reading, completed, failed, cancelled };

    // Starts decoding at `start`: the first frame handed out is the one on screen at `start`
    // (the last frame starting at or before it, or the first frame when `start` lies before
    // it). Frames are scaled to exactly `size` when given, else kept at the natural size.
    // Throws MediaError when the file cannot be opened or has no decodable video track.
    MovieFrameReader(const std::filesystem::path& path, MediaTime start, std::optional<QSize> size);
    ~MovieFrameReader(); // cancels reading
    MovieFrameReader(const MovieFrameReader&) = delete;
    MovieFrameReader& operator=(const MovieFrameReader&) = delete;

    // The next frame; blocks while it is being decoded. None when the run has ended
    // (completed, failed or cancelled: see status()).
    std::optional<DecodedFrame> nextFrame();
    Status status() const;
    std::string error() const;
    void cancelReading();

private:
    struct Run;
    std::unique_ptr<Run> run_;
};

// Shows a decoded frame as the track's display transform says: rotation, flip and scale
// apply, the translation does not. The identity returns the image itself (no copy).
QImage applyDisplayTransform(const QImage& image, const AffineTransform& transform);

} // namespace tavren
