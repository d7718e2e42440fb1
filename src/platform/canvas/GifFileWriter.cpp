#include "platform/canvas/GifFileWriter.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavren {

namespace {

// libimagequant's trade of time for palette quality (1 best ... 10 fastest). From 8 on it
// skips the palette refinement that makes 854x480 frames take 6 to 20 times as long, for
// GIFs only about 5 % smaller. Full-strength dithering sprinkles noise that compresses
// badly (about 20 % larger files); half strength still hides the banding of gradients.
// bench/compare-gif.sh measures both against the ffmpeg command line.
constexpr int quantizerSpeed = 8;
constexpr float ditheringLevel = 0.5f;
// GIF stores sizes in 16 bits.
constexpr int maxGifEdge = 65535;
// Palette entries below this opacity are drawn as the frame's one transparent colour.
constexpr unsigned char opaqueThreshold = 128;

struct LiqImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct LiqResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// One frame in palette form, ready for the file.
struct IndexedFrame {
    std::unique_ptr<ColorMapObject, ColorMapDeleter> colorMap;
    std::vector<GifPixelType> pixels;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

int powerOfTwoAtLeast(int count)
{
    int size = 2; // the smallest colour table a GIF may carry
    while (size < count) {
        size *= 2;
    }
    return size;
}

IndexedFrame quantize(liq_attr* quantizer, const QImage& image)
{
    // The quantiser's parallel loops are short: for a 480p frame its OpenMP threads spent
    // more than twice the frame's own work spinning while they waited for the next one,
    // and the export ran slower than on this one thread. Set per call, as it holds for
    // the calling thread only.
    omp_set_num_threads(1);
    // The canvas is premultiplied; the quantiser and the GIF palette want plain colours.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int width = rgba.width();
    const int height = rgba.height();
    std::vector<void*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The quantiser only reads the rows.
        rows[static_cast<std::size_t>(y)] = const_cast<uchar*>(rgba.constScanLine(y));
    }
    std::unique_ptr<liq_image, LiqImageDeleter> input(
        liq_image_create_rgba_rows(quantizer, rows.data(), width, height, 0));
    if (!input) {
        throw GifWriteError("The frame could not be prepared for its palette");
    }
    liq_result* rawResult = nullptr;
    if (liq_image_quantize(input.get(), quantizer, &rawResult) != LIQ_OK || !rawResult) {
        throw GifWriteError("No palette could be made for the frame");
    }
    std::unique_ptr<liq_result, LiqResultDeleter> result(rawResult);
    liq_set_dithering_level(result.get(), ditheringLevel);

    IndexedFrame frame;
    frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (liq_write_remapped_image(result.get(), input.get(), frame.pixels.data(), frame.pixels.size()) != LIQ_OK) {
        throw GifWriteError("The frame could not be mapped to its palette");
    }

    const liq_palette* palette = liq_get_palette(result.get());
    const int count = static_cast<int>(palette->count);
    frame.colorMap.reset(GifMakeMapObject(powerOfTwoAtLeast(count), nullptr));
    if (!frame.colorMap) {
        throw std::bad_alloc();
    }
    // A GIF frame has a single transparent colour: every see-through entry maps to one.
    std::vector<GifPixelType> remap(256);
    bool needsRemap = false;
    for (int i = 0; i < frame.colorMap->ColorCount; ++i) {
        GifColorType& entry = frame.colorMap->Colors[i];
        entry = {0, 0, 0};
        remap[static_cast<std::size_t>(i)] = static_cast<GifPixelType>(i);
        if (i >= count) {
            continue;
        }
        const liq_color& color = palette->entries[i];
        entry = {color.r, color.g, color.b};
        if (color.a < opaqueThreshold) {
            if (frame.transparentIndex == NO_TRANSPARENT_COLOR) {
                frame.transparentIndex = i;
            } else {
                remap[static_cast<std::size_t>(i)] = static_cast<GifPixelType>(frame.transparentIndex);
                needsRemap = true;
            }
        }
    }
    if (needsRemap) {
        for (GifPixelType& pixel : frame.pixels) {
            pixel = remap[pixel];
        }
    }
    return frame;
}

} // namespace

GifFileWriter::GifFileWriter(const std::filesystem::path& path, std::optional<int> loopCount)
    : loopCount_(loopCount)
{
    // Opened here rather than by giflib, which would create the file readable by its
    // owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw GifWriteError("Couldn't create \"" + path.string() + "\": " + std::strerror(errno));
    }
    int error = 0;
    gif_ = EGifOpenFileHandle(fd, &error);
    if (!gif_) {
        ::close(fd);
        throw GifWriteError("Couldn't start a GIF in \"" + path.string() + "\": " + GifErrorString(error));
    }
    quantizer_ = liq_attr_create();
    if (!quantizer_) {
        EGifCloseFile(gif_, &error);
        throw std::bad_alloc();
    }
    liq_set_speed(quantizer_, quantizerSpeed);
}

GifFileWriter::~GifFileWriter()
{
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
    if (quantizer_) {
        liq_attr_destroy(quantizer_);
    }
}

namespace {

// giflib's text for its error, or the system's cause of a failed write ("No space left on
// device"), which the user can act on.
std::string gifFailureReason(int giflibError, int systemError)
{
    if ((giflibError == E_GIF_ERR_WRITE_FAILED || giflibError == E_GIF_ERR_CLOSE_FAILED) && systemError != 0) {
        return std::strerror(systemError);
    }
    const char* reason = GifErrorString(giflibError);
    return reason ? reason : "unknown error";
}

} // namespace

void GifFileWriter::fail(const char* step, int giflibError)
{
    const int systemError = errno;
    broken_ = true;
    throw GifWriteError(std::string(step) + ": " + gifFailureReason(giflibError, systemError));
}

void GifFileWriter::writeHeader(int width, int height)
{
    // Frame delays and the transparent colour live in extensions that GIF87a lacks.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) {
        fail("Couldn't write the GIF header", gif_->Error);
    }
    if (!loopCount_) {
        return;
    }
    static const GifByteType applicationId[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[] = {1, static_cast<GifByteType>(*loopCount_ & 0xff),
                                static_cast<GifByteType>((*loopCount_ >> 8) & 0xff)};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
        || EGifPutExtensionBlock(gif_, sizeof applicationId, applicationId) == GIF_ERROR
        || EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR
        || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        fail("Couldn't write the GIF looping extension", gif_->Error);
    }
}

void GifFileWriter::addFrame(const QImage& image, int delayCentiseconds)
{
    if (!gif_ || broken_) {
        throw GifWriteError("The GIF file is not open for writing");
    }
    if (image.isNull()) {
        throw GifWriteError("The GIF frame is empty");
    }
    const int width = image.width();
    const int height = image.height();
    if (width > maxGifEdge || height > maxGifEdge) {
        throw GifWriteError("The GIF frame is larger than a GIF can hold");
    }
    if (framesWritten_ > 0 && (width != width_ || height != height_)) {
        throw GifWriteError("The GIF frame differs in size from the first frame");
    }

    IndexedFrame frame = quantize(quantizer_, image);

    if (framesWritten_ == 0) {
        writeHeader(width, height);
        width_ = width;
        height_ = height;
    }
    GraphicsControlBlock control{};
    // Every frame covers the whole picture; clearing it first keeps a transparent area
    // from showing the frame before.
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = frame.transparentIndex;
    GifByteType controlBytes[4];
    EGifGCBToExtension(&control, controlBytes);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof controlBytes, controlBytes) == GIF_ERROR) {
        fail("Couldn't write a GIF frame", gif_->Error);
    }
    if (EGifPutImageDesc(gif_, 0, 0, width, height, false, frame.colorMap.get()) == GIF_ERROR
        || EGifPutLine(gif_, frame.pixels.data(), static_cast<int>(frame.pixels.size())) == GIF_ERROR) {
        fail("Couldn't write a GIF frame", gif_->Error);
    }
    ++framesWritten_;
}

void GifFileWriter::close()
{
    if (!gif_) {
        throw GifWriteError("The GIF file is not open for writing");
    }
    if (broken_) {
        throw GifWriteError("The GIF file is incomplete after a failed write");
    }
    if (framesWritten_ == 0) {
        throw GifWriteError("A GIF needs at least one frame");
    }
    int error = 0;
    errno = 0;
    const int status = EGifCloseFile(gif_, &error);
    const int systemError = errno;
    // giflib lets go of the handle whether or not the close succeeded.
    gif_ = nullptr;
    if (status == GIF_ERROR) {
        throw GifWriteError("Couldn't finish the GIF file: " + gifFailureReason(error, systemError));
    }
}

} // namespace tavren
