/*
 * Opens media files for demuxing and supplies the frames, display matrices and pixel conversion
 * that code built on FFmpeg shares. openInput ties a FileSource to an AVIOContext whose callbacks
 * read and seek its descriptor, and FormatInputCloser later takes demuxer, source and I/O context
 * apart again. The interrupt is copied from a thread-local slot while the file is being opened, so
 * a ReadInterruptScope must already exist on that thread; one entered afterwards has no effect on
 * that file. FrameScaler is separate from this path and keeps its context from one conversion to
 * the next.
 */
#include "platform/media/FFmpegSupport.h"

#include "platform/media/MediaError.h"
#include "platform/media/ReadInterrupt.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// For a code it does not know, av_strerror still writes a generic text, so its result needs no
// check.
std::string errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

namespace {

// The only demuxers a project's media may pick: "mov" is the QuickTime/MP4/M4A family.
constexpr const char* kReadableFormats = "mov,mp3";
constexpr int kReadBufferBytes = 64 * 1024;

// The file behind a demuxer: read and seek on a descriptor of our own, so that FFmpeg's
// protocols (and whatever a file names) never come into play.
struct FileSource {
    // Negative until the open succeeds, which tells the destructor that there is nothing to close.
    int fd = -1;
    ReadInterrupt interrupt;

    ~FileSource()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    bool interrupted() const { return interrupt && interrupt(); }
};

int readSource(void* opaque, std::uint8_t* buffer, int size)
{
    auto* source = static_cast<FileSource*>(opaque);
    // Only a read cut short by a signal comes round again, and the interrupt is asked anew each
    // time, so a cancellation is noticed before the retry.
    while (true) {
        if (source->interrupted()) {
            return AVERROR_EXIT;
        }
        const ssize_t got = ::read(source->fd, buffer, static_cast<std::size_t>(size));
        if (got > 0) {
            return static_cast<int>(got);
        }
        // FFmpeg expects a read callback to report the end as AVERROR_EOF, not as a count of 0.
        if (got == 0) {
            return AVERROR_EOF;
        }
        if (errno != EINTR) {
            return AVERROR(errno);
        }
    }
}

std::int64_t seekSource(void* opaque, std::int64_t offset, int whence)
{
    auto* source = static_cast<FileSource*>(opaque);
    // AVSEEK_SIZE asks for the file's length and must leave the read position where it is.
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(source->fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is masked out of whence.
    const off_t position = ::lseek(source->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : static_cast<std::int64_t>(position);
}

// A demuxer asking to open a second file (a reference, a playlist entry) is refused.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// FFmpeg polls this during operations that may block; a non-zero answer makes it give up.
int interruptRequested(void* opaque)
{
    return static_cast<const FileSource*>(opaque)->interrupted() ? 1 : 0;
}

} // namespace

void FormatInputCloser::operator()(AVFormatContext* context) const
{
    // Fetched first, because closing the input frees the context that holds the pointer. A custom
    // I/O context is left alone by avformat_close_input, so its parts are freed here.
    AVIOContext* io = context->pb;
    avformat_close_input(&context);
    if (io) {
        delete static_cast<FileSource*>(io->opaque);
        // Freed through the I/O context and not through the pointer openInput allocated, since
        // FFmpeg may have replaced the buffer in the meantime.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

namespace {
thread_local ReadInterrupt innermostInterrupt;
} // namespace

// previous_ keeps the outer scope's interrupt and the destructor puts it back, so scopes nest like
// a stack and must end in reverse order on the thread that began them.
ReadInterruptScope::ReadInterruptScope(ReadInterrupt interrupt) : previous_(std::move(innermostInterrupt))
{
    innermostInterrupt = std::move(interrupt);
}

ReadInterruptScope::ReadInterruptScope(std::stop_token cancellation)
    : ReadInterruptScope([cancellation = std::move(cancellation)] { return cancellation.stop_requested(); })
{
}

ReadInterruptScope::~ReadInterruptScope() { innermostInterrupt = std::move(previous_); }

// Refers to the calling thread's live slot, whose content changes as scopes begin and end; copy it
// to keep it.
const ReadInterrupt& currentReadInterrupt() { return innermostInterrupt; }

InputFormatPtr openInput(const std::string& path)
{
    const auto refuse = [&](const std::string& reason) {
        return MediaError("Couldn't open \"" + path + "\": " + reason);
    };
    // Until release() below, this pointer closes the descriptor on every throw.
    auto source = std::make_unique<FileSource>();
    source->interrupt = currentReadInterrupt();
    // Non-blocking, so that opening a pipe or a device never waits; regular files read alike.
    source->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source->fd < 0) {
        throw refuse(std::strerror(errno));
    }
    // Asked of the open descriptor and not of the path, so the checks concern the very file that
    // will be read.
    struct stat info {};
    if (::fstat(source->fd, &info) != 0) {
        throw refuse(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw refuse("not a regular file");
    }
    if (info.st_size == 0) {
        throw refuse("the file is empty");
    }

    // Must come from av_malloc, because FFmpeg may free or reallocate the buffer itself.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferBytes));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kReadBufferBytes, 0, source.get(), readSource, nullptr, seekSource)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        throw MediaError("Out of memory for reading \"" + path + "\"");
    }
    // From here on the source is reached through plain pointers, so each failure frees source,
    // buffer and I/O context by hand until InputFormatPtr takes over.
    FileSource* sourcePointer = source.release();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        delete sourcePointer;
        av_freep(&io->buffer);
        avio_context_free(&io);
        throw MediaError("Out of memory for reading \"" + path + "\"");
    }
    raw->pb = io;
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->io_open = refuseNestedOpen;
    raw->interrupt_callback = {interruptRequested, sourcePointer};
    // The container must be one of ours, whatever the file's name says.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kReadableFormats, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // A QuickTime data reference naming another file is never followed.
    av_dict_set(&options, "enable_drefs", "0", 0);
    // avformat_open_input frees the context on failure, but not a caller's I/O context.
    int result = avformat_open_input(&raw, nullptr, nullptr, &options);
    // Holds whatever options were not consumed, and has to be freed on success and failure alike.
    av_dict_free(&options);
    if (result < 0) {
        delete sourcePointer;
        av_freep(&io->buffer);
        avio_context_free(&io);
        // A container outside the whitelist comes back as EINVAL, whose own text would tell the
        // user nothing useful.
        throw refuse(result == AVERROR(EINVAL) ? "not a movie or sound file this application reads" : errorText(result));
    }
    // The closer now owns everything, so the throw below leaks nothing.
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
    // Side data shorter than nine entries would be read past its end.
    if (!matrix || size < 9 * sizeof(std::int32_t)) {
        return AffineTransform::identity();
    }
    // Stored row by row as (a b u; c d v; tx ty w), a..ty in 16.16 fixed point.
    return {matrix[0] / kFixed16, matrix[1] / kFixed16, matrix[3] / kFixed16,
            matrix[4] / kFixed16, matrix[6] / kFixed16, matrix[7] / kFixed16};
}

void setDisplayTransform(AVStream& stream, const AffineTransform& transform)
{
    // Nothing is stored for the identity; displayTransform reads a missing matrix as the identity,
    // so the round trip holds.
    if (transform.isIdentity()) {
        return;
    }
    auto* matrix = reinterpret_cast<std::int32_t*>(
        av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
    if (!matrix) {
        throw MediaError("Out of memory for the display matrix");
    }
    const auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * kFixed16)); };
    // The last column is 2.30 fixed point, unlike the others: 1 << 30 is 1.0 there, while a scale
    // of 1.0 is stored as 65536.
    const std::array<std::int32_t, 9> values{fixed(transform.a), fixed(transform.b), 0,
                                             fixed(transform.c), fixed(transform.d), 0,
                                             fixed(transform.tx), fixed(transform.ty), 1 << 30};
    std::memcpy(matrix, values.data(), sizeof values);
}

int FrameScaler::scale(const AVFrame& source, AVFrame& target, int targetWidth, int targetHeight,
                       AVColorSpace yuvSpace, AVColorRange yuvRange)
{
    // Holds what a context depends on and can differ between calls; flags_ and threads_ are fixed
    // at construction. Any new setting that varies by call has to join the key, or a stale context
    // would be reused.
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
        av_opt_set_int(c, "sws_flags", flags_, 0);
        // One slice per core; libswscale 6 miscounts the last slice of an odd height, so
        // odd pictures (padded ones from the writer) are converted on one thread.
        const bool odd = (targetWidth | targetHeight | source.width | source.height) & 1;
        av_opt_set_int(c, "threads", odd ? 1 : threads_, 0);
        int result = sws_init_context(c, nullptr, nullptr);
        if (result >= 0) {
            const int* coefficients = sws_getCoefficients(yuvSpace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : yuvSpace);
            // The caller's range describes the YUV side, and a BGRA source means that side is the
            // target. BGRA to limited-range YUV gives sourceFull 1 and targetFull 0; limited-range
            // YUV to BGRA gives 0 and 1.
            const bool sourceIsRgb = source.format == AV_PIX_FMT_BGRA;
            const int sourceFull = sourceIsRgb ? 1 : yuvRange == AVCOL_RANGE_JPEG;
            const int targetFull = sourceIsRgb ? yuvRange == AVCOL_RANGE_JPEG : 1;
            // Brightness 0 with contrast and saturation at 1.0 in 16.16 leaves the picture
            // unadjusted.
            result = sws_setColorspaceDetails(c, coefficients, sourceFull, coefficients, targetFull, 0, 1 << 16, 1 << 16);
        }
        // Dropping the half-configured context forces a rebuild on the next call; the key is
        // stored only after success.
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
    // The clone references the same buffers, so the pixels land in the target while its own width
    // and height stay untouched. A 1279x719 picture in a 1280x720 target leaves the last column
    // and row unwritten.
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
    // The const is cast away because the frame may also serve as a conversion target, which then
    // writes into the caller's pixels; those must be writable in that case.
    frame->data[0] = const_cast<std::uint8_t*>(pixels);
    frame->linesize[0] = bytesPerRow;
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_BGRA;
    return frame;
}

} // namespace tavren::media
