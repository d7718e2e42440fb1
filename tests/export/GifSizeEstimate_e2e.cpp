// The export sheet's GIF size estimate, from a sample of the export's frames written through
// the GIF writer, against the files the GIF writer really makes: screen
// recordings of a still desktop, of typing, of scrolling and of a playing video, written as
// the recorder writes them (H.264 with the live settings at its standard bit rate, a frame
// only when the screen changed), exported to GIFs at the sheet's sizes and rates, each
// within a factor of 1.5 of its estimate.
#include "export/ExportService.h"
#include "export/GifSizeSample.h"

#include "platform/Date.h"
#include "platform/Uuid.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/MovieProbe.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

using namespace tavren;
using namespace tavren::test;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRate = 30;

// A desktop: a wallpaper's smooth gradient, a window of text lines and a smaller one. The
// `activity` draws what changes over the frames.
QImage desktop(int frame, const std::function<void(QPainter&, int)>& activity)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wallpaper(0, 0, kWidth, kHeight);
    wallpaper.setColorAt(0, QColor(38, 70, 140));
    wallpaper.setColorAt(0.6, QColor(150, 80, 160));
    wallpaper.setColorAt(1, QColor(240, 150, 90));
    painter.fillRect(image.rect(), wallpaper);
    const QRect editor(120, 80, 760, 520);
    painter.fillRect(editor, QColor(250, 250, 250));
    painter.fillRect(editor.x(), editor.y(), editor.width(), 30, QColor(220, 222, 226));
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    for (int line = 0; line < 20; ++line) {
        painter.drawText(editor.x() + 16, editor.y() + 56 + line * 22,
                         QString("%1  the quick brown fox jumps over the lazy dog %2").arg(line + 1).arg(line * 37));
    }
    painter.fillRect(920, 140, 300, 200, QColor(36, 38, 44));
    painter.setPen(QColor(120, 220, 130));
    for (int line = 0; line < 7; ++line) {
        painter.drawText(936, 170 + line * 22, QString("$ make test %1").arg(line));
    }
    activity(painter, frame);
    return image;
}

struct Recording {
    const char* name;
    std::function<void(QPainter&, int)> activity;
    bool pointerMoves = true;
};

void still(QPainter&, int) {}

// A line of text typed into the editor, a character every other frame.
void typing(QPainter& painter, int frame)
{
    const QString text = "Typing a new line of text into the window, one letter at a time, as people do.";
    painter.fillRect(136, 540, 720, 22, QColor(250, 250, 250));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(136, 556, text.left(frame / 2 % (text.size() + 1)));
}

// The editor's text scrolls up by two lines a second.
void scrolling(QPainter& painter, int frame)
{
    const QRect page(120, 110, 760, 490);
    painter.fillRect(page, QColor(250, 250, 250));
    painter.setClipRect(page);
    painter.setPen(QColor(40, 40, 40));
    const int offset = frame * 44 / kRate;
    for (int line = 0; line < 60; ++line) {
        painter.drawText(136, page.y() + 26 + line * 22 - offset,
                         QString("%1  scrolled text of a long page, line after line %2").arg(line + 1).arg(line * 91));
    }
    painter.setClipping(false);
}

// A video plays in the small window: a moving pattern that changes each frame.
void video(QPainter& painter, int frame)
{
    const QRect screen(920, 140, 300, 200);
    QLinearGradient sky(screen.topLeft(), screen.bottomRight());
    sky.setColorAt(0, QColor::fromHsv(frame * 3 % 360, 200, 220));
    sky.setColorAt(1, QColor::fromHsv((frame * 3 + 120) % 360, 200, 120));
    painter.fillRect(screen, sky);
    for (int ball = 0; ball < 6; ++ball) {
        const int x = screen.x() + (frame * (4 + ball) + ball * 50) % screen.width();
        const int y = screen.y() + 30 + ball * 28;
        painter.setBrush(QColor::fromHsv(ball * 60, 255, 255));
        painter.drawEllipse(QPoint(x, y), 14, 14);
    }
}

void writeRecording(const std::filesystem::path& path, const Recording& recording, int frames)
{
    auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);
    VideoSettings settings;
    settings.codec = VideoCodec::h264;
    settings.liveSource = true;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.expectedFrameRate = kRate;
    // As the recorder at its standard quality: four bits per pixel a second, a key frame
    // each second.
    settings.averageBitRate = std::int64_t{kWidth} * kHeight * 4;
    settings.maxKeyFrameInterval = kRate;
    const auto input = writer->addInput(settings);
    ASSERT_TRUE(writer->startWriting()) << writer->error();
    writer->startSession(MediaTime::zero());
    // As the screen recorder does, a frame is written only when the screen changed, and the
    // last one again where the recording stops.
    QImage previous;
    for (int n = 0; n < frames; ++n) {
        QImage picture = desktop(n, recording.activity);
        if (picture == previous && n != frames - 1) {
            continue;
        }
        while (!writer->isReadyForMoreMediaData(input)) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(writer->appendVideoFrame(input, picture, MediaTime{n, kRate}));
        previous = std::move(picture);
    }
    ASSERT_TRUE(writer->finishWriting()) << writer->error();
}

// The pointer glides across the desktop and back, with a click now and then.
CursorData pointerLog(double seconds, bool moves)
{
    std::vector<CursorEvent> events;
    for (double t = 0; t <= seconds; t += 0.05) {
        CursorEvent event;
        event.timestamp = t;
        const double phase = moves ? t / seconds : 0.3;
        event.relativeX = event.globalX = 200 + 800 * std::abs(std::sin(phase * 3.1));
        event.relativeY = event.globalY = 150 + 400 * phase;
        events.push_back(event);
    }
    return CursorData(CursorData::currentVersion, Date::now(), 0, 0, kWidth, kHeight, 1, kRate, std::move(events));
}

struct Exported {
    std::int64_t bytes = 0;
    std::int64_t estimate = 0;
    double sourceBitrate = 0;
};

Exported exportGif(const TempDir& dir, const std::filesystem::path& movie, const Recording& recording, double seconds,
                   ExportFrameRate rate, GIFOutputSize size, double padding)
{
    ExportProject project;
    project.videoURL = movie;
    project.projectURL = dir.path();
    project.videoSize = QSizeF(kWidth, kHeight);
    project.aspectRatio = static_cast<double>(kWidth) / kHeight;
    project.cursorData = std::make_shared<const CursorData>(pointerLog(seconds, recording.pointerMoves));
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.backgroundSettings.padding = padding;
    });
    project.slices = {VideoSegment{Uuid::random(), 0.0, seconds, SegmentSpeed::x1}};

    ExportSettings settings;
    settings.format = ExportFormat::gif;
    settings.gifFrameRate = rate;
    settings.gifOutputSize = size;
    ExportService service;
    std::optional<ExportResult> result;
    const std::filesystem::path destination = dir / (std::string(recording.name) + ".gif");
    service.exportProject(project, settings, destination, [&](const ExportResult& r) { result = r; });
    EXPECT_TRUE(spinUntil([&] { return result.has_value() && !service.isRunning(); }, 300s));
    EXPECT_TRUE(result && result->succeeded());

    const MovieInfo info = probeMovie(movie);
    ExportEstimateInput input;
    input.duration = seconds;
    input.sourceSize = project.videoSize;
    input.sourceBitrate = info.videoTracks.empty() ? 0 : info.videoTracks.front().dataRate;
    input.aspectRatio = project.aspectRatio;
    input.gifFrames = sampleGifFrameSizes(project, settings);
    EXPECT_TRUE(input.gifFrames.has_value());
    std::error_code error;
    return {static_cast<std::int64_t>(std::filesystem::file_size(destination, error)), settings.typicalFileSize(input),
            input.sourceBitrate};
}

const Recording recordings[] = {
    {"still desktop, the pointer moving", still},
    {"typing", typing},
    {"scrolling", scrolling},
    {"a video playing", video},
};

struct EstimateCase {
    const char* name;
    std::size_t recording;
    double seconds;
    ExportFrameRate rate;
    GIFOutputSize size;
    double padding;
};

void PrintTo(const EstimateCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each case is a test of its own: an export of a GIF takes a while under the sanitizers, and
// a busy machine must not run the whole table against one test's time limit.
class GifSizeEstimate : public ::testing::TestWithParam<EstimateCase> {};

} // namespace

TEST_P(GifSizeEstimate, EstimateStaysWithinAFactorOfOneAndAHalfOfTheRealExport)
{
    const EstimateCase& c = GetParam();
    const Recording& recording = recordings[c.recording];
    const TempDir dir;
    const std::filesystem::path movie = dir / "screen.mov";
    writeRecording(movie, recording, 8 * kRate);
    const Exported exported = exportGif(dir, movie, recording, c.seconds, c.rate, c.size, c.padding);
    const double ratio = static_cast<double>(exported.estimate) / static_cast<double>(exported.bytes);
    std::printf("[ GifSizeEstimate ] %-36s %2d fps %s pad %2.0f, source %7.0f bit/s: %8lld bytes, estimate "
                "%8lld (%.2f)\n",
                recording.name, framesPerSecond(c.rate), c.size == GIFOutputSize::sd480 ? "480p" : "720p", c.padding,
                exported.sourceBitrate, static_cast<long long>(exported.bytes),
                static_cast<long long>(exported.estimate), ratio);
    EXPECT_GT(ratio, 1 / 1.5) << recording.name;
    EXPECT_LT(ratio, 1.5) << recording.name;
}

INSTANTIATE_TEST_SUITE_P(
    SheetSizesAndRates, GifSizeEstimate,
    ::testing::Values(EstimateCase{"still_15fps_480p", 0, 8, ExportFrameRate::fps15, GIFOutputSize::sd480, 0},
                      EstimateCase{"typing_15fps_480p", 1, 8, ExportFrameRate::fps15, GIFOutputSize::sd480, 0},
                      EstimateCase{"scrolling_15fps_480p", 2, 8, ExportFrameRate::fps15, GIFOutputSize::sd480, 0},
                      EstimateCase{"video_15fps_480p", 3, 8, ExportFrameRate::fps15, GIFOutputSize::sd480, 0},
                      EstimateCase{"still_10fps_720p_padded", 0, 8, ExportFrameRate::fps10, GIFOutputSize::hd720, 10},
                      EstimateCase{"scrolling_20fps_480p_padded", 2, 8, ExportFrameRate::fps20, GIFOutputSize::sd480,
                                   10},
                      EstimateCase{"video_10fps_480p", 3, 8, ExportFrameRate::fps10, GIFOutputSize::sd480, 0}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });
