// Recordings that end badly keep what they hold: a display recording killed while a busy
// machine delivers a quarter of its frames, and one whose projects folder fills up.
#include "SessionRecorder.h"
#include "models/CursorData.h"
#include "models/KeyboardData.h"
#include "models/RecordingMetadata.h"
#include "platform/ErrorText.h"
#include "platform/FileIO.h"
#include "platform/media/MovieBoxes.h"
#include "platform/media/MovieProbe.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11ShareableContent.h"
#include "platform/x11/XConnection.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>

using namespace tavren;
using namespace tavren::test;

namespace {

// What the recordings ask of the capture.
constexpr int frameRate = 60;

// The X11 capture of which only every fourth frame, about 15 a second, gets through: a
// machine too busy to capture at the recording's rate.
class StarvedScreenCapture final : public ScreenCaptureBackend {
public:
    ShareableContent shareableContent() override { return x11_.shareableContent(); }
    std::unique_ptr<ScreenStream> makeStream(const ContentFilter& filter, const ScreenStreamConfiguration& configuration,
                                             ScreenStreamOutputs outputs, SerialQueue& queue) override
    {
        // Samples arrive in order on the one queue: the last passed one needs no lock.
        auto lastPassed = std::make_shared<std::optional<HostTime>>();
        outputs.onScreen = [deliver = std::move(outputs.onScreen), lastPassed](VideoSample sample) {
            constexpr HostTime spacing = 1'000'000'000 / 16; // a little under four frames of 60
            if (*lastPassed && sample.presentationTime - **lastPassed < spacing) {
                return;
            }
            *lastPassed = sample.presentationTime;
            deliver(std::move(sample));
        };
        return x11_.makeStream(filter, configuration, std::move(outputs), queue);
    }

private:
    X11ScreenCapture x11_;
};

// The whole first display with the system's audio, no microphone.
void selectWholeDisplay(AppState& appState)
{
    XConnection x;
    appState.setSelectedSource(AppState::RecordingSource::display);
    appState.setSelectedDisplayID(listDisplays(x).at(0).displayID);
    appState.setIsSystemAudioEnabled(true);
    appState.setIsMicrophoneEnabled(false);
}

// Where the movie's first sound track ends, in seconds of the file.
double soundEnd(const std::filesystem::path& movie)
{
    const MovieInfo info = probeMovie(movie);
    if (info.audioTracks.empty()) {
        return 0;
    }
    return info.audioTracks[0].range.end().seconds();
}

constexpr const char* starvedFolderVariable = "TAVREN_STARVED_RECORDING_FOLDER";
constexpr const char* starvedKillVariable = "TAVREN_STARVED_RECORDING_KILL_AT";
constexpr const char* killCue = "recorded until the kill; started at ";

// Runs only as the child of the kill test: records the whole display starved of frames,
// with the system's audio and the test camera, moving the pointer five times a second; says
// when the kill time is recorded, with the wall-clock time every file starts at, and waits
// to be killed.
TEST(StarvedRecordingChild, RecordsUntilKilled)
{
    const char* projects = std::getenv(starvedFolderVariable);
    const char* killAt = std::getenv(starvedKillVariable);
    if (!projects || !killAt) {
        GTEST_SKIP() << "runs as the kill test's child only";
    }
    StarvedScreenCapture screen;
    SessionRecorder recorder(projects, frameRate, &screen);
    selectWholeDisplay(recorder.appState);
    recorder.appState.setIsCameraEnabled(true);
    recorder.appState.setSelectedCameraID("test-camera:320x240");
    ASSERT_TRUE(finishWithin(recorder.manager->startRecording(), 20000));
    const double end = std::stod(killAt);
    for (double at = 0.2; at < end; at += 0.2) {
        recorder.waitUntilRecorded(at);
        ASSERT_TRUE(xdotool({"mousemove_relative", "--", "7", "4"}));
    }
    recorder.waitUntilRecorded(end);
    std::cout << std::setprecision(17) << killCue << recorder.manager->recordingStartTime()->secondsSinceReferenceDate
              << std::endl;
    waitUntil([] { return false; }, 600000);
}

class KilledStarvedRecording : public ::testing::TestWithParam<double> {};

// A display recording killed while its capture is starved keeps all but at most its last
// two seconds in every file: the screen with its system audio, the camera and the logs,
// measured against the moment of the kill. The folder opens (the torn end of a file cut
// off) and exports.
TEST_P(KilledStarvedRecording, KeepsAllButItsLastTwoSecondsAndOpensAndExports)
{
    TempDir folder;
    std::string said;
    ASSERT_NO_FATAL_FAILURE(killChildAtCue("StarvedRecordingChild.RecordsUntilKilled",
                                           {{starvedFolderVariable, QString::fromStdString(folder.path().string())},
                                            {starvedKillVariable, QString::number(GetParam())}},
                                           killCue, &said));
    const Date killed = Date::now();
    const double started = std::stod(said.substr(said.find(killCue) + std::strlen(killCue)));
    const double killedAt = killed.secondsSinceReferenceDate - started;
    const std::filesystem::path project = onlyProject(folder / "Projects");

    // Opening comes first: it cuts a file torn by the kill back to its whole fragments.
    SessionEditor opened;
    EditorViewModel& editor = opened.model;
    ASSERT_TRUE(openInEditor(editor, project)) << editor.project().loadError.value_or("");
    EXPECT_TRUE(editor.project().hasCameraRecording);
    ASSERT_TRUE(editor.project().cursorData);
    const std::vector<CursorEvent>& moves = editor.project().cursorData->events();
    ASSERT_FALSE(moves.empty());

    const std::map<std::string, double> held{
        {"screen", videoSeconds(project / "screen.mov")},
        {"system audio", soundEnd(project / "screen.mov")},
        {"camera", videoSeconds(project / "camera.mov")},
        {"pointer log", moves.back().timestamp},
        {"metadata", RecordingMetadata::read(project / "metadata.json").duration},
    };
    std::cout << "killed at " << killedAt << " s; lost:";
    for (const auto& [track, seconds] : held) {
        std::cout << " " << track << " " << killedAt - seconds << " s;";
        EXPECT_LE(killedAt - seconds, 2.0) << track << " holds " << seconds << " s of " << killedAt;
    }
    std::cout << "\n";
    EXPECT_NO_THROW(KeyboardData::read(project / "keyboard.json"));

    const ExportResult exported =
        exportProject(editor, opened.analytics, folder / "killed.mp4", MP4OutputSize::hd720, ExportFrameRate::fps15);
    ASSERT_TRUE(exported.succeeded()) << describeError(exported.error);
    EXPECT_GE(videoSeconds(folder / "killed.mp4"), killedAt - 2.0);
}

INSTANTIATE_TEST_SUITE_P(KillTimes, KilledStarvedRecording, ::testing::Values(3.0, 15.0),
                         [](const auto& info) { return "at" + std::to_string(static_cast<int>(info.param)) + "s"; });

// The disk of the projects folder, which the test fills up while a recording runs: a small
// tmpfs mounted over the folder where the test may mount one, filled by a file of its own;
// else a limit on the size of every file the process writes, just past what the recording
// holds. Either way the recording's next write fails, with the error the user would see.
class FillableDisk {
public:
    explicit FillableDisk(const std::filesystem::path& folder) : folder_(folder)
    {
        std::filesystem::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64m") == 0;
    }
    ~FillableDisk()
    {
        limit_.reset();
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    FillableDisk(const FillableDisk&) = delete;
    FillableDisk& operator=(const FillableDisk&) = delete;

    // Leaves no room for `growing` to grow.
    void fill(const std::filesystem::path& growing)
    {
        if (!mounted_) {
            limit_.emplace(std::filesystem::file_size(growing) + 4096);
            return;
        }
        std::FILE* filler = std::fopen((folder_ / "filler").c_str(), "wb");
        ASSERT_TRUE(filler);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::vector<char> block(64 * 1024, 'f');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (std::fwrite(block.data(), 1, size, filler) == size) {
            }
        }
        std::fclose(filler);
    }
    // Lifts the limit on file sizes, if that is how the disk was filled.
    void lift() { limit_.reset(); }
    // How a write that finds the disk full fails.
    std::string errorText() const { return std::strerror(mounted_ ? ENOSPC : EFBIG); }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::optional<FileSizeLimit> limit_;
};

} // namespace

// A projects folder that fills up during a recording stops the screen recording with an
// error that names the cause, and the folder then opens with every fragment written whole.
TEST(RecordingSurvival, AProjectsFolderThatFillsUpKeepsTheWholeFragmentsAndSaysWhy)
{
    TempDir folder;
    FillableDisk disk(folder / "Projects");
    std::optional<std::filesystem::path> project;
    long fragmentsBefore = 0;
    {
        SessionRecorder recorder(folder.path(), frameRate);
        selectWholeDisplay(recorder.appState);
        std::exception_ptr interruption;
        QObject::connect(recorder.manager.get(), &RecordingManager::captureInterrupted,
                         [&](std::exception_ptr error) { interruption = error; });
        ASSERT_TRUE(finishWithin(recorder.manager->startRecording(), 20000));
        project = recorder.manager->currentSessionURL();
        ASSERT_TRUE(project);
        const std::filesystem::path screen = *project / "screen.mov";
        // Fragments are cut every half second: three whole ones hold more than a second.
        ASSERT_TRUE(waitUntil([&] { return isRegularFile(screen) && movieFragmentCount(screen) >= 3; }, 30000));
        fragmentsBefore = movieFragmentCount(screen);
        disk.fill(screen);
        ASSERT_TRUE(waitUntil([&] { return interruption != nullptr; }, 30000)) << "the recording never noticed";
        const std::string cause = describeError(interruption);
        EXPECT_NE(cause.find(disk.errorText()), std::string::npos) << cause;
        EXPECT_NE(cause.find("screen.mov"), std::string::npos) << cause;
        auto stopping = recorder.manager->stopRecording();
        ASSERT_TRUE(waitUntil([&] { return stopping.isDone(); }, 30000));
        disk.lift();
    }

    const std::filesystem::path screen = *project / "screen.mov";
    EXPECT_FALSE(readMovieBoxes(screen).torn);
    EXPECT_GE(movieFragmentCount(screen), fragmentsBefore);
    SessionEditor opened;
    ASSERT_TRUE(openInEditor(opened.model, *project)) << opened.model.project().loadError.value_or("");
    EXPECT_GE(videoSeconds(screen), 1.0);
}
