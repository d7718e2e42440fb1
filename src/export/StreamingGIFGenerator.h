#pragma once
// Writes the animated GIF of a GIF export frame by frame as the export renders it: every
// frame goes to disk when it is added, so the export never holds more than the frame in
// hand. Frame times are rounded to the GIF's hundredths of a second without the rounding
// ever adding up. One generator per export; its calls never overlap (the export waits
// for each), so it has no lock. It gives way to the export's cancellation token before each
// frame: the partial file is deleted there, by the thread that writes it.

#include "export/ExportSettings.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>

namespace tavren {

class GifFileWriter;

class StreamingGIFGenerator {
public:
    // `frameRate` is at least 1.
    StreamingGIFGenerator(std::filesystem::path outputURL, GIFSettings settings, int frameRate,
                          std::int64_t totalFrames, std::stop_token cancellation = {});
    ~StreamingGIFGenerator();
    StreamingGIFGenerator(const StreamingGIFGenerator&) = delete;
    StreamingGIFGenerator& operator=(const StreamingGIFGenerator&) = delete;

    // Creates the file. Throws ExportError::gifGenerationFailed.
    void begin();
    // Appends one frame (any QImage format; the canvas's premultiplied pixels are
    // unpremultiplied first) with the next delay. Throws ExportError::gifGenerationFailed;
    // a failed add counts no frame. Once a stop is requested it cancels (see cancel()) and
    // throws ExportError::cancelled instead.
    void addFrame(const QImage& image);
    // Completes the file and returns its path. Throws ExportError::gifGenerationFailed;
    // after a failed finish the file is still there for cancel to delete.
    std::filesystem::path finish();
    // Abandons the file and deletes it; a file that is not there is no failure.
    void cancel();

    // Display time of frame `index` in seconds at `frameRate` frames per second: each
    // frame ends at its exact time rounded to the nearest hundredth, so the delays of the
    // first n frames always add up to n / frameRate rounded to a hundredth.
    static double frameDelay(std::int64_t index, int frameRate);

    const std::filesystem::path& outputURL() const { return outputURL_; }
    std::int64_t totalFrames() const { return totalFrames_; }
    std::int64_t framesAdded() const { return framesAdded_; }

private:
    static std::int64_t frameDelayCentiseconds(std::int64_t index, int frameRate);

    const std::filesystem::path outputURL_;
    const GIFSettings settings_;
    const int frameRate_;
    const std::int64_t totalFrames_;
    const std::stop_token cancellation_;
    std::unique_ptr<GifFileWriter> destination_;
    std::int64_t framesAdded_ = 0;
};

} // namespace tavren
