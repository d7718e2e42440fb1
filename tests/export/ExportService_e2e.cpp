// A whole MP4 export of a generated project, read back from the file: a screen recording
// with a moving pattern, a pointer log with clicks, a camera clip, a pause, two slices at
// 1x and 2x and two zoom frames.
#include "export/ExportService.h"

#include "export/ExportError.h"

#include "export/ExportFrameFixtures.h"

#include "platform/Date.h"
#include "platform/Uuid.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/MovieFrameReader.h"
#include "platform/media/MovieProbe.h"
#include "support/GifReadBack.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace tavren;
using namespace tavren::test;
using namespace tavren::testing;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kRate = 30;
constexpr int kRecordedFrames = 8 * kRate;

// Quadrants red, green, blue and white, and a black box running along the bottom edge.
QImage screenFrame(int index)
{
    QImage image = quadrantPicture({kWidth, kHeight});
    QPainter(&image).fillRect((index * 4) % (kWidth - 40), kHeight - 40, 40, 40, Qt::black);
    return image;
}

void writeScreenRecording(const std::filesystem::path& path)
{
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    VideoSettings video;
    video.codec = VideoCodec::h264;
    video.liveSource = true;
    video.width = kWidth;
    video.height = kHeight;
    video.averageBitRate = std::int64_t{kWidth} * kHeight * 4;
    video.expectedFrameRate = kRate;
    const auto input = writer->addInput(video);
    ASSERT_TRUE(writer->startWriting()) << writer->error();
    writer->startSession(MediaTime::zero());
    for (int n = 0; n < kRecordedFrames; ++n) {
        while (!writer->isReadyForMoreMediaData(input)) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(writer->appendVideoFrame(input, screenFrame(n), MediaTime{n, kRate}));
    }
    ASSERT_TRUE(writer->finishWriting()) << writer->error();
}

CursorEvent pointerEvent(double time, CursorEventType type)
{
    CursorEvent event;
    event.timestamp = time;
    event.eventType = type;
    // Over the red quadrant, so that the zoom frames magnify it.
    event.relativeX = event.globalX = 0.2 * kWidth;
    event.relativeY = event.globalY = 0.2 * kHeight;
    return event;
}

ExportProject generatedProject(const TempDir& dir)
{
    writeScreenRecording(dir / "screen.mov");
    // The camera as recordings made before H.264 carry it, so that both codecs are read.
    TestMovie camera;
    camera.type = MediaFileType::quickTimeMovie;
    camera.video.codec = VideoCodec::hevc;
    camera.video.width = 160;
    camera.video.height = 120;
    camera.video.expectedFrameRate = kRate;
    camera.frames = kRecordedFrames;
    writeTestMovie(dir / "camera.mov", camera);

    ExportProject project;
    project.videoURL = dir / "screen.mov";
    project.projectURL = dir.path();
    project.cameraURL = dir / "camera.mov";
    project.videoSize = QSizeF(kWidth, kHeight);
    project.aspectRatio = static_cast<double>(kWidth) / kHeight;
    project.maxZoomLevel = 2;
    using T = CursorEventType;
    project.cursorData = std::make_shared<const CursorData>(
        CursorData(CursorData::currentVersion, Date::now(), 0, 0, kWidth, kHeight, 1, kRate,
                   {pointerEvent(0, T::move), pointerEvent(1.0, T::leftClickDown), pointerEvent(1.1, T::leftClickUp),
                    pointerEvent(5.0, T::leftClickDown), pointerEvent(5.1, T::leftClickUp),
                    pointerEvent(7.9, T::move)}));
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.backgroundSettings.padding = 0;
        edits.backgroundSettings.cornerRadius = 0;
    });
    // Recording 3 s to 4 s was paused; the content between 3 s and 4 s is cut out.
    project.pauseTimeline.pauses = {PausePeriod{3.0, 4.0}};
    project.slices = {VideoSegment{Uuid::random(), 0.0, 3.0, SegmentSpeed::x1},
                      VideoSegment{Uuid::random(), 4.0, 7.0, SegmentSpeed::x2}};
    // Kept time: the first slice is 0 to 3 s, the second 3 to 6 s.
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.zoomKeyframes = {ZoomKeyframe{Uuid::random(), 0.5, 2.0, 2.0, false},
                               ZoomKeyframe{Uuid::random(), 4.2, 5.8, 2.0, false}};
    });
    return project;
}

enum class Colour { red, green, blue, other };

Colour colourAt(const QImage& image, double x, double y)
{
    const QColor c = image.pixelColor(static_cast<int>(x * image.width()), static_cast<int>(y * image.height()));
    auto high = [](int v) { return v > 170; };
    auto low = [](int v) { return v < 80; };
    if (high(c.red()) && low(c.green()) && low(c.blue())) {
        return Colour::red;
    }
    if (low(c.red()) && high(c.green()) && low(c.blue())) {
        return Colour::green;
    }
    if (low(c.red()) && low(c.green()) && high(c.blue())) {
        return Colour::blue;
    }
    return Colour::other;
}

std::filesystem::path temporaryFolderIn(const TempDir& dir)
{
    std::filesystem::create_directories(dir / "tmp");
    return dir / "tmp";
}

// One export of the generated project, whose temporary files go to a folder of its own.
struct GeneratedExport {
    TempDir dir;
    std::filesystem::path tmp = temporaryFolderIn(dir);
    ScopedEnvironment temporary{"TMPDIR", tmp.c_str()};
    ExportProject project = generatedProject(dir);
    ExportService service;
    std::optional<ExportResult> result;

    void start(const ExportSettings& settings, const std::filesystem::path& destination)
    {
        service.exportProject(project, settings, destination, [this](const ExportResult& r) { result = r; });
    }
    // True once the completion has run and the road has ended.
    bool waitForEnd() { return spinUntil([&] { return result.has_value() && !service.isRunning(); }, 240s); }
    std::string errorText() const
    {
        try {
            std::rethrow_exception(result->error);
        } catch (const std::exception& error) {
            return error.what();
        }
    }
};

} // namespace

TEST(ExportServiceEndToEnd, GeneratedProjectBecomesTheMovieTheTimelineDescribes)
{
    GeneratedExport run;
    ExportSettings settings;
    settings.mp4OutputSize = MP4OutputSize::source;
    settings.mp4FrameRate = ExportFrameRate::fps30;
    const auto destination = run.dir / "export.mp4";
    run.start(settings, destination);
    ASSERT_TRUE(run.waitForEnd());
    ASSERT_TRUE(run.result->succeeded()) << run.errorText();

    // 3 s at 1x and 3 s at 2x: 4.5 s of output, 135 frames.
    constexpr std::int64_t expectedFrames = 135;
    const MovieInfo info = probeMovie(destination);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    const VideoTrackInfo& video = info.videoTracks[0];
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.profile, "High");
    EXPECT_EQ(video.width, kWidth);
    EXPECT_EQ(video.height, kHeight);
    EXPECT_DOUBLE_EQ(video.frameRate, kRate);
    EXPECT_EQ(video.frameCount, expectedFrames);
    EXPECT_NEAR(info.duration.seconds(), 4.5, 1.0 / kRate);
    EXPECT_EQ(runFfprobe("-select_streams v:0 -show_entries stream=codec_name,profile,nb_frames -of csv=p=0",
                         destination),
              "h264,High,135\n");

    // Output frames and the kept time they show: 3 (0.1 s), 45 (1.5 s, first zoom frame),
    // 99 (3.6 s, between the two), 120 (5.0 s, second zoom frame in the 2x slice).
    const std::map<std::int64_t, bool> zoomedAt{{3, false}, {45, true}, {99, false}, {120, true}};
    std::map<std::int64_t, QImage> sampled;
    MovieFrameReader reader(destination, MediaTime::zero(), std::nullopt);
    for (std::int64_t n = 0; n < expectedFrames; ++n) {
        auto frame = reader.nextFrame();
        ASSERT_TRUE(frame) << n;
        if (zoomedAt.count(n)) {
            sampled[n] = frame->image;
        }
    }
    for (const auto& [index, zoomed] : zoomedAt) {
        const QImage& image = sampled.at(index);
        // Away from the pointer, the clicks and the camera in the bottom-right corner.
        EXPECT_EQ(colourAt(image, 0.75, 0.25), zoomed ? Colour::red : Colour::green) << "frame " << index;
        EXPECT_EQ(colourAt(image, 0.25, 0.75), zoomed ? Colour::red : Colour::blue) << "frame " << index;
        EXPECT_EQ(colourAt(image, 0.1, 0.1), Colour::red) << "frame " << index;
    }
}

// The same project as a GIF: 4.5 s at 10 fps, streamed frame by frame to the staged file and
// moved to the destination, reporting its frames on the way.
TEST(ExportServiceEndToEnd, GeneratedProjectBecomesAGifFrameByFrame)
{
    GeneratedExport run;
    ExportSettings settings;
    settings.format = ExportFormat::gif;
    settings.gifFrameRate = ExportFrameRate::fps10;
    settings.gifOutputSize = GIFOutputSize::sd480;
    settings.gifSettings.loopForever = false;

    ExportService& service = run.service;
    std::vector<std::int64_t> counted;
    bool sawGifPhase = false;
    QObject::connect(&service.progress(), &ExportProgress::processedFramesChanged, [&] {
        counted.push_back(service.progress().processedFrames());
        sawGifPhase |= service.progress().phase().phaseCase() == ExportPhase::Case::generatingGIF;
    });
    const auto destination = run.dir / "export.gif";
    run.start(settings, destination);
    ASSERT_TRUE(run.waitForEnd());
    ASSERT_TRUE(run.result->succeeded()) << run.errorText();
    EXPECT_EQ(service.progress().phase().phaseCase(), ExportPhase::Case::completed);
    EXPECT_TRUE(sawGifPhase);
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(counted.back(), 45);

    const DecodedGif gif = readGif(destination);
    EXPECT_EQ(gif.width, 854);
    EXPECT_EQ(gif.height, 480);
    EXPECT_EQ(gif.loopCount, std::nullopt) << "a GIF that plays once has no looping extension";
    ASSERT_EQ(gif.frames.size(), 45u);
    for (const auto& frame : gif.frames) {
        EXPECT_EQ(frame.delayCentiseconds, 10);
    }
    // Output frames at 10 fps and the kept time they show: 1 (0.1 s), 15 (1.5 s, first zoom
    // frame), 33 (3.6 s, between the two), 40 (5.0 s, second zoom frame in the 2x slice).
    const std::map<std::int64_t, bool> zoomedAt{{1, false}, {15, true}, {33, false}, {40, true}};
    for (const auto& [index, zoomed] : zoomedAt) {
        const QImage& image = gif.frames[static_cast<std::size_t>(index)].image;
        EXPECT_EQ(colourAt(image, 0.75, 0.25), zoomed ? Colour::red : Colour::green) << "frame " << index;
        EXPECT_EQ(colourAt(image, 0.25, 0.75), zoomed ? Colour::red : Colour::blue) << "frame " << index;
    }
    EXPECT_TRUE(std::filesystem::is_empty(run.tmp));
    EXPECT_TRUE(ExportService::runningOutputs().empty());
}

// Cancelling a GIF export part-way ends it as cancelled: the partial GIF is deleted, an
// existing file at the destination is left alone and no staging folder remains.
TEST(ExportServiceEndToEnd, CancelledGifLeavesNothingBehind)
{
    GeneratedExport run;
    ExportSettings settings;
    settings.format = ExportFormat::gif;
    const auto destination = run.dir / "export.gif";
    std::ofstream(destination) << "old contents";

    run.start(settings, destination);
    ASSERT_TRUE(spinUntil([&] { return run.service.progress().processedFrames() >= 3 || run.result; }, 240s));
    ASSERT_FALSE(run.result.has_value()) << "the export ended before it could be cancelled";
    run.service.cancelExport();
    ASSERT_TRUE(run.waitForEnd());
    ASSERT_FALSE(run.result->succeeded());
    EXPECT_EQ(run.errorText(), ExportError::cancelled().description());
    EXPECT_EQ(run.service.progress().phase().phaseCase(), ExportPhase::Case::cancelled);
    std::ifstream old(destination);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old contents");
    EXPECT_TRUE(std::filesystem::is_empty(run.tmp));
    EXPECT_TRUE(ExportService::runningOutputs().empty());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.dir.path())) {
        if (entry.path() != destination) {
            EXPECT_NE(entry.path().extension(), ".gif") << entry.path() << " left behind";
        }
    }
}
