/*
 * Works out GIF frame sizes in two passes. The first walks the recording time of the output frames
 * and marks in renews those that cross a key frame. The second picks short runs, composes their
 * frames through one compositor and one writer, and books the scratch file's growth as first,
 * later or renewed. An exception on the way is logged and gives no result, except that unreadable
 * key frames merely leave renews all false.
 */
#include "export/GifSizeSample.h"

#include "export/ExportTimelineCalculator.h"
#include "export/FrameCompositor.h"
#include "export/OutputFrameAssembly.h"
#include "platform/Logger.h"
#include "platform/Uuid.h"
#include "platform/canvas/GifFileWriter.h"
#include "platform/media/MovieProbe.h"
#include "rendering/ZoomSmoother.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

namespace tavren {
namespace {

constexpr Logger logger("GifSizeSample");

// Four runs of eight frames, from the start of the output to its end.
constexpr int runCount = 4;
constexpr std::int64_t runLength = 8;

// The scratch file, gone with its holder.
struct ScratchFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tavren-gif-sample-" + Uuid::random().toString() + ".gif");
    ~ScratchFile()
    {
        // The error code form keeps the destructor from throwing; a file that was never made is no
        // failure.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    std::int64_t size() const
    {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(path, error);
        return error ? 0 : static_cast<std::int64_t>(bytes);
    }
};

} // namespace

std::optional<GifFrameSizes> sampleGifFrameSizes(const ExportProject& project, const ExportSettings& settings,
                                                 std::stop_token cancellation)
{
    if (!project.videoURL) {
        return std::nullopt;
    }
    const int rate = framesPerSecond(settings.frameRateInEffect());
    const ExportTimelineCalculator timeline(project.slices, project.pauseTimeline, rate);
    const std::int64_t total = timeline.totalFrames;
    if (total <= 0) {
        return std::nullopt;
    }
    try {
        // Each output frame's recording time, and whether a key frame lies between it and
        // the frame before.
        std::vector<double> keyFrames;
        try {
            keyFrames = videoKeyFrameTimes(*project.videoURL, cancellation);
        } catch (const std::exception& error) {
            logger.info(std::string("No key frames read: ") + error.what());
        }
        std::vector<bool> renews(static_cast<std::size_t>(total), false);
        std::optional<double> previous;
        std::int64_t renewedFrames = 0;
        for (std::int64_t index = 0; index < total; ++index) {
            const std::optional<ExportTimelineCalculator::SourceTime> source = timeline.sourceTime(index);
            if (!source) {
                continue;
            }
            const double time = source->mediaTime.seconds();
            if (previous) {
                // Finds the first key frame strictly after the earlier time and asks whether it
                // lies at or before the later one. With a key frame at 2.0, the step from 1.9 to
                // 2.0 renews and the step from 2.0 to 2.1 does not. Taking min and max covers a
                // jump back in the recording too. The search needs keyFrames in ascending order.
                const auto after = std::upper_bound(keyFrames.begin(), keyFrames.end(), std::min(*previous, time));
                if (after != keyFrames.end() && *after <= std::max(*previous, time)) {
                    renews[static_cast<std::size_t>(index)] = true;
                    ++renewedFrames;
                }
            }
            previous = time;
        }
        // Runs spread from the start to the end, and one across the first renewal after the
        // first run, so that what a renewed frame costs is measured where there is one.
        std::vector<std::int64_t> starts;
        for (int run = 0; run < runCount; ++run) {
            // For 300 frames the starts are 0, 97, 194 and 292; for fewer than eight frames the
            // negative values become 0.
            starts.push_back(std::max<std::int64_t>((total - runLength) * run / (runCount - 1), 0));
        }
        // The first run covers frames 0 to 7, so the search begins at 8; min keeps it inside a
        // shorter output.
        const auto renewal = std::find(renews.begin() + std::min(runLength, total), renews.end(), true);
        if (renewal != renews.end()) {
            // Puts the renewal in mid-run, with frames before it to be drawn over: a renewal at 60
            // asks for a start at 56.
            starts.push_back(std::max<std::int64_t>(renewal - renews.begin() - runLength / 2, 0));
        }
        std::sort(starts.begin(), starts.end());
        // Runs that would overlap the one before start where it ends.
        for (std::size_t i = 1; i < starts.size(); ++i) {
            // Relies on the sorting above. With 20 frames, 0, 4, 8 and 12 become 0, 8, 16 and 24:
            // the third run is cut short at 20 and the last draws nothing.
            starts[i] = std::max(starts[i], starts[i - 1] + runLength);
        }
        const QSize outputSize = settings.outputDimensions(project.aspectRatio, project.videoSize);
        FrameCompositor compositor;
        compositor.prepare(*project.videoURL, project.cameraURL, QSizeF(outputSize), project.maxZoomLevel,
                           cancellation);
        // Declared before the writer, so the writer is destroyed first and the file is removed
        // after it.
        const ScratchFile scratch;
        GifFileWriter writer(scratch.path, std::nullopt);
        GifFrameSizes sizes;
        // Counted over the whole output, whereas the sizes come from the runs alone.
        sizes.renewedFrames = renewedFrames;
        double laterBytes = 0;
        int laterFrames = 0;
        double renewedBytes = 0;
        int renewedMeasured = 0;
        for (const std::int64_t start : starts) {
            // Runs can jump in time, so each starts without the glide of the one before.
            ZoomSmoother zoomSmoother;
            bool drawnOver = false; // whether the frame before belongs to this run
            for (std::int64_t index = start; index < std::min(start + runLength, total); ++index) {
                if (cancellation.stop_requested()) {
                    return std::nullopt;
                }
                const std::optional<OutputFrameValues> values =
                    outputFrameValues(project, timeline, zoomSmoother, index);
                if (!values) {
                    drawnOver = false;
                    continue;
                }
                const std::int64_t before = scratch.size();
                writer.addFrame(composeFrame(compositor, project, *values), 100 / rate);
                const auto bytes = static_cast<double>(scratch.size() - before);
                // The first frame of a later run, or the first after a gap, falls into no branch:
                // the picture it is drawn over may not be its neighbour in the output, which would
                // distort the means.
                if (writer.framesWritten() == 1) {
                    sizes.firstFrameBytes = bytes;
                } else if (drawnOver && renews[static_cast<std::size_t>(index)]) {
                    renewedBytes += bytes;
                    ++renewedMeasured;
                } else if (drawnOver) {
                    laterBytes += bytes;
                    ++laterFrames;
                }
                drawnOver = true;
            }
        }
        if (writer.framesWritten() == 0) {
            return std::nullopt;
        }
        sizes.laterFrameBytes = laterFrames > 0 ? laterBytes / laterFrames : 0;
        // A renewed picture that no run crossed costs about what the whole first frame did.
        sizes.renewedFrameBytes = renewedMeasured > 0 ? renewedBytes / renewedMeasured : sizes.firstFrameBytes;
        return sizes;
    } catch (const std::exception& error) {
        logger.info(std::string("No sample of the GIF's frames: ") + error.what());
        return std::nullopt;
    }
}

} // namespace tavren
