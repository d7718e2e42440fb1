// Whole exports of zoomed recordings at every output size, MP4 and GIF: a 1080p display
// recording at 60 frames per second and an area of an odd size, with the pointer visiting
// every corner and edge, the zoom levels and paddings taken in turn. Each file must have
// every frame of the clip, last as long as the clip, and show the recording to the edges
// of its rectangle wherever the pointer rests.
#include "export/ExportMatrixFixtures.h"
#include "export/ExportService.h"
#include "platform/media/MovieFrameReader.h"
#include "rendering/CanvasFit.h"
#include "platform/media/MovieProbe.h"
#include "support/GifReadBack.h"
#include "support/ScopedEnvironment.h"
#include "support/PatientExport.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace tavren::testing {
namespace {

using namespace std::chrono_literals;

struct ExportCase {
    const char* name;
    MatrixRecording recording;
    ExportFormat format;
    MP4OutputSize mp4Size;
    GIFOutputSize gifSize;
    double zoom;
    double padding;
};

void PrintTo(const ExportCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    }
}

// Where the frame's recording is drawn: the compositor's own rectangle for that output.
QRectF videoRectOf(const ExportProject& project, QSize output, double padding)
{
    FrameCompositor compositor;
    compositor.setCanvas(QSizeF(output), project.videoSize);
    return compositor.videoRect(canvasPadding(padding, output.width()));
}

// Output frames of a clip `seconds` long where the pointer has rested at a corner or an edge
// for a while.
std::vector<std::int64_t> restingFrames(int frameRate, double seconds)
{
    const auto frameAt = [&](double time) { return static_cast<std::int64_t>(std::lround(time * frameRate)); };
    std::vector<std::int64_t> frames;
    for (const PointerStop& stop : pointerStops()) {
        const double rested = stop.time + 0.17;
        if (stop.time > kZoomStart && rested < kZoomEnd && frameAt(rested) < frameAt(seconds)) {
            frames.push_back(frameAt(rested));
        }
    }
    return frames;
}

// Under the memory checker, whose cost grows with every frame decoded, composed and coded,
// the clip ends once the pointer has rested at the bottom right corner (1.17 s), after a
// whole number of frames at every rate: the pictures have met the right edge and the last
// rows by then.
constexpr double kBriefClipSeconds = 1.4;

class ExportMatrix : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportMatrix, EveryFrameOfTheClipShowsTheRecordingToItsEdges)
{
    const ExportCase& c = GetParam();
    test::TempDir dir;
    std::filesystem::create_directories(dir / "tmp");
    const test::ScopedEnvironment temporary{"TMPDIR", (dir / "tmp").c_str()};
    const std::filesystem::path screen = matrixRecording(dir.path(), c.recording);
    ASSERT_FALSE(HasFatalFailure());
    ExportProject project = zoomedProject(screen, c.recording, c.zoom, c.padding);
    const double seconds = std::getenv("TAVREN_MEMCHECK") != nullptr ? kBriefClipSeconds : kClipSeconds;
    project.slices = {slice(0, seconds)};

    ExportSettings settings;
    settings.format = c.format;
    settings.mp4OutputSize = c.mp4Size;
    settings.gifOutputSize = c.gifSize;
    const QSize output = settings.outputDimensions(project.aspectRatio, project.videoSize);
    const int frameRate = framesPerSecond(settings.frameRateInEffect());
    const auto expectedFrames = static_cast<std::int64_t>(std::lround(seconds * frameRate));
    const auto destination = dir / (c.format == ExportFormat::gif ? "export.gif" : "export.mp4");

    ExportService service(test::patientExportOptions());
    std::optional<ExportResult> result;
    service.exportProject(project, settings, destination, [&](const ExportResult& r) { result = r; });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value() && !service.isRunning(); }, 600s));
    ASSERT_TRUE(result->succeeded()) << errorText(result->error);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));

    const QRectF videoRect = videoRectOf(project, output, c.padding);
    std::map<std::int64_t, QImage> resting;
    for (const std::int64_t index : restingFrames(frameRate, seconds)) {
        resting[index] = QImage();
    }
    if (c.format == ExportFormat::gif) {
        const test::DecodedGif gif = test::readGif(destination);
        EXPECT_EQ(QSize(gif.width, gif.height), output);
        ASSERT_EQ(static_cast<std::int64_t>(gif.frames.size()), expectedFrames);
        int centiseconds = 0;
        for (const test::GifFrame& frame : gif.frames) {
            centiseconds += frame.delayCentiseconds;
        }
        EXPECT_EQ(centiseconds, static_cast<int>(std::lround(seconds * 100)));
        for (auto& [index, image] : resting) {
            image = gif.frames[static_cast<std::size_t>(index)].image;
        }
    } else {
        const MovieInfo info = probeMovie(destination);
        ASSERT_EQ(info.videoTracks.size(), 1u);
        EXPECT_EQ(QSize(info.videoTracks[0].width, info.videoTracks[0].height), output);
        EXPECT_NEAR(info.duration.seconds(), seconds, 0.5 / frameRate);
        MovieFrameReader reader(destination, MediaTime::zero(), std::nullopt);
        std::int64_t frames = 0;
        while (std::optional<DecodedFrame> frame = reader.nextFrame()) {
            if (resting.count(frames)) {
                resting[frames] = frame->image;
            }
            ++frames;
        }
        EXPECT_EQ(reader.status(), MovieFrameReader::Status::completed) << reader.error();
        EXPECT_EQ(frames, expectedFrames);
    }
    // Coding blurs colour over pairs of pixels and the palette dithers: the outermost
    // pixels inside the rectangle take some of the background, the next ones do not.
    for (const auto& [index, image] : resting) {
        ASSERT_FALSE(image.isNull()) << "frame " << index;
        EXPECT_EQ(edgeStripe(image, videoRect, 2, 40), "") << "frame " << index;
    }
}

constexpr ExportFormat mp4 = ExportFormat::mp4;
constexpr ExportFormat gif = ExportFormat::gif;
constexpr MP4OutputSize p720 = MP4OutputSize::hd720;
constexpr GIFOutputSize g480 = GIFOutputSize::sd480;
constexpr GIFOutputSize g720 = GIFOutputSize::hd720;

// Every size of each recording once; each zoom level with and without padding over both.
INSTANTIATE_TEST_SUITE_P(
    EverySize, ExportMatrix,
    ::testing::Values(
        ExportCase{"display_mp4_720p", kDisplayRecording, mp4, p720, g480, 1.25, 0},
        ExportCase{"display_mp4_1080p", kDisplayRecording, mp4, MP4OutputSize::hd1080, g480, 1.5, 10},
        ExportCase{"display_mp4_4K", kDisplayRecording, mp4, MP4OutputSize::uhd4k, g480, 2, 0},
        ExportCase{"display_mp4_Source", kDisplayRecording, mp4, MP4OutputSize::source, g480, 3.5, 10},
        ExportCase{"display_gif_480p", kDisplayRecording, gif, p720, g480, 1.25, 10},
        ExportCase{"display_gif_720p", kDisplayRecording, gif, p720, g720, 3.5, 0},
        ExportCase{"area_mp4_720p", kAreaRecording, mp4, p720, g480, 2, 10},
        ExportCase{"area_mp4_1080p", kAreaRecording, mp4, MP4OutputSize::hd1080, g480, 3.5, 0},
        ExportCase{"area_mp4_4K", kAreaRecording, mp4, MP4OutputSize::uhd4k, g480, 1.25, 10},
        ExportCase{"area_mp4_Source", kAreaRecording, mp4, MP4OutputSize::source, g480, 1.5, 0},
        ExportCase{"area_gif_480p", kAreaRecording, gif, p720, g480, 2, 0},
        ExportCase{"area_gif_720p", kAreaRecording, gif, p720, g720, 1.5, 10}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavren::testing
