/*
 * Opens the best video stream of a file, hands out its frames in rising time order and converts
 * them to images. The constructor sets up the codec and attaches it to the shared StreamDecoder,
 * which does the reading. next adds the rule for which frames count, and seek resets the state
 * behind that rule. All conversions end in convertWith, which scales straight into the memory of a
 * padded image; convertArea first narrows the frame to a rectangle.
 */
#include "platform/media/VideoDecoder.h"

#include "platform/media/MediaError.h"
#include "platform/media/PaddedImage.h"

#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
}

namespace tavren::media {

VideoDecoder::VideoDecoder(const std::string& path, int threads) : decoder_(path, "VideoDecoder")
{
    if (decoder_.input().duration > 0) {
        fileDuration_ = {decoder_.input().duration, AV_TIME_BASE};
    }
    const int index = av_find_best_stream(&decoder_.input(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Without a video stream nothing is attached, so stream() stays null and hasVideo() is false.
    // The methods that use the codec or stream must not be called then.
    if (index < 0) {
        return;
    }
    AVStream* stream = decoder_.input().streams[index];
    const AVCodecParameters& p = *stream->codecpar;
    if (p.width < 1 || p.height < 1 || p.width > kMaxFrameSide || p.height > kMaxFrameSide) {
        throw MediaError("The video of \"" + path + "\" has an impossible size");
    }
    const AVCodec* decoder = avcodec_find_decoder(p.codec_id);
    if (!decoder) {
        throw MediaError("The video of \"" + path + "\" uses a codec that cannot be decoded here");
    }
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec) {
        throw MediaError("Out of memory for a video decoder");
    }
    int result = avcodec_parameters_to_context(codec.get(), &p);
    // A positive count is capped at one more than the cores: on 8 cores, 16 becomes 9 and 4 stays
    // 4. Zero lets FFmpeg choose.
    codec->thread_count = threads > 0 ? std::min(threads, av_cpu_count() + 1) : 0;
    codec->pkt_timebase = stream->time_base;
    if (result >= 0) {
        result = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (result < 0) {
        throw MediaError("Couldn't decode the video of \"" + path + "\": " + errorText(result));
    }
    decoder_.attach(stream, std::move(codec));
}

void VideoDecoder::seek(MediaTime time)
{
    decoder_.seek(time);
    // Otherwise, after a seek backwards, next would drop the frames up to the old position as
    // going back in time.
    lastPts_ = AV_NOPTS_VALUE;
}

// Only accepted frames move lastPts_, so times strictly rise between seeks: 0, 40, 40, 20, 80 come
// out as 0, 40, 80. Frames whose size differs from the codec's are dropped as well.
FramePtr VideoDecoder::next()
{
    const AVCodecContext& codec = decoder_.codec();
    return decoder_.next([&](const AVFrame& frame) {
        const std::int64_t pts = frame.best_effort_timestamp;
        // A frame without a time, or one that goes backwards, cannot be placed.
        if (pts == AV_NOPTS_VALUE || (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) || frame.width != codec.width ||
            frame.height != codec.height) {
            return false;
        }
        lastPts_ = pts;
        return true;
    });
}

MediaTime VideoDecoder::timeOf(const AVFrame& frame) const
{
    return toMediaTime(frame.best_effort_timestamp, decoder_.stream()->time_base);
}

namespace {

// Files that do not say which matrix they use were made with the one usual for their size.
AVColorSpace colorSpaceOf(const AVFrame& frame)
{
    const AVColorSpace space = frame.colorspace;
    if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RESERVED) {
        // From 720 lines up this is BT.709, below that the BT.601 matrix of standard definition. A
        // matrix the file does name is kept.
        return frame.height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
    }
    return space;
}

// `of` names the file in the error, when known. An image without room for libswscale's
// stores past its last pixel is replaced by one that has it, at the same size.
void convertWith(const AVFrame& frame, FrameScaler& scaler, QImage& image, const std::string& of = {})
{
    if (!preparePaddedImage(image, image.size())) {
        throw MediaError("Out of memory for a video frame" + of);
    }
    // The target frame only wraps the image's memory, so the scaler writes its pixels in place.
    FramePtr target = wrapBgra(image.bits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()));
    const int result =
        scaler.scale(frame, *target, image.width(), image.height(), colorSpaceOf(frame), frame.color_range);
    if (result < 0) {
        throw MediaError("Couldn't convert a video frame" + of + ": " + errorText(result));
    }
}

} // namespace

QImage VideoDecoder::toImage(const AVFrame& frame, QSize size)
{
    if (size.isEmpty()) {
        size = QSize(frame.width, frame.height);
    }
    QImage image = makePaddedImage(size);
    if (image.isNull()) {
        throw MediaError("Out of memory for a video frame of \"" + path() + "\"");
    }
    convertInto(frame, image);
    return image;
}

void VideoDecoder::convertInto(const AVFrame& frame, QImage& image)
{
    convertWith(frame, image.size() == QSize(frame.width, frame.height) ? converter_ : scaler_, image,
                " of \"" + path() + "\"");
}

void convertArea(const AVFrame& frame, QRect area, QSize size, FrameScaler& scaler, QImage& image)
{
    if (!preparePaddedImage(image, size)) {
        throw MediaError("Out of memory for a video frame");
    }
    // Clipping comes before the margins are worked out, as they are unsigned and a negative one
    // would wrap round. In a 1920 x 1080 frame, an area 400 wide at x 1800 shrinks to 120, and
    // that part is stretched to the full `size`.
    area &= QRect(0, 0, frame.width, frame.height);
    if (area.isEmpty()) {
        throw MediaError("No part of the video frame was asked for");
    }
    if (area.size() == QSize(frame.width, frame.height)) {
        convertWith(frame, scaler, image);
        return;
    }
    // A view of the frame's own buffers: chroma planes start at the nearest sample to the
    // left and above, half a pixel at most from where an odd edge would put them.
    FramePtr view = makeFrame();
    // A new reference shares the pixels but has its own crop fields, so the caller's frame is left
    // unchanged.
    if (av_frame_ref(view.get(), &frame) < 0) {
        throw MediaError("Out of memory for a video frame");
    }
    // FFmpeg wants the margins to cut away, not a rectangle: x 100 and width 600 of 1920 give 100
    // on the left and 1220 on the right.
    view->crop_left = static_cast<std::size_t>(area.x());
    view->crop_top = static_cast<std::size_t>(area.y());
    view->crop_right = static_cast<std::size_t>(frame.width - area.x() - area.width());
    view->crop_bottom = static_cast<std::size_t>(frame.height - area.y() - area.height());
    // The unaligned flag makes the cut start at the exact pixel asked for instead of rounding the
    // left edge to suit memory alignment.
    const int result = av_frame_apply_cropping(view.get(), AV_FRAME_CROP_UNALIGNED);
    if (result < 0) {
        throw MediaError("Couldn't cut a video frame: " + errorText(result));
    }
    convertWith(*view, scaler, image);
}

} // namespace tavren::media
