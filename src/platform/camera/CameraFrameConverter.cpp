/*
 * Converts one camera buffer per call into a new BGRA image. YUYV data is wrapped in place as a
 * frame, JPEG data passes through an FFmpeg decoder first, and both end in toBgra. Decoder, packet
 * and scaler are kept between calls and changed by them, so calls on one converter must not
 * overlap.
 */
#include "platform/camera/CameraFrameConverter.h"

#include "platform/media/FFmpegSupport.h"

namespace tavren {

using namespace media;

struct CameraFrameConverter::State {
    CameraPixelFormat format = CameraPixelFormat::yuyv;
    CameraFrameSize size;
    CodecContextPtr decoder;
    FramePtr decoded = makeFrame();
    PacketPtr packet = makePacket();
    FrameScaler scaler;

    std::shared_ptr<BgraImage> toBgra(const AVFrame& source)
    {
        // A JPEG carries its own dimensions, so a picture that differs from the agreed size is
        // dropped here, not stretched. YUYV frames pass, since convert fills in that same size.
        if (source.width != size.width || source.height != size.height) {
            return nullptr;
        }
        auto image = std::make_shared<BgraImage>(size.width, size.height);
        FramePtr target = wrapBgra(image->mutablePixels(), size.width, size.height,
                                   static_cast<int>(image->bytesPerRow()));
        // Webcams send full-range JPEG and limited-range YUYV, both in BT.601.
        const AVColorRange range = format == CameraPixelFormat::mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        if (scaler.scale(source, *target, size.width, size.height, AVCOL_SPC_BT470BG, range) < 0) {
            return nullptr;
        }
        return image;
    }
};

CameraFrameConverter::CameraFrameConverter(CameraPixelFormat format, CameraFrameSize size)
    : state_(std::make_unique<State>())
{
    state_->format = format;
    state_->size = size;
    if (format == CameraPixelFormat::mjpeg) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        state_->decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!state_->decoder || avcodec_open2(state_->decoder.get(), codec, nullptr) < 0) {
            throw CameraDeviceError("The camera's JPEG frames cannot be decoded here");
        }
    }
}

CameraFrameConverter::~CameraFrameConverter() = default;

std::shared_ptr<BgraImage> CameraFrameConverter::convert(const std::uint8_t* data, std::size_t bytes)
{
    State& s = *state_;
    if (s.format == CameraPixelFormat::yuyv) {
        // Packed 4:2:2 takes two bytes a pixel: 640x480 has a stride of 1280 and needs at least
        // 614400 bytes.
        const std::size_t stride = static_cast<std::size_t>(s.size.width) * 2;
        if (bytes < stride * static_cast<std::size_t>(s.size.height)) {
            return nullptr;
        }
        FramePtr source = makeFrame();
        source->format = AV_PIX_FMT_YUYV422;
        source->width = s.size.width;
        source->height = s.size.height;
        // Borrowed, not copied: the frame is only read, and only during this call.
        source->data[0] = const_cast<std::uint8_t*>(data);
        source->linesize[0] = static_cast<int>(stride);
        return s.toBgra(*source);
    }
    // Also clears the data pointer that stays behind when the send below fails.
    av_packet_unref(s.packet.get());
    s.packet->data = const_cast<std::uint8_t*>(data);
    s.packet->size = static_cast<int>(bytes);
    if (avcodec_send_packet(s.decoder.get(), s.packet.get()) < 0) {
        return nullptr;
    }
    // The caller's memory is only lent for this call, so the packet must not keep pointing at it.
    s.packet->data = nullptr;
    s.packet->size = 0;
    if (avcodec_receive_frame(s.decoder.get(), s.decoded.get()) < 0) {
        return nullptr;
    }
    std::shared_ptr<BgraImage> image = s.toBgra(*s.decoded);
    av_frame_unref(s.decoded.get());
    return image;
}

} // namespace tavren
