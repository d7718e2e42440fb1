#pragma once
// Hands out still images of one movie at requested times, for callers that walk through
// it mostly forwards (the export once per output frame, face tracking every 0.125 s).
// Decoding forwards is cheap and seeking is not: the reader keeps the last image and the
// next decoded frame that is not yet due, so a later request only decodes the frames in
// between. Going back, or jumping more than one second ahead, restarts decoding there;
// where decoding cannot serve a request, an exact single-image lookup answers. The file
// is opened once for its properties and the first run; each restart opens it again.
//
// Requests block while frames are decoded (decoding itself runs ahead on the media
// layer's own thread): call them from a worker, one request at a time per reader.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MovieFrameReader.h"

#include <QImage>
#include <QSizeF>

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

namespace tavren {

class FrameImageGenerator;

class SequentialFrameReader {
public:
    // No reader (null) when the file has no video track. Throws MediaError when the file's
    // tracks or properties cannot be read. `decodeSize` takes effect only when it is smaller
    // than the natural size on both sides; it is then rounded down to even whole numbers.
    static std::unique_ptr<SequentialFrameReader> create(const std::filesystem::path& path,
                                                         std::optional<QSizeF> decodeSize = std::nullopt);
    ~SequentialFrameReader(); // cancels the current decoding run

    // The image on screen at `time`, upright (display transform applied), in
    // Format_ARGB32_Premultiplied. Throws MediaError when a restart cannot create its
    // reader or the exact lookup that answers fails.
    std::optional<QImage> frame(MediaTime time);

    MediaTime duration() const { return duration_; }
    const std::optional<QSizeF>& decodeSize() const { return decodeSize_; }

private:
    SequentialFrameReader() = default;
    void restartReader(MediaTime time);
    std::optional<QImage> makeImage(const QImage& pixelBuffer) const;
    // The exact lookup, opened the first time a request needs it.
    QImage lookUp(MediaTime time);

    std::filesystem::path asset_;
    MediaTime duration_;
    AffineTransform transform_;
    std::unique_ptr<FrameImageGenerator> generator_;
    std::optional<QSizeF> decodeSize_;
    std::unique_ptr<MovieFrameReader> opened_; // opened by create(), until the first run starts it
    std::unique_ptr<MovieFrameReader> reader_;
    std::optional<DecodedFrame> upcoming_;
    std::optional<QImage> currentImage_;
    double lastRequestedTime_ = -std::numeric_limits<double>::infinity();
};

} // namespace tavren
