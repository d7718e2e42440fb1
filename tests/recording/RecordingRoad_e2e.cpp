// The road of one recording on the test display and sound server: a 320 x 240 area is
// recorded for about 10 s with the microphone, the system's audio and the test camera,
// while xdotool moves and clicks inside it, a white flash and a tone begin together, and
// the recording is paused for 2 s in the middle. The session folder must then hold a
// complete project whose media agree with the logs.
#include "SessionRecorder.h"
#include "models/CursorData.h"
#include "models/KeyboardData.h"
#include "models/RecordingMetadata.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MovieProbe.h"
#include "platform/x11/X11ShareableContent.h"
#include "platform/x11/XConnection.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "support/ToneAnalysis.h"
#include "support/TonePlayer.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace tavren;
using namespace tavren::test;

namespace {

constexpr int areaX = 200; // top-left corner of the recorded area on the X screen
constexpr int areaY = 150;
constexpr int areaWidth = 320;
constexpr int areaHeight = 240;
// Recorded and exported at 60 per second: each of the two frame grids can hold a change
// back by up to one of its frames, and two grids at 30 would leave the flash up to two
// frames of 30 behind its tone. Sound and picture are checked against a frame at 30.
constexpr int frameRate = 60;
constexpr double frameAt30 = 1.0 / 30;
// Unlike the 1 kHz of other tests that may share the sound server.
constexpr double toneFrequency = 1733;

std::string pactl(const QStringList& arguments)
{
    QProcess process;
    process.start("pactl", arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput().trimmed().toStdString();
}

// A microphone that hears what the default output plays: a source remapped from its monitor.
class LoopbackMicrophone {
public:
    LoopbackMicrophone()
    {
        const std::string sink = pactl({"get-default-sink"});
        module_ = pactl({"load-module", "module-remap-source", QString::fromStdString("master=" + sink + ".monitor"),
                         "source_name=tavren_road_microphone", "channels=1"});
    }
    ~LoopbackMicrophone()
    {
        if (!module_.empty()) {
            pactl({"unload-module", QString::fromStdString(module_)});
        }
    }
    bool loaded() const { return !module_.empty(); }

private:
    std::string module_;
};

// The recorder of the road: the test area with the loopback microphone and the system's audio.
struct RoadRecorder : SessionRecorder {
    explicit RoadRecorder(const std::filesystem::path& folder) : SessionRecorder(folder, frameRate)
    {
        // The area, in points from the display's lower-left corner.
        XConnection x;
        const ShareableDisplay display = listDisplays(x).at(0);
        appState.setSelectedSource(AppState::RecordingSource::area);
        appState.setSelectedDisplayID(display.displayID);
        appState.setSelectedArea(Rect{double(areaX), double(display.frame.height - areaY - areaHeight),
                                      double(areaWidth), double(areaHeight)});
        appState.setIsMicrophoneEnabled(true);
        appState.setSelectedMicrophoneID("tavren_road_microphone");
        appState.setIsSystemAudioEnabled(true);
    }
};

// Seconds into `movie` of the first frame whose mean brightness rises by more than a
// quarter of the scale over the frame before it. The frames' own times are read: ffmpeg
// would otherwise move them by the file's earliest time, which in a recording is that of
// the sound encoder's priming, 21 ms before time zero.
std::optional<double> firstBrightening(const std::filesystem::path& movie, const TempDir& folder)
{
    const auto stats = folder / "brightness.txt";
    runFfmpeg("-v error -copyts -i '" + movie.string() + "' -map 0:v:0 -vf signalstats,metadata=print:key=lavfi.signalstats.YAVG:file='" +
              stats.string() + "' -f null -");
    std::ifstream in(stats);
    std::string line;
    double time = 0;
    std::optional<double> previous;
    while (std::getline(in, line)) {
        if (const auto at = line.find("pts_time:"); at != std::string::npos) {
            time = std::stod(line.substr(at + 9));
        } else if (const auto value = line.find("YAVG="); value != std::string::npos) {
            const double brightness = std::stod(line.substr(value + 5));
            if (previous && brightness - *previous > 64) {
                return time;
            }
            previous = brightness;
        }
    }
    return std::nullopt;
}

// Seconds into the file's audio at which the tone begins for good: the first stretch of it
// that the tone fills for most of the half second from its start. On a busy machine the
// test's player misses its low-latency deadlines now and then, so the tone itself has
// gaps of a few milliseconds that every recording of it shares; clicks and other tests'
// sounds fill a few hundredths of a second at most.
std::optional<double> toneOnset(const std::filesystem::path& file)
{
    const AudioChannelSamples audio = readFirstAudioChannel(file);
    const std::vector<Span> spans = toneSpans(MonoSound{audio.sampleRate, samplesFromTimeZero(audio)}, toneFrequency, 0.1);
    constexpr double stretch = 0.5;
    for (auto first = spans.begin(); first != spans.end(); ++first) {
        const double end = first->start + stretch;
        double filled = 0;
        for (auto span = first; span != spans.end() && span->start < end; ++span) {
            filled += std::min(span->end, end) - span->start;
        }
        if (filled > 0.7 * stretch) {
            return first->start;
        }
    }
    return std::nullopt;
}

TEST(RecordingRoad, TenSecondsWithAPauseMakeACompleteProject)
{
    LoopbackMicrophone loopback;
    ASSERT_TRUE(loopback.loaded());
    TempDir folder;
    RoadRecorder road(folder.path());
    RecordingManager& manager = *road.manager;
    AppState& appState = road.appState;
    DroppedSignals& analytics = road.analytics;

    appState.setIsCameraEnabled(true);
    appState.setSelectedCameraID("test-camera:320x240");

    SwitchedTonePlayer tone(toneFrequency, 0.5);
    ASSERT_TRUE(waitUntil([&] { return tone.isStreaming(); }, 5000));
    TestWindow backdrop({areaX - 20, areaY - 20, areaWidth + 40, areaHeight + 40, 0x000000, "Backdrop"});
    backdrop.sync();
    ASSERT_TRUE(xdotool({"mousemove", QString::number(areaX + 40), QString::number(areaY + 40)}));

    ASSERT_TRUE(finishWithin(manager.startRecording(), 20000));
    ASSERT_TRUE(appState.isRecording());
    EXPECT_EQ(appState.recordingWarning(), std::nullopt);
    const auto until = [&](double seconds) { road.waitUntilRecorded(seconds); };

    int clicks = 0;
    for (const double at : {0.5, 1.5, 2.5}) {
        until(at);
        ASSERT_TRUE(xdotool({"mousemove_relative", "--", "60", "30"}));
        ASSERT_TRUE(xdotool({"click", "1"}));
        ++clicks;
    }
    until(3.0);
    std::optional<TestWindow> flash;
    flash.emplace(TestWindow::Options{areaX, areaY, areaWidth, areaHeight, 0xffffff, "Flash"});
    flash->sync();
    tone.start();
    until(4.0);
    manager.pauseRecording();
    until(6.0);
    manager.resumeRecording();
    until(10.0);
    auto stopping = manager.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return stopping.isDone(); }, 30000));
    const std::optional<std::filesystem::path> screenFile = stopping.result();
    ASSERT_TRUE(screenFile);
    const std::filesystem::path project = screenFile->parent_path();
    for (const char* name : {"screen.mov", "camera.mov", "microphone.m4a", "cursor.json", "keyboard.json", "metadata.json"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(project / name)) << name;
    }

    const RecordingMetadata metadata = RecordingMetadata::read(project / "metadata.json");
    EXPECT_EQ(metadata.captureMode, CaptureMode::area);
    EXPECT_EQ(std::make_pair(metadata.width, metadata.height), std::make_pair(std::int64_t{areaWidth}, std::int64_t{areaHeight}));
    EXPECT_TRUE(metadata.microphoneEnabled);
    EXPECT_TRUE(metadata.cameraEnabled);
    // Measured once all three recorders have stopped.
    EXPECT_NEAR(metadata.duration, 10.0, 1.0);
    ASSERT_EQ(metadata.pausePeriods.size(), 1u);
    EXPECT_NEAR(metadata.pausePeriods[0].duration(), 2.0, 0.2);

    // Every file runs from the common reference to the stop.
    const double screenSeconds = videoSeconds(project / "screen.mov");
    EXPECT_NEAR(screenSeconds, 10.0, 0.3);
    EXPECT_NEAR(videoSeconds(project / "camera.mov"), screenSeconds, 1.0);
    EXPECT_NEAR(probeMovie(project / "microphone.m4a").duration.seconds(), screenSeconds, 0.5);

    // The clicks were logged inside the area.
    const CursorData cursor = CursorData::read(project / "cursor.json");
    std::vector<double> clickTimes;
    for (const CursorEvent& event : cursor.events()) {
        if (event.eventType == CursorEventType::leftClickDown) {
            clickTimes.push_back(event.timestamp);
            EXPECT_GT(event.relativeX, 0.0);
            EXPECT_LT(event.relativeX, double(areaWidth));
            EXPECT_GT(event.relativeY, 0.0);
            EXPECT_LT(event.relativeY, double(areaHeight));
        }
    }
    EXPECT_EQ(static_cast<int>(clickTimes.size()), clicks);


    // The flash shows at the recording time it was drawn, and the tone switched on right
    // after it is heard within a frame of it in the system audio and the microphone.
    const auto flashAt = firstBrightening(project / "screen.mov", folder);
    ASSERT_TRUE(flashAt);
    EXPECT_NEAR(*flashAt, 3.0, 0.1);
    const auto toneAt = toneOnset(project / "screen.mov");
    const auto microphoneToneAt = toneOnset(project / "microphone.m4a");
    ASSERT_TRUE(toneAt && microphoneToneAt);
    EXPECT_NEAR(*toneAt, *flashAt, frameAt30);
    EXPECT_NEAR(*microphoneToneAt, *flashAt, frameAt30);
    std::cout << "screen " << screenSeconds << " s, camera " << videoSeconds(project / "camera.mov") << " s, microphone "
              << probeMovie(project / "microphone.m4a").duration.seconds() << " s, metadata " << metadata.duration
              << " s; flash at " << *flashAt << " s, tone at " << *toneAt << " s, microphone tone at "
              << *microphoneToneAt << " s\n";

    // The editor opens the folder without the paused span, and the automatic zooms sit
    // around the clicks (all of them before the pause, where kept time is recording time).
    EditorServices services;
    services.analytics = &analytics;
    EditorViewModel editor(services);
    ASSERT_TRUE(openInEditor(editor, project)) << editor.project().loadError.value_or("");
    EXPECT_NEAR(editor.project().sourceDuration(), screenSeconds - metadata.pausePeriods[0].duration(), 0.2);
    editor.createZoomsAutomatically();
    ASSERT_FALSE(editor.zoomKeyframes().empty());
    for (const double click : clickTimes) {
        EXPECT_TRUE(std::any_of(editor.zoomKeyframes().begin(), editor.zoomKeyframes().end(), [&](const ZoomKeyframe& zoom) {
            return zoom.startTime <= click && click <= zoom.endTime;
        })) << "click at " << click;
    }
    // The edit is saved in the background.
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::is_regular_file(project / "editor-state.json"); }, 30000));

    // The export keeps what the recording holds: its length without the pause, the flash
    // within a frame of where the recording had it, and the tone within a frame of the flash.
    // The test microphone hears the very same tone as the system audio, and mixed the two
    // copies can cancel out: the microphone is muted, so the export carries the system audio.
    editor.document().set(&EditorStateSnapshot::isMicrophoneMuted, true);
    const std::filesystem::path movie = folder / "road.mp4";
    ASSERT_TRUE(exportProject(editor, analytics, movie).succeeded());
    const double exportSeconds = videoSeconds(movie);
    EXPECT_NEAR(exportSeconds, screenSeconds - metadata.pausePeriods[0].duration(), 0.1);
    const auto exportedFlash = firstBrightening(movie, folder);
    ASSERT_TRUE(exportedFlash);
    EXPECT_NEAR(*exportedFlash, *flashAt, 1.0 / frameRate);
    const auto exportedTone = toneOnset(movie);
    ASSERT_TRUE(exportedTone);
    EXPECT_NEAR(*exportedTone, *exportedFlash, frameAt30);
    std::cout << "export " << exportSeconds << " s; flash at " << *exportedFlash << " s, tone at " << *exportedTone
              << " s\n";
}

constexpr const char* killedProjectsVariable = "TAVREN_KILLED_RECORDING_FOLDER";
constexpr int killedClicks = 6; // one each second from 0.5 s: all before the last 2 s

// Runs only as the child of the kill test: records screen, system audio, microphone and
// pointer, clicking once a second, says when 8 s are recorded and waits to be killed.
TEST(RecordingKilledChild, RecordsUntilKilled)
{
    const char* projects = std::getenv(killedProjectsVariable);
    if (!projects) {
        GTEST_SKIP() << "runs as the kill test's child only";
    }
    RoadRecorder road(projects);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(areaX + 40), QString::number(areaY + 40)}));
    ASSERT_TRUE(finishWithin(road.manager->startRecording(), 20000));
    for (int click = 0; click < killedClicks; ++click) {
        road.waitUntilRecorded(0.5 + click);
        ASSERT_TRUE(xdotool({"mousemove_relative", "--", "20", "10"}));
        ASSERT_TRUE(xdotool({"click", "1"}));
    }
    // The test sound server hands over its first sound a moment after the picture starts,
    // so the sound tracks begin that much later: half a second more keeps them measured
    // over the same eight seconds as the picture.
    road.waitUntilRecorded(8.5);
    std::cout << "recorded 8 s" << std::endl;
    waitUntil([] { return false; }, 600000);
}

// A recording whose process is killed loses at most its last two seconds: every track
// plays, the pointer log holds the clicks, and the folder opens in the editor and exports.
TEST(RecordingRoad, AKilledRecordingLeavesAProjectThatOpensAndExports)
{
    LoopbackMicrophone loopback;
    ASSERT_TRUE(loopback.loaded());
    TempDir folder;
    ASSERT_NO_FATAL_FAILURE(killChildAtCue("RecordingKilledChild.RecordsUntilKilled",
                       {{killedProjectsVariable, QString::fromStdString(folder.path().string())}}, "recorded 8 s"));
    const std::filesystem::path project = onlyProject(folder / "Projects");

    const MovieInfo screen = probeMovie(project / "screen.mov");
    ASSERT_EQ(screen.videoTracks.size(), 1U);
    ASSERT_EQ(screen.audioTracks.size(), 1U);
    EXPECT_GE(screen.videoTracks[0].range.duration.seconds(), 6.0);
    EXPECT_GE(screen.audioTracks[0].range.duration.seconds(), 6.0);
    const MovieInfo microphone = probeMovie(project / "microphone.m4a");
    ASSERT_EQ(microphone.audioTracks.size(), 1U);
    EXPECT_GE(microphone.audioTracks[0].range.duration.seconds(), 6.0);
    // Every frame up to there decodes, not only the index.
    EXPECT_GE(videoSeconds(project / "screen.mov"), 6.0);

    const CursorData cursor = CursorData::read(project / "cursor.json");
    const auto clicks = std::count_if(cursor.events().begin(), cursor.events().end(), [](const CursorEvent& event) {
        return event.eventType == CursorEventType::leftClickDown;
    });
    EXPECT_EQ(clicks, killedClicks);
    EXPECT_NO_THROW(KeyboardData::read(project / "keyboard.json"));
    const RecordingMetadata metadata = RecordingMetadata::read(project / "metadata.json");
    EXPECT_GE(metadata.duration, 6.0);
    EXPECT_TRUE(metadata.microphoneEnabled);

    SessionEditor opened;
    EditorViewModel& editor = opened.model;
    ASSERT_TRUE(openInEditor(editor, project)) << editor.project().loadError.value_or("");
    EXPECT_TRUE(editor.project().hasMicrophoneRecording);
    ASSERT_TRUE(editor.project().cursorData);
    const ExportResult exported = exportProject(editor, opened.analytics, folder / "killed.mp4");
    ASSERT_TRUE(exported.succeeded());
    EXPECT_GE(videoSeconds(folder / "killed.mp4"), 6.0);
}

} // namespace
