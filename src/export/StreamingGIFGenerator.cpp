/*
 * Feeds frames into one GIF file through destination_, which is set by begin() and dropped by a
 * successful finish() or by cancel(). The order is begin(), addFrame() for each frame, then
 * finish(); without a destination the last two throw. A writer error is logged and rethrown as
 * ExportError without deleting the file, which is left to cancel().
 */
#include "export/StreamingGIFGenerator.h"

#include "export/ExportError.h"
#include "platform/Logger.h"
#include "platform/canvas/GifFileWriter.h"

#include <stdexcept>
#include <system_error>
#include <utility>

namespace tavren {

namespace {
constexpr Logger logger("StreamingGIFGenerator");
} // namespace

StreamingGIFGenerator::StreamingGIFGenerator(std::filesystem::path outputURL, GIFSettings settings, int frameRate,
                                             std::int64_t totalFrames, std::stop_token cancellation)
    : outputURL_(std::move(outputURL)), settings_(settings), frameRate_(frameRate), totalFrames_(totalFrames),
      cancellation_(std::move(cancellation))
{
    // The rate is a divisor in frameDelayCentiseconds, so zero must not get past here.
    if (frameRate < 1) {
        throw std::invalid_argument("StreamingGIFGenerator needs a frame rate of at least 1");
    }
}

// Defined here because the header only declares GifFileWriter, and unique_ptr needs the complete
// type to delete it.
StreamingGIFGenerator::~StreamingGIFGenerator() = default;

void StreamingGIFGenerator::begin()
{
    try {
        // Viewers read a loop count of 1 as one repeat after the first run; a GIF that
        // plays once carries no looping extension at all.
        destination_ = std::make_unique<GifFileWriter>(
            outputURL_, settings_.loopForever ? std::optional<int>(0) : std::nullopt);
    } catch (const GifWriteError& error) {
        logger.error(error.what());
        throw ExportError::gifGenerationFailed("Failed to create GIF destination");
    }
}

void StreamingGIFGenerator::addFrame(const QImage& image)
{
    if (cancellation_.stop_requested()) {
        cancel();
        throw ExportError::cancelled();
    }
    if (!destination_) {
        throw ExportError::gifGenerationFailed("GIF destination not initialized");
    }
    const auto delay = frameDelayCentiseconds(framesAdded_, frameRate_);
    try {
        destination_->addFrame(image, static_cast<int>(delay));
    } catch (const GifWriteError& error) {
        logger.error(error.what());
        throw ExportError::gifGenerationFailed(std::string("Failed to add GIF frame: ") + error.what());
    }
    ++framesAdded_;
}

std::filesystem::path StreamingGIFGenerator::finish()
{
    if (!destination_) {
        throw ExportError::gifGenerationFailed("GIF destination not initialized");
    }
    try {
        destination_->close();
    } catch (const GifWriteError& error) {
        logger.error(error.what());
        throw ExportError::gifGenerationFailed(std::string("Failed to finalize GIF: ") + error.what());
    }
    destination_.reset();
    return outputURL_;
}

void StreamingGIFGenerator::cancel()
{
    // The writer goes first, so that it no longer holds the file when it is removed. The removal
    // does not depend on destination_: a call after finish() deletes the finished GIF.
    destination_.reset();
    std::error_code ignored;
    std::filesystem::remove(outputURL_, ignored);
}

std::int64_t StreamingGIFGenerator::frameDelayCentiseconds(std::int64_t index, int frameRate)
{
    // Adding half the rate before dividing rounds to the nearest hundredth. Each end is the next
    // frame's start, so rounding cannot pile up: at 30 fps the ends 3, 7 and 10 give delays of 3,
    // 4 and 3. Above 100 fps some delays are 0.
    const std::int64_t half = frameRate / 2;
    const std::int64_t end = ((index + 1) * 100 + half) / frameRate;
    const std::int64_t start = (index * 100 + half) / frameRate;
    return end - start;
}

double StreamingGIFGenerator::frameDelay(std::int64_t index, int frameRate)
{
    return static_cast<double>(frameDelayCentiseconds(index, frameRate)) / 100.0;
}

} // namespace tavren
