// A recording whose projects folder fills up keeps what it holds.
#include "SessionRecorder.h"
#include "platform/ErrorText.h"
#include "platform/FileIO.h"
#include "platform/media/MovieBoxes.h"
#include "platform/x11/X11ShareableContent.h"
#include "platform/x11/XConnection.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace tavren;
using namespace tavren::test;

namespace {

// What the recording asks of the capture.
constexpr int frameRate = 60;

// The whole first display with the system's audio, no microphone.
void selectWholeDisplay(AppState& appState)
{
    XConnection x;
    appState.setSelectedSource(AppState::RecordingSource::display);
    appState.setSelectedDisplayID(listDisplays(x).at(0).displayID);
    appState.setIsSystemAudioEnabled(true);
    appState.setIsMicrophoneEnabled(false);
}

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
        ASSERT_TRUE(waitUntil([&] { return isRegularFile(screen) && movieFragmentCount(screen) >= 2; }, 30000));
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
    ASSERT_TRUE(openInEditor(opened.model, *project)) << opened.model.loadError().value_or("");
    EXPECT_GE(videoSeconds(screen), 1.0);
}
