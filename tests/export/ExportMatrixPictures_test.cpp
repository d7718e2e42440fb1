// Zoomed export frames at every output size, composed as an export composes them (frame by
// frame from the start, the zoom gliding) from real recordings: a whole 1080p display and
// an area of an odd size, at four zoom levels following the pointer to every corner and
// edge, each with and without padding. Wherever the pointer rests, the recording must cover
// the video's rectangle to its last row and column.
#include "export/ExportMatrixFixtures.h"
#include "export/ExportSettings.h"
#include "export/ExportTimelineCalculator.h"
#include "export/FrameCompositor.h"
#include "export/OutputFrameAssembly.h"
#include "rendering/CanvasFit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace tavren::testing {
namespace {

struct OutputCase {
    const char* name;
    ExportSettings settings;
};

void PrintTo(const OutputCase& output, std::ostream* out)
{
    *out << output.name;
}

ExportSettings mp4(MP4OutputSize size)
{
    ExportSettings settings;
    settings.mp4OutputSize = size;
    return settings;
}

ExportSettings gif(GIFOutputSize size)
{
    ExportSettings settings;
    settings.format = ExportFormat::gif;
    settings.gifOutputSize = size;
    return settings;
}

const std::vector<OutputCase>& outputCases()
{
    static const std::vector<OutputCase> cases{
        {"mp4_720p", mp4(MP4OutputSize::hd720)},   {"mp4_1080p", mp4(MP4OutputSize::hd1080)},
        {"mp4_4K", mp4(MP4OutputSize::uhd4k)},     {"mp4_Source", mp4(MP4OutputSize::source)},
        {"gif_480p", gif(GIFOutputSize::sd480)},   {"gif_720p", gif(GIFOutputSize::hd720)},
    };
    return cases;
}

constexpr double kZoomLevels[] = {1.25, 1.5, 2, 3.5};
constexpr double kPaddings[] = {0, 10};

// The output frames to look at: while the zoom eases in, and where the pointer has rested
// at each corner and edge for a while. Under the memory checker, whose cost is mostly the
// decoding of every frame up to the last one looked at, only up to the bottom right corner:
// by then the pictures have met the right edge and the last rows, where a store past a row
// or past the picture lands, and the left edge, where a store past the row above shows.
std::set<std::int64_t> framesToCheck(int frameRate, bool brief)
{
    constexpr double kBottomRightCorner = 1.0;
    std::set<std::int64_t> frames;
    const auto at = [&](double seconds) { frames.insert(static_cast<std::int64_t>(std::lround(seconds * frameRate))); };
    at(kZoomStart + 0.1);
    at(kZoomStart + 0.2);
    for (const PointerStop& stop : pointerStops()) {
        if (stop.time > kZoomStart && stop.time + 0.17 < kZoomEnd && (!brief || stop.time <= kBottomRightCorner)) {
            at(stop.time + 0.17);
        }
    }
    return frames;
}

class ZoomedPictures : public ::testing::TestWithParam<std::tuple<MatrixRecording, OutputCase>> {
protected:
    static void SetUpTestSuite() { folder_ = new test::TempDir; }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path recordingFile(const MatrixRecording& recording)
    {
        return matrixRecording(folder_->path(), recording);
    }

    static test::TempDir* folder_;
};

test::TempDir* ZoomedPictures::folder_ = nullptr;

TEST_P(ZoomedPictures, CoverTheVideoToItsEdgesWhereverThePointerRests)
{
    const auto& [recording, output] = GetParam();
    const std::filesystem::path file = recordingFile(recording);
    ASSERT_FALSE(HasFatalFailure());
    const int frameRate = framesPerSecond(output.settings.frameRateInEffect());
    const std::set<std::int64_t> checked = framesToCheck(frameRate, std::getenv("TAVREN_MEMCHECK") != nullptr);
    // Each zoom level once with padding and once without at every size, over the two
    // recordings: half of them take padding on the display recording, the other half on
    // the area recording.
    const bool area = std::string(recording.name) == kAreaRecording.name;
    for (const double zoom : kZoomLevels) {
        for (const double padding : kPaddings) {
            if ((padding != 0) != ((zoom == 1.5 || zoom == 3.5) != area)) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << recording.name << " " << output.name << " zoom " << zoom << " padding "
                                            << padding);
            const ExportProject project = zoomedProject(file, recording, zoom, padding);
            const QSize size = output.settings.outputDimensions(project.aspectRatio, project.videoSize);
            const ExportTimelineCalculator timeline(project.slices, project.pauseTimeline, frameRate);
            ASSERT_EQ(timeline.totalFrames, static_cast<std::int64_t>(std::lround(kClipSeconds * frameRate)));
            FrameCompositor compositor;
            compositor.prepare(file, std::nullopt, QSizeF(size), project.maxZoomLevel);
            const QRectF videoRect = compositor.videoRect(canvasPadding(padding, size.width()));
            ZoomSmoother zoomSmoother;
            for (std::int64_t index = 0; index <= *checked.rbegin(); ++index) {
                const std::optional<OutputFrameValues> values = outputFrameValues(project, timeline, zoomSmoother, index);
                ASSERT_TRUE(values) << index;
                if (!checked.count(index)) {
                    continue;
                }
                EXPECT_GT(values->zoomUsed, 1.0) << "frame " << index << " is not zoomed";
                const QImage frame = composeFrame(compositor, project, *values);
                ASSERT_EQ(frame.size(), size);
                const std::string stripe = edgeStripe(frame, videoRect, 0, 8);
                EXPECT_EQ(stripe, "") << "frame " << index << " (zoom " << values->zoomUsed << " about "
                                      << values->zoomFocus.x() << ", " << values->zoomFocus.y() << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EverySize, ZoomedPictures,
    ::testing::Combine(::testing::Values(kDisplayRecording, kAreaRecording), ::testing::ValuesIn(outputCases())),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace
} // namespace tavren::testing
