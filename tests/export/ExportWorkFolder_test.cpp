// An export's folder of unfinished files: gone when the export ends, removed at the next
// start when the process that made it died, and never taken from an export still running.
#include "export/ExportWorkFolder.h"
#include "platform/FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace tavren {
namespace {

// A folder made by another process that then dies without tidying up, as a crash leaves it.
std::filesystem::path folderOfAProcessThatDied(const std::filesystem::path& parent)
{
    int pipe[2];
    if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // Never destroyed: the process ends as a crash would end it.
        auto* folder = new ExportWorkFolder(parent);
        writeFile(folder->path() / "temp_video_1.mp4", "half a movie");
        const std::string path = folder->path().string();
        [[maybe_unused]] const auto written = ::write(pipe[1], path.data(), path.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string path;
    std::array<char, 256> buffer{};
    ssize_t got = 0;
    while ((got = ::read(pipe[0], buffer.data(), buffer.size())) > 0) {
        path.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return path;
}

TEST(ExportWorkFolder, AbandonedFoldersGoAtTheNextStartAndRunningOnesStay)
{
    test::TempDir temporary;
    const std::filesystem::path abandoned = folderOfAProcessThatDied(temporary.path());
    ASSERT_TRUE(std::filesystem::exists(abandoned / "temp_video_1.mp4"));

    std::optional<ExportWorkFolder> running(std::in_place, temporary.path());
    writeFile(running->path() / "temp_video_2.mp4", "being written");
    ASSERT_NE(running->path(), abandoned);
    // Files that are not an export's own stay, whatever they are called.
    writeFile(temporary / "temp_video_3.mp4", "someone else's");
    std::filesystem::create_directories(temporary / "tavren-export-of-another-kind");

    EXPECT_EQ(ExportWorkFolder::removeAbandoned(temporary.path()), 1);
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_EQ(readFile(running->path() / "temp_video_2.mp4", 100), "being written");
    EXPECT_TRUE(std::filesystem::exists(temporary / "temp_video_3.mp4"));
    EXPECT_TRUE(std::filesystem::exists(temporary / "tavren-export-of-another-kind"));
    EXPECT_EQ(ExportWorkFolder::removeAbandoned(temporary.path()), 0) << "a second start finds nothing more";

    const std::filesystem::path finished = running->path();
    running.reset();
    EXPECT_FALSE(std::filesystem::exists(finished)) << "an export's end takes its folder with it";
    EXPECT_THROW(ExportWorkFolder(temporary / "missing"), FileError);
}

} // namespace
} // namespace tavren
