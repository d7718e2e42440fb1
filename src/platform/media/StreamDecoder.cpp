/*
 * Pulls decoded frames of one stream out of a file. next() asks the codec for a frame first and
 * feeds it another packet when it has none ready; at the end of the file it drains the frames
 * still inside. attach() must come before seek() and next(), which both use the stream and codec
 * it sets.
 */
#include "platform/media/StreamDecoder.h"

#include "platform/Logger.h"
#include "platform/media/MediaError.h"

namespace tavren::media {

StreamDecoder::StreamDecoder(const std::string& path, std::string component)
    : path_(path), component_(std::move(component)), input_(openInput(path)), packet_(makePacket())
{
}

void StreamDecoder::attach(AVStream* stream, CodecContextPtr codec)
{
    stream_ = stream;
    codec_ = std::move(codec);
}

void StreamDecoder::seek(MediaTime time)
{
    const std::int64_t target = av_rescale_q(time.value, AVRational{1, time.timescale}, stream_->time_base);
    // Backward lands on a key frame at or before the target, so earlier frames may come out first.
    // If that fails, reading restarts from the stream's beginning, at a key frame or not.
    if (av_seek_frame(input_.get(), stream_->index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(input_.get(), stream_->index, stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time,
                      AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
    // Drops frames buffered from the old position and lets a codec that was already drained take
    // packets again.
    avcodec_flush_buffers(codec_.get());
    draining_ = false;
}

FramePtr StreamDecoder::next(const std::function<bool(const AVFrame&)>& accept)
{
    FramePtr frame = makeFrame();
    while (true) {
        const int received = avcodec_receive_frame(codec_.get(), frame.get());
        if (received >= 0) {
            // A refused frame is released and the same frame object is filled again.
            if (!accept(*frame)) {
                av_frame_unref(frame.get());
                continue;
            }
            return frame;
        }
        if (received == AVERROR_EOF) {
            return nullptr;
        }
        if (received != AVERROR(EAGAIN)) {
            Logger(component_).warning("Skipping a damaged frame of " + path_ + ": " + errorText(received));
            continue;
        }
        if (draining_) {
            return nullptr;
        }
        // Asked per packet, not only when the file's buffer runs dry: a cancelled job
        // stops within a frame.
        const AVIOInterruptCB& interrupt = input_->interrupt_callback;
        if (interrupt.callback && interrupt.callback(interrupt.opaque)) {
            throw MediaError("Reading \"" + path_ + "\" was stopped");
        }
        const int read = av_read_frame(input_.get(), packet_.get());
        // Unreadable data is treated like the end of the file, so frames already in the codec are
        // still returned.
        if (read == AVERROR_EOF || read == AVERROR_INVALIDDATA) {
            draining_ = true;
            // A null packet tells the codec that no more input follows, and it then gives out its
            // delayed frames.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (read < 0) {
            throw MediaError("Couldn't read \"" + path_ + "\": " + errorText(read));
        }
        // Packets of other streams are passed over, and a packet the codec rejects is logged
        // without ending the read.
        if (packet_->stream_index == stream_->index) {
            const int sent = avcodec_send_packet(codec_.get(), packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                Logger(component_).warning("Skipping a damaged packet of " + path_ + ": " + errorText(sent));
            }
        }
        av_packet_unref(packet_.get());
    }
}

} // namespace tavren::media
