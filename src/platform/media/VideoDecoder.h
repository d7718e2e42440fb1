#pragma once
// Decodes the first video track of a file frame by frame and turns frames into BGRA
// images. Internal to platform/media: the frame reader and the image generator share it.

#include "platform/media/StreamDecoder.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <string>

namespace tavren::media {

class VideoDecoder {
public:
    // Throws MediaError when the file cannot be opened or its video cannot be decoded.
    // A file without a video track opens with hasVideo() false. `threads` caps the frames
    // decoded at once, each in a picture of its own; 0 leaves the count to FFmpeg (one per
    // core and one more).
    explicit VideoDecoder(const std::string& path, int threads = 0);

    bool hasVideo() const { return decoder_.stream() != nullptr; }
    const AVStream& stream() const { return *decoder_.stream(); }
    const std::string& path() const { return decoder_.path(); }
    QSize naturalSize() const { return {decoder_.codec().width, decoder_.codec().height}; }
    // The whole file's duration as its headers say; zero when they do not.
    MediaTime fileDuration() const { return fileDuration_; }

    // Resizes with a bilinear filter instead of a bicubic one: less sharp, but half the
    // work, for pictures that must keep up with playback.
    void preferFastResizing() { scaler_ = FrameScaler(0, SWS_BILINEAR); }

    // Continues decoding from the key frame at or before `time`.
    void seek(MediaTime time);
    // The next frame in presentation order, or null at the end of the track. Damaged
    // packets are skipped as players do; a read failure that is not the end throws.
    FramePtr next();
    MediaTime timeOf(const AVFrame& frame) const;

    // The frame as an image of `size` (its own size when empty) in
    // Format_ARGB32_Premultiplied, which is BGRA in memory and opaque.
    QImage toImage(const AVFrame& frame, QSize size);
    // The frame converted into `image` (Format_ARGB32_Premultiplied) at the image's size:
    // a caller that keeps its images converts without allocating a new one each time. An
    // image that is not a padded picture of its own (see PaddedImage.h) is replaced by one.
    void convertInto(const AVFrame& frame, QImage& image);

private:
    StreamDecoder decoder_;
    // A conversion at the frame's own size is bound by memory, not arithmetic: slicing it
    // over threads buys no time but costs processor time, and tens of milliseconds to set
    // up on every decoder a seek opens. Resizing is arithmetic and gains from slices.
    FrameScaler converter_{1};
    FrameScaler scaler_;
    MediaTime fileDuration_;
    std::int64_t lastPts_ = AV_NOPTS_VALUE;
};

// `area` of `frame` (pixels of the stored picture) scaled to `size`, as in
// VideoDecoder::toImage, into `image`. `image` is written in place when it already is a
// padded picture (PaddedImage.h) of that size and format that shares its pixels with no
// other image; otherwise it is replaced.
// Throws MediaError.
void convertArea(const AVFrame& frame, QRect area, QSize size, FrameScaler& scaler, QImage& image);

} // namespace tavren::media
