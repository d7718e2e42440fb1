#pragma once
// Small shared pieces for the FFmpeg-backed media classes: owning pointers for the
// library's objects, error texts, and the display matrix conversion. Internal to
// platform/media; callers of the media layer never see FFmpeg types.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tavren::media {

// Closes the demuxer and the file it reads through (openInput's own I/O context).
struct FormatInputCloser {
    void operator()(AVFormatContext* context) const;
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, FormatInputCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

FramePtr makeFrame();
PacketPtr makePacket();

// FFmpeg's description of an error code ("Invalid data found when processing input").
std::string errorText(int code);

// Largest frame side the readers accept from a file; larger claims are treated as damage.
inline constexpr int kMaxFrameSide = 16384;

// Opens `path` for demuxing and reads its stream information. Only a regular file is
// read (a pipe, a device or a folder is refused without blocking), only through its own
// descriptor, and only by the demuxers of the containers this application writes and
// plays (QuickTime/MP4/M4A, and MP3 for click sounds): no playlist, list or reference
// inside a file can lead the reader to another file, device, pipe or network address.
// Reads ask the calling thread's ReadInterruptScope, if any. Throws MediaError that names
// the file when it cannot be opened or holds no readable streams.
InputFormatPtr openInput(const std::string& path);

// The stream's display matrix as a transform (identity when the stream has none), and
// the side data a muxer needs to store `transform`.
AffineTransform displayTransform(const AVStream& stream);
void setDisplayTransform(AVStream& stream, const AffineTransform& transform);

inline MediaTime toMediaTime(std::int64_t value, AVRational timeBase)
{
    // Timescales beyond 32 bits do not occur in movie files; fall back to microseconds.
    if (timeBase.num == 1 && timeBase.den > 0) {
        return {value, timeBase.den};
    }
    return {av_rescale_q(value, timeBase, AVRational{1, 1'000'000}), 1'000'000};
}

// Threaded libswscale conversion between frames: the context is rebuilt only when the
// source or target geometry changes. libswscale spreads the work over threads only on
// the frame API, so conversions go through sws_scale_frame().
class FrameScaler {
public:
    // `threads`: how many slices a conversion is cut into; 0 is one per core. `flags`: the
    // libswscale resampling filter used when the size changes.
    explicit FrameScaler(int threads = 0, int flags = SWS_BICUBIC) : threads_(threads), flags_(flags) {}

    // Converts `source` into `target`, whose buffers, format and size are already set.
    // `targetWidth`/`targetHeight` may be smaller than the target frame (the writer pads
    // odd sizes to even ones). `yuvSpace` and `yuvRange` describe whichever side is YUV;
    // the RGB side is full range. Returns an FFmpeg error code (< 0) on failure.
    int scale(const AVFrame& source, AVFrame& target, int targetWidth, int targetHeight,
              AVColorSpace yuvSpace, AVColorRange yuvRange);

private:
    int threads_;
    int flags_;
    SwsPtr context_;
    int key_[8] = {};
};

// A frame that borrows 32-bit BGRA pixels (a caller's buffer or a QImage's bits), so
// that libswscale reads or writes them in place instead of copying them first. The
// pixels must outlive the frame.
FramePtr wrapBgra(const std::uint8_t* pixels, int width, int height, int bytesPerRow);

} // namespace tavren::media
