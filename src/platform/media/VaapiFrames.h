#pragma once
// Encoding on a graphics device through VA-API: the encoder works on the device's own
// picture surfaces, so each converted picture is copied up to one before it is encoded.
// Internal to platform/media.

#include "platform/media/FFmpegSupport.h"

#include <filesystem>

namespace tavren::media {

struct BufferFreer {
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
};
using BufferPtr = std::unique_ptr<AVBufferRef, BufferFreer>;

// Surfaces of one size on one device, and the copy of 4:2:0 pictures up to them.
class VaapiFrames {
public:
    // Opens the render node `device` (e.g. /dev/dri/renderD128) and a pool of surfaces of
    // `width` x `height`. Throws MediaError when the device or its driver does not open.
    VaapiFrames(const std::filesystem::path& device, int width, int height);

    // Hands the surfaces to an encoder that is not open yet.
    void attach(AVCodecContext& codec) const;

    // A surface holding `picture` (8-bit planar 4:2:0 of the pool's size) with its time
    // and picture type. Throws MediaError.
    FramePtr upload(const AVFrame& picture);

private:
    BufferPtr frames_;
    FramePtr staging_; // the driver's own layout (luma, then interleaved chroma), reused
};

} // namespace tavren::media
