#pragma once
// Hands out still images of one movie at requested times, for callers that walk through
// it mostly forwards (the export once per output frame, face tracking every 0.125 s).
// Decoding forwards is cheap and seeking is not: the reader keeps the last frame and the
// next decoded frame that is not yet due, so a later request only decodes the frames in
// between, and converts only the one it returns. Going back, or jumping more than one second ahead, restarts decoding there;
// where decoding cannot serve a request, an exact single-image lookup answers. The file
// is opened once for its properties and the first run; each restart opens it again.
//
// Requests block while frames are decoded (decoding itself runs ahead on the media
// layer's own thread): call them from a worker, one request at a time per reader.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MovieFrameReader.h"

#include <QImage>
#include <QRect>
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

    // Part of the picture on screen at `time`: `area` (pixels of the upright picture at its
    // natural size) scaled to `size`, cut and scaled in one step from the decoded frame.
    // Converts into the buffer of the image returned two requests before when its holder
    // has let it go. Throws as frame() does.
    std::optional<QImage> frame(MediaTime time, QRect area, QSize size);

    // Starts decoding at `time` now, before the first request: a caller that knows where it
    // will begin lets the decoder's warm-up overlap its own set-up. A first request at or up
    // to a second after `time` then continues this run. Once only, before any request.
    void startAt(MediaTime time);

    MediaTime duration() const { return duration_; }
    const std::optional<QSizeF>& decodeSize() const { return decodeSize_; }
    // The natural size turned as the picture is shown: the space of frame()'s `area`.
    QSizeF uprightSize() const { return uprightSize_; }

private:
    // How a returned picture was made from its frame: none for the whole upright picture.
    struct Cut {
        QRect area;
        QSize size;
        bool operator==(const Cut&) const = default;
    };

    SequentialFrameReader() = default;
    std::optional<QImage> picture(MediaTime time, const std::optional<Cut>& cut);
    // Takes the frames due by `time`; false when the run failed.
    bool advanceTo(MediaTime time);
    void restartReader(MediaTime time);
    QImage convert(const RawFrame& frame, const std::optional<Cut>& cut);
    // The cut of an upright picture of any size, for the paths that cannot cut while converting.
    QImage cutOf(const QImage& upright, const Cut& cut) const;
    // The exact lookup, opened the first time a request needs it, cut as asked.
    QImage lookUp(MediaTime time, const std::optional<Cut>& cut);

    std::filesystem::path asset_;
    MediaTime duration_;
    AffineTransform transform_;
    std::unique_ptr<FrameImageGenerator> generator_;
    std::optional<QSizeF> decodeSize_;
    std::unique_ptr<MovieFrameReader> opened_; // opened by create(), until the first run starts it
    std::unique_ptr<MovieFrameReader> reader_;
    QSizeF uprightSize_; // the picture's natural size, turned as it is shown
    FrameConverter converter_;
    std::optional<RawFrame> upcoming_;
    std::optional<RawFrame> current_;      // the last frame due
    std::optional<QImage> currentImage_;   // made of current_ ...
    std::optional<Cut> currentCut_;        // ... as this says
    QImage spare_;                         // the image before: its buffer is reused
    double lastRequestedTime_ = -std::numeric_limits<double>::infinity();
};

} // namespace tavren
