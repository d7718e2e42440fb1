#include "platform/media/VideoDecoder.h"

#include "platform/DebugLog.h"
#include "platform/media/MediaError.h"

namespace tavren::media {

VideoDecoder::VideoDecoder(const std::string& path) : path_(path), input_(openInput(path)), packet_(makePacket())
{
    const int index = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        return;
    }
    AVStream* stream = input_->streams[index];
    const AVCodecParameters& p = *stream->codecpar;
    if (p.width < 1 || p.height < 1 || p.width > kMaxFrameSide || p.height > kMaxFrameSide) {
        throw MediaError("The video of \"" + path + "\" has an impossible size");
    }
    const AVCodec* decoder = avcodec_find_decoder(p.codec_id);
    if (!decoder) {
        throw MediaError("The video of \"" + path + "\" uses a codec that cannot be decoded here");
    }
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_) {
        throw MediaError("Out of memory for a video decoder");
    }
    int result = avcodec_parameters_to_context(codec_.get(), &p);
    codec_->thread_count = 0;
    codec_->pkt_timebase = stream->time_base;
    if (result >= 0) {
        result = avcodec_open2(codec_.get(), decoder, nullptr);
    }
    if (result < 0) {
        throw MediaError("Couldn't decode the video of \"" + path + "\": " + errorText(result));
    }
    stream_ = stream;
}

void VideoDecoder::seek(MediaTime time)
{
    const std::int64_t target = av_rescale_q(time.value, AVRational{1, time.timescale}, stream_->time_base);
    if (av_seek_frame(input_.get(), stream_->index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(input_.get(), stream_->index, stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time,
                      AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
    avcodec_flush_buffers(codec_.get());
    draining_ = false;
    lastPts_ = AV_NOPTS_VALUE;
}

FramePtr VideoDecoder::next()
{
    FramePtr frame = makeFrame();
    while (true) {
        const int received = avcodec_receive_frame(codec_.get(), frame.get());
        if (received >= 0) {
            const std::int64_t pts = frame->best_effort_timestamp;
            // A frame without a time, or one that goes backwards, cannot be placed.
            if (pts == AV_NOPTS_VALUE || (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) ||
                frame->width != codec_->width || frame->height != codec_->height) {
                av_frame_unref(frame.get());
                continue;
            }
            lastPts_ = pts;
            return frame;
        }
        if (received == AVERROR_EOF) {
            return nullptr;
        }
        if (received != AVERROR(EAGAIN)) {
            debugLog("[VideoDecoder] Skipping a damaged frame of " + path_ + ": " + errorText(received));
            continue;
        }
        if (draining_) {
            return nullptr;
        }
        const int read = av_read_frame(input_.get(), packet_.get());
        if (read == AVERROR_EOF || read == AVERROR_INVALIDDATA) {
            // A truncated or damaged tail ends the track where it breaks.
            draining_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (read < 0) {
            throw MediaError("Couldn't read \"" + path_ + "\": " + errorText(read));
        }
        if (packet_->stream_index == stream_->index) {
            const int sent = avcodec_send_packet(codec_.get(), packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                debugLog("[VideoDecoder] Skipping a damaged packet of " + path_ + ": " + errorText(sent));
            }
        }
        av_packet_unref(packet_.get());
    }
}

MediaTime VideoDecoder::timeOf(const AVFrame& frame) const
{
    return toMediaTime(frame.best_effort_timestamp, stream_->time_base);
}

QImage VideoDecoder::toImage(const AVFrame& frame, QSize size)
{
    if (size.isEmpty()) {
        size = QSize(frame.width, frame.height);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        throw MediaError("Out of memory for a video frame of \"" + path_ + "\"");
    }
    FramePtr target = wrapBgra(image.bits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()));
    AVColorSpace space = frame.colorspace;
    if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RESERVED) {
        space = frame.height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
    }
    const int result = scaler_.scale(frame, *target, image.width(), image.height(), space, frame.color_range);
    if (result < 0) {
        throw MediaError("Couldn't convert a video frame of \"" + path_ + "\": " + errorText(result));
    }
    return image;
}

} // namespace tavren::media
