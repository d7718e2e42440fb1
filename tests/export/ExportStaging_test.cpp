/*
 * Checks how an export is written away from its destination and then given its final name. A
 * staging folder is chosen for the destination, the finished file is put into it, and a move
 * brings it into place. Tests that get a staging folder created remove it themselves, since it
 * need not lie inside their TempDir.
 */
#include "export/ExportStaging.h"
#include "platform/FileIO.h"
#include "platform/StandardFolders.h"
#include "platform/Uuid.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

TEST(ExportStaging, StagedFileMovesToTheDestinationByRenaming)
{
    test::TempDir dir;
    const auto destination = dir / "Tavren_2025-03-07_14-05-09.mp4";
    const auto staging = stagingDirectory(destination);
    ASSERT_TRUE(std::filesystem::is_directory(staging));
    const auto staged = staging / destination.filename();
    writeFile(staged, "movie");
    std::filesystem::rename(staged, destination); // throws across file systems
    EXPECT_EQ(readFile(destination, 100), "movie");
    std::filesystem::remove_all(staging);
}

TEST(ExportStaging, AWorkFolderOnTheDestinationsFileSystemHoldsTheStagedFile)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "work");
    EXPECT_EQ(stagingDirectory(dir / "out.mp4", dir / "work"), dir / "work" / "staged");
    // Where the work folder cannot be examined, the staging folder is found as without one.
    const auto staging = stagingDirectory(dir / "out.mp4", dir / "missing");
    EXPECT_NE(staging.parent_path(), dir / "missing");
    std::filesystem::remove_all(staging);
}

TEST(ExportStaging, MoveIntoPlaceReplacesOnlyWhenItCan)
{
    test::TempDir dir;
    const auto destination = dir / "out.mp4";
    writeFile(destination, "old");
    writeFile(dir / "staged.mp4", "new");
    moveIntoPlace(dir / "staged.mp4", destination);
    EXPECT_EQ(readFile(destination, 100), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "staged.mp4"));

    // A missing source must fail without harming what is already at the destination, so the "new"
    // from the first move has to survive the throw.
    EXPECT_THROW(moveIntoPlace(dir / "missing.mp4", destination), FileError);
    EXPECT_EQ(readFile(destination, 100), "new");
}

TEST(ExportStaging, UnusableDestinationFolderFallsBackToAUuidFolder)
{
    test::TempDir dir;
    // The destination's own folder does not exist, so nothing can be staged beside it. What comes
    // back is a path under the temporary folder, which the caller still has to create.
    const auto staging = stagingDirectory(dir / "missing" / "out.gif");
    EXPECT_EQ(staging.parent_path(), temporaryFolder());
    EXPECT_TRUE(Uuid::parse(staging.filename().string()));
    EXPECT_FALSE(std::filesystem::exists(staging)) << "the export creates it";
}

} // namespace
