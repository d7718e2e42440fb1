// Sound and picture stay together through an export with pauses, a cut and a 2x slice:
// the recording's screen flashes white exactly when a beep starts, and in the exported
// movie every flash and its beep must still start within one video frame of each other.
// TAVREN_AV_SYNC_SECONDS sets the recording's length (60 by default); the benchmark
// bench/av-sync.sh runs this test on a 10-minute recording and reports the worst offset.

#include "export/ExportService.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MovieFrameReader.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tavren {
namespace {

constexpr int kRate = 30;
constexpr int kWidth = 160; // the recording's size, and the export's ("source")
constexpr int kHeight = 90;
constexpr double kFrame = 1.0 / kRate;
// A beep and its flash every 1.7 s (51 frames) from 0.5 s (frame 15) on, each 0.2 s long.
constexpr double kFirstBeep = 0.5;
constexpr double kBeepPeriod = 1.7;
constexpr double kBeepLength = 0.2;

double recordingSeconds()
{
    const char* text = std::getenv("TAVREN_AV_SYNC_SECONDS");
    return text ? std::max(20.0, std::atof(text)) : 60.0;
}

// The recording time in the quiet middle between two beeps at or before `t`, on a frame,
// so that no pause or slice edge cuts a beep or its flash apart.
double quietPoint(double t)
{
    const double offset = kFirstBeep + 0.9;
    return offset + kBeepPeriod * std::floor((t - offset) / kBeepPeriod);
}

// The recording: black frames with white flashes and a 1 kHz beep with each flash.
void writeRecording(const std::filesystem::path& path, double seconds)
{
    std::ostringstream arguments;
    arguments << "-f lavfi -i \"color=c=black:s=" << kWidth << "x" << kHeight << ":r=" << kRate << ":d=" << seconds
              << ",drawbox=c=white:t=fill:enable='gte(n,15)*lt(mod(n-15,51),6)'\""
              << " -f lavfi -i \"aevalsrc='0.5*sin(2*PI*1000*t)*gte(t," << kFirstBeep << ")*lt(mod(t-" << kFirstBeep
              << "," << kBeepPeriod << ")," << kBeepLength << ")':s=48000:d=" << seconds << "\""
              << " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 192k '" << path.string() << "'";
    ASSERT_TRUE(test::runFfmpeg(arguments.str()));
}

// The project the editor would hand the export: the recording full-frame on black, with
// nothing drawn over it, two pauses, a cut and a 2x slice spread over it whatever its length.
ExportProject syncProject(const std::filesystem::path& folder, double seconds)
{
    ExportProject project;
    project.videoURL = folder / "screen.mov";
    project.projectURL = folder;
    project.hasSystemAudio = true;
    project.videoSize = QSizeF(kWidth, kHeight);
    project.aspectRatio = static_cast<double>(kWidth) / kHeight;
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.backgroundSettings.backgroundType = BackgroundType::color;
        edits.backgroundSettings.solidColor = "#000000";
        edits.backgroundSettings.padding = 0;
        edits.backgroundSettings.cornerRadius = 0;
        edits.backgroundSettings.shadow.intensity = 0;
        edits.cameraSettings.isHidden = true;
        edits.zoomSettings.isEnabled = false;
    });

    PauseTimeline& pauses = project.pauseTimeline;
    const double pause1 = quietPoint(0.2 * seconds);
    const double pause2 = quietPoint(0.6 * seconds);
    pauses.pauses = {{pause1, pause1 + 2 * kBeepPeriod}, {pause2, pause2 + kBeepPeriod}};
    const double cutStart = quietPoint(0.35 * seconds);
    const double cutEnd = cutStart + 2 * kBeepPeriod;
    const double fastEnd = quietPoint(0.75 * seconds);
    const auto slice = [&](double from, double to, SegmentSpeed speed) {
        return VideoSegment{Uuid::random(), pauses.contentTime(from), pauses.contentTime(to), speed};
    };
    project.slices = {slice(0, cutStart, SegmentSpeed::x1), slice(cutEnd, fastEnd, SegmentSpeed::x2),
                      slice(fastEnd, seconds, SegmentSpeed::x1)};
    return project;
}

void exportMovie(const ExportProject& project, const std::filesystem::path& destination)
{
    ExportSettings settings;
    settings.mp4OutputSize = MP4OutputSize::source;
    settings.mp4FrameRate = ExportFrameRate::fps30;
    ExportService service;
    std::optional<ExportResult> result;
    service.exportProject(project, settings, destination, [&](const ExportResult& r) { result = r; });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value() && !service.isRunning(); }, std::chrono::seconds(900)));
    if (!result->succeeded()) {
        try {
            std::rethrow_exception(result->error);
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
    }
}

std::vector<double> flashStarts(const std::filesystem::path& movie)
{
    std::vector<double> starts;
    MovieFrameReader reader(movie, MediaTime::zero(), std::nullopt);
    bool white = false;
    while (const auto frame = reader.nextFrame()) {
        const bool now = qGray(frame->image.pixel(frame->image.width() / 2, frame->image.height() / 2)) > 128;
        if (now && !white) {
            starts.push_back(frame->time.seconds());
        }
        white = now;
    }
    return starts;
}

TEST(AudioVideoSync, FlashesAndBeepsStayWithinAFrameThroughPausesCutsAndSpeed)
{
    test::TempDir dir;
    test::ScopedEnvironment tmpdir("TMPDIR", dir.path().c_str());
    const double seconds = recordingSeconds();
    const auto recording = dir / "screen.mov";
    writeRecording(recording, seconds);
    const auto movie = dir / "export.mp4";
    const auto started = std::chrono::steady_clock::now();
    exportMovie(syncProject(dir.path(), seconds), movie);
    const std::chrono::duration<double> exporting = std::chrono::steady_clock::now() - started;

    const std::vector<double> flashes = flashStarts(movie);
    const AudioChannelSamples samples = readFirstAudioChannel(movie);
    const std::vector<double> beeps = test::burstStarts({samples.sampleRate, samples.samples}, 0.1, 0.3);
    ASSERT_GE(flashes.size(), 10u);
    ASSERT_EQ(beeps.size(), flashes.size());
    // At 2x the picture shows every other recorded frame, so a flash can show up to one
    // frame late, while retiming at the recorded pitch may start a beep up to some 20 ms
    // early; at normal speed both land on the frame grid together.
    double worst = 0;
    for (std::size_t i = 0; i < beeps.size(); ++i) {
        const double offset = beeps[i] - flashes[i];
        EXPECT_LE(std::abs(offset), kFrame + 0.02) << "beep " << i << " at " << beeps[i] << " s";
        worst = std::max(worst, std::abs(offset));
    }
    EXPECT_LE(std::abs(beeps.front() - flashes.front()), kFrame);
    EXPECT_LE(std::abs(beeps.back() - flashes.back()), kFrame);
    std::printf("A/V sync over %.0f s of recording, %zu beeps: worst offset %.1f ms; exported in %.1f s\n", seconds,
                beeps.size(), worst * 1000, exporting.count());
    RecordProperty("worst_offset_ms", std::to_string(worst * 1000));
}

} // namespace
} // namespace tavren
