#pragma once
// Project folders made in the test as a recording leaves them: the screen, camera and
// microphone files written with our writer, the logs written by their models. A fake
// alert records the texts.

#include "EditorFixtures.h"
#include "models/KeyboardData.h"
#include "models/RecordingMetadata.h"
#include "platform/DebugLog.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace tavren::test {

inline constexpr int fixtureFrameRate = 10;

struct FixtureProject {
    TempDir dir;

    const std::filesystem::path& path() const { return dir.path(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return dir / name; }

    void writeScreen(double seconds, bool systemAudio = false, AffineTransform transform = {}) const
    {
        TestMovie movie;
        movie.type = MediaFileType::quickTimeMovie;
        movie.video.codec = VideoCodec::h264;
        movie.video.liveSource = true;
        movie.video.width = 320;
        movie.video.height = 180;
        movie.video.averageBitRate = 320 * 180 * 4;
        movie.video.expectedFrameRate = fixtureFrameRate;
        movie.video.transform = transform;
        movie.frames = static_cast<int>(std::lround(seconds * fixtureFrameRate));
        movie.audio = systemAudio;
        writeTestMovie(dir / "screen.mov", movie);
    }
    void writeCamera(double seconds) const { writeCameraRecording(dir / "camera.mov", seconds); }
    // A mono tone (silence at 0 Hz) of `seconds` at 48 kHz.
    void writeMicrophone(double seconds, double toneHz = 440) const
    {
        TestMovie movie;
        movie.type = MediaFileType::appleM4A;
        movie.audio = true;
        movie.audioSettings.channels = 1;
        movie.toneHz = toneHz;
        movie.video.expectedFrameRate = fixtureFrameRate; // the pace of the audio blocks
        movie.frames = static_cast<int>(std::lround(seconds * fixtureFrameRate));
        writeTestMovie(dir / "microphone.m4a", movie);
    }
    // A mono 440 Hz tone of `seconds` at 48 kHz whose level at each time is `level(t)`.
    void writeMicrophone(double seconds, const std::function<float(double)>& level) const
    {
        constexpr int rate = 48000;
        auto writer = makeAssetWriter(dir / "microphone.m4a", MediaFileType::appleM4A);
        AudioSettings settings;
        settings.channels = 1;
        const AssetWriter::Input input = writer->addInput(settings);
        ASSERT_TRUE(writer->startWriting()) << writer->error();
        writer->startSession(MediaTime::zero());
        const auto total = static_cast<std::int64_t>(seconds * rate);
        for (std::int64_t start = 0; start < total; start += rate / 10) {
            std::vector<float> block(static_cast<std::size_t>(std::min<std::int64_t>(rate / 10, total - start)));
            for (std::size_t i = 0; i < block.size(); ++i) {
                const double t = static_cast<double>(start + static_cast<std::int64_t>(i)) / rate;
                block[i] = level(t) * static_cast<float>(std::sin(2 * M_PI * 440 * t));
            }
            while (!writer->isReadyForMoreMediaData(input)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(writer->appendAudio(input, AudioSamples{block.data(), static_cast<int>(block.size()), 1, rate},
                                            MediaTime{start, rate}));
        }
        writer->markAsFinished(input);
        ASSERT_TRUE(writer->finishWriting()) << writer->error();
    }
    void writePointerLog(std::vector<CursorEvent> events, double scale = 2.0) const
    {
        CursorData(CursorData::currentVersion, Date{700000000}, 0, 0, 1920, 1080, scale, 60, std::move(events))
            .write(dir / "cursor.json");
    }
    void writeShortcutLog(std::size_t presses) const
    {
        KeyboardData log;
        log.recordingStartTime = Date{700000000};
        for (std::size_t i = 0; i < presses; ++i) {
            KeyboardEvent press;
            press.timestamp = 0.5 + static_cast<double>(i);
            press.keyCode = 8;
            press.charactersIgnoringModifiers = "c";
            log.events.push_back(press);
        }
        log.write(dir / "keyboard.json");
    }
    void writeMetadata(double seconds, std::vector<PausePeriod> pauses = {}) const
    {
        RecordingMetadata metadata;
        metadata.recordingStartTime = Date{700000000};
        metadata.duration = seconds;
        metadata.width = 320;
        metadata.height = 180;
        metadata.frameRate = fixtureFrameRate;
        metadata.pausePeriods = std::move(pauses);
        metadata.write(dir / "metadata.json");
    }
    void writeText(const std::filesystem::path& name, const std::string& text) const
    {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string readText(const std::filesystem::path& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Replaces one member of the JSON object in the file.
    void rewriteMember(const std::filesystem::path& name, const std::string& key, const Json& value) const
    {
        Json document = Json::parse(readText(name));
        document[key] = value;
        writeText(name, document.dump());
    }
};

// What the shell would have shown.
struct RecordingAlerts {
    std::vector<EditorWarning> shown;
};

// A view model that opens fixture projects; its fake media makes fake players for the
// files' real tracks.
struct ProjectEditor : Editor {
    std::shared_ptr<RecordingAlerts> alerts;

    ProjectEditor() : alerts(std::make_shared<RecordingAlerts>())
    {
        media->readsFiles = true;
        QObject::connect(&model, &EditorViewModel::warningRaised,
                         [shown = alerts](const EditorWarning& warning) { shown->shown.push_back(warning); });
    }

    // Opens the folder and runs the main thread until loading, and the rebuild it may
    // start, have ended.
    void load(const std::filesystem::path& folder)
    {
        bool ended = false;
        model.loadProject(folder, [&ended] { ended = true; });
        ASSERT_TRUE(spinUntil([&ended] { return ended; }, std::chrono::seconds(60)));
        settle();
    }
};

// The lines of `log` that start with the view model's prefix, in order.
inline std::vector<std::string> editorLines(const DebugLogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log.lines()) {
        if (line.starts_with("[EditorViewModel]")) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace tavren::test
