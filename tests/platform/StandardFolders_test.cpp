/*
 * Checks where temporary and replacement folders are created. A replacement folder must share a
 * file system with its destination, because a rename cannot cross from one to another. The tests
 * steer the choice through TMPDIR and judge it by device numbers and parent folders.
 */
#include "platform/FileIO.h"
#include "platform/StandardFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavren;

namespace {

// A failed stat marks the test as failed but does not stop it.
dev_t deviceOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_dev;
}

// The mask drops the file type bits, so the permissions must be exactly those of the owner alone.
// stat comes first, so is_empty is not asked about a missing path.
bool isEmptyPrivateFolder(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 0777) == 0700 &&
           std::filesystem::is_empty(path);
}

TEST(StandardFolders, ReplacementFolderOnTheSameFileSystemIsInTheTemporaryFolder)
{
    test::TempDir destination;
    const auto first = itemReplacementDirectory(destination.path());
    const auto second = itemReplacementDirectory(destination.path());
    // Two calls for one destination must not share a folder, or two replacements at once would mix
    // their files.
    EXPECT_NE(first, second);
    for (const auto& folder : {first, second}) {
        EXPECT_TRUE(isEmptyPrivateFolder(folder)) << folder;
        EXPECT_EQ(folder.parent_path(), temporaryFolder());
        EXPECT_EQ(deviceOf(folder), deviceOf(destination.path()));
        // These folders lie outside destination, so its cleanup would not reach them.
        std::filesystem::remove(folder);
    }
}

TEST(StandardFolders, ReplacementFolderOnAnotherFileSystemIsBesideTheTarget)
{
    test::TempDir destination;
    if (!std::filesystem::is_directory("/dev/shm") || deviceOf("/dev/shm") == deviceOf(destination.path())) {
        GTEST_SKIP() << "no second file system to put the temporary folder on";
    }
    // Set after destination was created, so only the temporary folder moves to the other file
    // system.
    test::ScopedEnvironment elsewhere("TMPDIR", "/dev/shm");
    const auto folder = itemReplacementDirectory(destination.path());
    EXPECT_EQ(folder.parent_path(), destination.path());
    EXPECT_EQ(folder.filename().string().front(), '.') << "hidden in the user's folder";
    EXPECT_TRUE(isEmptyPrivateFolder(folder));
}

TEST(StandardFolders, ReplacementFolderFailsForAMissingFolder)
{
    test::TempDir dir;
    EXPECT_THROW(itemReplacementDirectory(dir / "missing"), FileError);
}

TEST(StandardFolders, TemporaryFolderFallsBackWhenTmpdirIsNoFolder)
{
    test::TempDir dir;
    {
        test::ScopedEnvironment custom("TMPDIR", dir.path().c_str());
        EXPECT_EQ(temporaryFolder(), dir.path());
    }
    test::ScopedEnvironment missing("TMPDIR", (dir / "missing").c_str());
    EXPECT_EQ(temporaryFolder(), "/tmp");
}

} // namespace
