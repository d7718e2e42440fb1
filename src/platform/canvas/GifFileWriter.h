#pragma once
// An animated GIF written to disk frame by frame: each frame gets a palette of its own,
// chosen from its colours and dithered into it, and goes to the file as soon as it is
// added, so memory stays that of two frames however many follow. A frame after an opaque
// one holds only the pixels that changed, the others transparent. Not thread-safe: one
// caller at a time.

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>

struct GifFileType;
struct liq_attr;

namespace tavren {

class GifWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GifFileWriter {
public:
    // Creates (or truncates) the file with the usual permissions. `loopCount` is the
    // number of repeats a viewer plays after the first run, 0 for endless; none writes
    // no looping extension, so the animation plays once. Throws GifWriteError when the
    // file cannot be created.
    GifFileWriter(const std::filesystem::path& path, std::optional<int> loopCount);
    // Closes the file as it stands; a file that was not closed is incomplete.
    ~GifFileWriter();
    GifFileWriter(const GifFileWriter&) = delete;
    GifFileWriter& operator=(const GifFileWriter&) = delete;

    // Quantises and writes one frame shown for `delayCentiseconds`. The first frame sets
    // the animation's size; every later frame must have the same size. Pixels that are
    // less than half opaque become transparent. Takes any QImage format (premultiplied
    // or not). Throws GifWriteError for a null image, a size that differs from the first
    // frame or does not fit a GIF, and a failed write; after a failed write the file is
    // broken and every later call fails.
    void addFrame(const QImage& image, int delayCentiseconds);

    // Writes the trailer and closes the file. Throws GifWriteError when no frame was
    // added or a write failed (the writer stays open, to be destroyed), or when the data
    // cannot be written out (the writer is closed, its file incomplete).
    void close();

    int framesWritten() const { return framesWritten_; }

private:
    // Where the packed byte (disposal and transparency flags) of a frame's control
    // extension lies in the file, and its value.
    struct ControlByte {
        std::int64_t offset = 0;
        unsigned char packedByte = 0;
    };

    static int writeOut(GifFileType* gif, const unsigned char* bytes, int count);
    void writeHeader(int width, int height);
    void clearAfterLastFrame();
    [[noreturn]] void fail(const char* step, int giflibError);

    int fd_ = -1;
    std::int64_t bytesWritten_ = 0;
    GifFileType* gif_ = nullptr;
    liq_attr* quantizer_ = nullptr;
    std::optional<int> loopCount_;
    int width_ = 0;
    int height_ = 0;
    // The last frame's plain colours, and whether it was opaque and stays on screen for
    // the next frame to draw over.
    QImage shown_;
    bool lastFrameKept_ = false;
    ControlByte lastControl_;
    int framesWritten_ = 0;
    bool broken_ = false;
};

} // namespace tavren
