#include "platform/canvas/GifFileWriter.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavren {

namespace {

// libimagequant's trade of time for palette quality (1 best ... 10 fastest). From 8 on it
// skips the palette refinement that makes 854x480 frames take 6 to 20 times as long, for
// GIFs only about 5 % smaller. Dithering sprinkles noise that compresses badly and that a
// viewer sees as grain: on a 480p test clip full strength made the file 11 % larger and
// further from the frames (SSIM) than none; a quarter costs 3 % and still breaks up the
// bands of gradients. One bit of posterisation (palette entries on even values) came out
// closer to the frames and 1 % smaller. bench/compare-gif.sh measures these against the
// ffmpeg command line.
constexpr int quantizerSpeed = 8;
constexpr float ditheringLevel = 0.25f;
constexpr int posterizationBits = 1;
// One palette entry stays free for the colour that lets the frame before show through.
constexpr int maxPaletteColours = 255;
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
    int freeIndex = 0; // the first entry after the palette
};

int powerOfTwoAtLeast(int count)
{
    int size = 2; // the smallest colour table a GIF may carry
    while (size < count) {
        size *= 2;
    }
    return size;
}

// The pixels of `frame` (plain RGBA) inside `area` in palette form, with a free entry
// after the palette.
IndexedFrame quantize(liq_attr* quantizer, const QImage& frame, QRect area)
{
    // The quantiser's parallel loops are short: for a 480p frame its OpenMP threads spent
    // more than twice the frame's own work spinning while they waited for the next one,
    // and the export ran slower than on this one thread. Set per call, as it holds for
    // the calling thread only.
    omp_set_num_threads(1);
    const int width = area.width();
    const int height = area.height();
    std::vector<void*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The quantiser only reads the rows.
        rows[static_cast<std::size_t>(y)] =
            const_cast<uchar*>(frame.constScanLine(area.top() + y)) + std::size_t{4} * area.left();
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

    IndexedFrame indexed;
    indexed.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (liq_write_remapped_image(result.get(), input.get(), indexed.pixels.data(), indexed.pixels.size()) != LIQ_OK) {
        throw GifWriteError("The frame could not be mapped to its palette");
    }

    const liq_palette* palette = liq_get_palette(result.get());
    const int count = static_cast<int>(palette->count);
    indexed.freeIndex = count;
    indexed.colorMap.reset(GifMakeMapObject(powerOfTwoAtLeast(count + 1), nullptr));
    if (!indexed.colorMap) {
        throw std::bad_alloc();
    }
    // A GIF frame has a single transparent colour: every see-through entry maps to one.
    std::vector<GifPixelType> remap(256);
    bool needsRemap = false;
    for (int i = 0; i < indexed.colorMap->ColorCount; ++i) {
        GifColorType& entry = indexed.colorMap->Colors[i];
        entry = {0, 0, 0};
        remap[static_cast<std::size_t>(i)] = static_cast<GifPixelType>(i);
        if (i >= count) {
            continue;
        }
        const liq_color& color = palette->entries[i];
        entry = {color.r, color.g, color.b};
        if (color.a < opaqueThreshold) {
            if (indexed.transparentIndex == NO_TRANSPARENT_COLOR) {
                indexed.transparentIndex = i;
            } else {
                remap[static_cast<std::size_t>(i)] = static_cast<GifPixelType>(indexed.transparentIndex);
                needsRemap = true;
            }
        }
    }
    if (needsRemap) {
        for (GifPixelType& pixel : indexed.pixels) {
            pixel = remap[pixel];
        }
    }
    return indexed;
}

bool isOpaque(const QImage& rgba)
{
    const int width = rgba.width();
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* pixel = rgba.constScanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            if (pixel[3] != 255) {
                return false;
            }
        }
    }
    return true;
}

// Marks in `unchanged` the pixels of `frame` that equal those of `before` (same size) and
// returns the smallest rectangle around all the others, the part to find a palette for. A
// frame equal to the one before gets a single pixel's, as the quantiser needs a picture.
QRect changedArea(const QImage& frame, const QImage& before, std::vector<bool>& unchanged)
{
    const int width = frame.width();
    unchanged.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(frame.height()), false);
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < frame.height(); ++y) {
        const auto* now = reinterpret_cast<const quint32*>(frame.constScanLine(y));
        const auto* then = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            if (now[x] == then[x]) {
                unchanged[row + static_cast<std::size_t>(x)] = true;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return top < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The whole picture of a frame drawn over the one before: `changed` (the pixels of `area`)
// where they differ from it, the free entry, made transparent, everywhere else.
IndexedFrame drawnOver(IndexedFrame changed, QRect area, QSize size, const std::vector<bool>& unchanged)
{
    IndexedFrame frame;
    frame.colorMap = std::move(changed.colorMap);
    frame.transparentIndex = changed.freeIndex;
    const auto width = static_cast<std::size_t>(size.width());
    frame.pixels.assign(width * static_cast<std::size_t>(size.height()),
                        static_cast<GifPixelType>(frame.transparentIndex));
    for (int y = 0; y < area.height(); ++y) {
        const std::size_t row = static_cast<std::size_t>(area.top() + y) * width + static_cast<std::size_t>(area.left());
        const GifPixelType* from = changed.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width());
        for (std::size_t x = 0; x < static_cast<std::size_t>(area.width()); ++x) {
            if (!unchanged[row + x]) {
                frame.pixels[row + x] = from[x];
            }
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
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw GifWriteError("Couldn't create \"" + path.string() + "\": " + std::strerror(errno));
    }
    int error = 0;
    gif_ = EGifOpen(this, &GifFileWriter::writeOut, &error);
    if (!gif_) {
        ::close(fd_);
        throw GifWriteError("Couldn't start a GIF in \"" + path.string() + "\": " + GifErrorString(error));
    }
    quantizer_ = liq_attr_create();
    if (!quantizer_) {
        EGifCloseFile(gif_, &error);
        ::close(fd_);
        throw std::bad_alloc();
    }
    liq_set_speed(quantizer_, quantizerSpeed);
    liq_set_max_colors(quantizer_, maxPaletteColours);
    liq_set_min_posterization(quantizer_, posterizationBits);
}

GifFileWriter::~GifFileWriter()
{
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
        ::close(fd_);
    }
    if (quantizer_) {
        liq_attr_destroy(quantizer_);
    }
}

int GifFileWriter::writeOut(GifFileType* gif, const GifByteType* bytes, int count)
{
    auto& self = *static_cast<GifFileWriter*>(gif->UserData);
    int done = 0;
    while (done < count) {
        const ssize_t written = ::write(self.fd_, bytes + done, static_cast<std::size_t>(count - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break; // giflib fails the step; errno still says why
        }
        done += static_cast<int>(written);
    }
    self.bytesWritten_ += done;
    return done;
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

    // The canvas is premultiplied; the quantiser and the GIF palette want plain colours.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const bool opaque = isOpaque(rgba);
    // Over an opaque picture left on screen a frame needs only the pixels that differ from
    // it, and a palette for those alone: the rest shows through, which keeps the frames of
    // a mostly still screen small and quick.
    const bool drawOver = opaque && lastFrameKept_;
    IndexedFrame frame;
    if (drawOver) {
        std::vector<bool> unchanged;
        const QRect area = changedArea(rgba, shown_, unchanged);
        frame = drawnOver(quantize(quantizer_, rgba, area), area, rgba.size(), unchanged);
    } else {
        frame = quantize(quantizer_, rgba, rgba.rect());
    }

    if (framesWritten_ == 0) {
        writeHeader(width, height);
        width_ = width;
        height_ = height;
    } else if (!opaque && lastFrameKept_) {
        clearAfterLastFrame();
    }
    GraphicsControlBlock control{};
    // An opaque frame stays for the next to draw over. One with see-through pixels is
    // cleared after its time, so that its transparent area never shows the frame before.
    control.DisposalMode = opaque ? DISPOSE_DO_NOT : DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = frame.transparentIndex;
    GifByteType controlBytes[4];
    EGifGCBToExtension(&control, controlBytes);
    // The extension goes out as introducer, label, length and then these four bytes.
    const std::int64_t controlAt = bytesWritten_ + 3;
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof controlBytes, controlBytes) == GIF_ERROR) {
        fail("Couldn't write a GIF frame", gif_->Error);
    }
    if (EGifPutImageDesc(gif_, 0, 0, width, height, false, frame.colorMap.get()) == GIF_ERROR
        || EGifPutLine(gif_, frame.pixels.data(), static_cast<int>(frame.pixels.size())) == GIF_ERROR) {
        fail("Couldn't write a GIF frame", gif_->Error);
    }
    ++framesWritten_;
    lastControl_ = {controlAt, controlBytes[0]};
    lastFrameKept_ = opaque;
    shown_ = rgba;
}

void GifFileWriter::clearAfterLastFrame()
{
    // The frame before was kept on screen for this one to draw over, but this one has
    // see-through pixels that must not show it: that frame is now cleared after its time
    // instead. Every frame covers the whole picture, so the clearing leaves nothing.
    const auto disposalBits = static_cast<GifByteType>(0x07 << 2);
    const auto cleared = static_cast<GifByteType>((lastControl_.packedByte & ~disposalBits)
                                                  | ((DISPOSE_BACKGROUND << 2) & disposalBits));
    if (::pwrite(fd_, &cleared, 1, lastControl_.offset) != 1) {
        fail("Couldn't write a GIF frame", E_GIF_ERR_WRITE_FAILED);
    }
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
    int status = EGifCloseFile(gif_, &error);
    int systemError = errno;
    // giflib lets go of the handle whether or not the close succeeded.
    gif_ = nullptr;
    if (::close(fd_) != 0 && status != GIF_ERROR) {
        status = GIF_ERROR;
        error = E_GIF_ERR_CLOSE_FAILED;
        systemError = errno;
    }
    if (status == GIF_ERROR) {
        throw GifWriteError("Couldn't finish the GIF file: " + gifFailureReason(error, systemError));
    }
}

} // namespace tavren
