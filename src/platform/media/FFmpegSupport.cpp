#include "platform/media/FFmpegSupport.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <array>
#include <cstring>

namespace tavren::media {

FramePtr makeFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        throw MediaError("Out of memory for a media frame");
    }
    return frame;
}

PacketPtr makePacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        throw MediaError("Out of memory for a media packet");
    }
    return packet;
}

std::string errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

InputFormatPtr openInput(const std::string& path)
{
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        throw MediaError("Couldn't open \"" + path + "\": " + errorText(result));
    }
    InputFormatPtr context(raw);
    result = avformat_find_stream_info(context.get(), nullptr);
    if (result < 0) {
        throw MediaError("Couldn't read the media streams of \"" + path + "\": " + errorText(result));
    }
    return context;
}

namespace {

constexpr double kFixed16 = 65536.0;

} // namespace

AffineTransform displayTransform(const AVStream& stream)
{
    std::size_t size = 0;
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(std::int32_t)) {
        return AffineTransform::identity();
    }
    // Stored row by row as (a b u; c d v; tx ty w), a..ty in 16.16 fixed point.
    return {matrix[0] / kFixed16, matrix[1] / kFixed16, matrix[3] / kFixed16,
            matrix[4] / kFixed16, matrix[6] / kFixed16, matrix[7] / kFixed16};
}

void setDisplayTransform(AVStream& stream, const AffineTransform& transform)
{
    if (transform.isIdentity()) {
        return;
    }
    auto* matrix = reinterpret_cast<std::int32_t*>(
        av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
    if (!matrix) {
        throw MediaError("Out of memory for the display matrix");
    }
    const auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * kFixed16)); };
    const std::array<std::int32_t, 9> values{fixed(transform.a), fixed(transform.b), 0,
                                             fixed(transform.c), fixed(transform.d), 0,
                                             fixed(transform.tx), fixed(transform.ty), 1 << 30};
    std::memcpy(matrix, values.data(), sizeof values);
}

int FrameScaler::scale(const AVFrame& source, AVFrame& target, int targetWidth, int targetHeight,
                       AVColorSpace yuvSpace, AVColorRange yuvRange)
{
    const int key[8] = {source.width, source.height,  source.format, targetWidth,
                        targetHeight, target.format,  yuvSpace,      yuvRange};
    if (!context_ || std::memcmp(key, key_, sizeof key) != 0) {
        context_.reset(sws_alloc_context());
        if (!context_) {
            return AVERROR(ENOMEM);
        }
        SwsContext* c = context_.get();
        av_opt_set_int(c, "srcw", source.width, 0);
        av_opt_set_int(c, "srch", source.height, 0);
        av_opt_set_int(c, "src_format", source.format, 0);
        av_opt_set_int(c, "dstw", targetWidth, 0);
        av_opt_set_int(c, "dsth", targetHeight, 0);
        av_opt_set_int(c, "dst_format", target.format, 0);
        av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0);
        // One slice per core; libswscale 6 miscounts the last slice of an odd height, so
        // odd pictures (padded ones from the writer) are converted on one thread.
        const bool odd = (targetWidth | targetHeight | source.width | source.height) & 1;
        av_opt_set_int(c, "threads", odd ? 1 : threads_, 0);
        int result = sws_init_context(c, nullptr, nullptr);
        if (result >= 0) {
            const int* coefficients = sws_getCoefficients(yuvSpace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : yuvSpace);
            const bool sourceIsRgb = source.format == AV_PIX_FMT_BGRA;
            const int sourceFull = sourceIsRgb ? 1 : yuvRange == AVCOL_RANGE_JPEG;
            const int targetFull = sourceIsRgb ? yuvRange == AVCOL_RANGE_JPEG : 1;
            result = sws_setColorspaceDetails(c, coefficients, sourceFull, coefficients, targetFull, 0, 1 << 16, 1 << 16);
        }
        if (result < 0) {
            context_.reset();
            return result;
        }
        std::memcpy(key_, key, sizeof key);
    }
    if (target.width == targetWidth && target.height == targetHeight) {
        return sws_scale_frame(context_.get(), &target, &source);
    }
    // libswscale fills whole frames: a view of the target's buffers at the smaller size
    // leaves the padding to the caller.
    FramePtr view(av_frame_clone(&target));
    if (!view) {
        return AVERROR(ENOMEM);
    }
    view->width = targetWidth;
    view->height = targetHeight;
    return sws_scale_frame(context_.get(), view.get(), &source);
}

FramePtr wrapBgra(const std::uint8_t* pixels, int width, int height, int bytesPerRow)
{
    FramePtr frame = makeFrame();
    // A no-op free: the pixels belong to the caller, the buffer only lets libswscale
    // reference them instead of copying them.
    frame->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(pixels), static_cast<std::size_t>(bytesPerRow) * height,
                                     [](void*, std::uint8_t*) {}, nullptr, 0);
    if (!frame->buf[0]) {
        throw MediaError("Out of memory for a media frame");
    }
    frame->data[0] = const_cast<std::uint8_t*>(pixels);
    frame->linesize[0] = bytesPerRow;
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_BGRA;
    return frame;
}

} // namespace tavren::media
