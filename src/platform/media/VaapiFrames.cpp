/*
 * Gets pictures from main memory onto VA-API surfaces for an encoder. The constructor opens the
 * device and sets up a surface pool of one fixed size, which attach shares with the codec before
 * it is opened. Each upload interleaves the planar chroma into a reused NV12 staging frame, then
 * transfers that to a surface from the pool.
 */
#include "platform/media/VaapiFrames.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <cstring>

namespace tavren::media {

namespace {

void check(int result, const std::string& what)
{
    if (result < 0) {
        throw MediaError(what + ": " + errorText(result));
    }
}

} // namespace

VaapiFrames::VaapiFrames(const std::filesystem::path& device, int width, int height)
{
    AVDictionary* options = nullptr;
    // Only the render node: a device name that is no node must not be tried as an X display.
    av_dict_set(&options, "connection_type", "drm", 0);
    AVBufferRef* opened = nullptr;
    const int result = av_hwdevice_ctx_create(&opened, AV_HWDEVICE_TYPE_VAAPI, device.c_str(), options, 0);
    // Freed before the check, which may throw.
    av_dict_free(&options);
    check(result, "the device does not open");
    // The frames context keeps its own reference to the device, so this one can go when the
    // constructor ends.
    const BufferPtr deviceContext(opened);

    frames_.reset(av_hwframe_ctx_alloc(deviceContext.get()));
    if (!frames_) {
        throw MediaError("out of memory for the device's pictures");
    }
    // The pool's format and size must be set before av_hwframe_ctx_init, which builds the pool
    // from them.
    auto* pool = reinterpret_cast<AVHWFramesContext*>(frames_->data);
    pool->format = AV_PIX_FMT_VAAPI;
    pool->sw_format = AV_PIX_FMT_NV12;
    pool->width = width;
    pool->height = height;
    // The encoder's reference pictures and those waiting for it; more are made on demand.
    pool->initial_pool_size = 16;
    check(av_hwframe_ctx_init(frames_.get()), "the device has no pictures of this size");
}

void VaapiFrames::attach(AVCodecContext& codec) const
{
    codec.pix_fmt = AV_PIX_FMT_VAAPI;
    // The codec gets a reference of its own and releases it with its context.
    codec.hw_frames_ctx = av_buffer_ref(frames_.get());
    if (!codec.hw_frames_ctx) {
        throw MediaError("out of memory for the device's pictures");
    }
}

FramePtr VaapiFrames::upload(const AVFrame& picture)
{
    const auto* pool = reinterpret_cast<const AVHWFramesContext*>(frames_->data);
    if (!staging_) {
        staging_ = makeFrame();
        staging_->format = AV_PIX_FMT_NV12;
        staging_->width = pool->width;
        staging_->height = pool->height;
        check(av_frame_get_buffer(staging_.get(), 0), "Couldn't allocate a video frame");
    }
    AVFrame& nv12 = *staging_;
    check(av_frame_make_writable(&nv12), "Couldn't allocate a video frame");
    const int width = pool->width;
    const int height = pool->height;
    // Rows are copied one by one because the two frames may pad their lines differently.
    for (int y = 0; y < height; ++y) {
        std::memcpy(nv12.data[0] + static_cast<std::ptrdiff_t>(y) * nv12.linesize[0],
                    picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0], static_cast<std::size_t>(width));
    }
    // Chroma has half the size, rounded up so that odd edges keep their colour: a 5 x 5 picture
    // has 3 rows of 3 U and V pairs.
    for (int y = 0; y < (height + 1) / 2; ++y) {
        const std::uint8_t* u = picture.data[1] + static_cast<std::ptrdiff_t>(y) * picture.linesize[1];
        const std::uint8_t* v = picture.data[2] + static_cast<std::ptrdiff_t>(y) * picture.linesize[2];
        std::uint8_t* uv = nv12.data[1] + static_cast<std::ptrdiff_t>(y) * nv12.linesize[1];
        for (int x = 0; x < (width + 1) / 2; ++x) {
            uv[2 * x] = u[x];
            uv[2 * x + 1] = v[x];
        }
    }
    FramePtr surface = makeFrame();
    check(av_hwframe_get_buffer(frames_.get(), surface.get(), 0), "Couldn't take a picture of the device");
    check(av_hwframe_transfer_data(surface.get(), &nv12, 0), "Couldn't copy a picture to the device");
    // The transfer moves only pixels; the time and picture type are copied separately.
    check(av_frame_copy_props(surface.get(), &picture), "Couldn't copy a picture to the device");
    return surface;
}

} // namespace tavren::media
