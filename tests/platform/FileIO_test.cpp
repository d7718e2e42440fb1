#include "platform/FileIO.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavren;

TEST(FileIO, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    const auto file = dir / "state.json";
    writeFileAtomically(file, "first");
    writeFileAtomically(file, "second, longer");
    EXPECT_EQ(readFile(file, 1024), "second, longer");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(FileIO, FailedAtomicWriteKeepsThePreviousFileAndNoTemporary)
{
    test::TempDir dir;
    const auto file = dir / "state.json";
    writeFileAtomically(file, "kept");
    {
        test::FileSizeLimit limit(16);
        EXPECT_THROW(writeFileAtomically(file, std::string(64, 'x')), FileError);
    }
    EXPECT_EQ(readFile(file, 1024), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(FileIO, AtomicCopyReplacesTheTargetOnlyWithAWholeCopy)
{
    test::TempDir dir;
    const auto source = dir / "source";
    const auto target = dir / "target";
    writeFile(source, std::string(200 * 1024, 's')); // more than one chunk
    writeFile(target, "old");
    copyFileAtomically(source, target);
    EXPECT_EQ(readFile(target, 1 << 20), readFile(source, 1 << 20));

    writeFile(target, "old");
    {
        test::FileSizeLimit limit(1024);
        EXPECT_THROW(copyFileAtomically(source, target), FileError);
    }
    EXPECT_THROW(copyFileAtomically(dir / "missing", target), FileError);
    EXPECT_THROW(copyFileAtomically(dir.path(), target), FileError);
    EXPECT_EQ(readFile(target, 1024), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

TEST(FileIO, AtomicWriteIntoMissingFolderFails)
{
    test::TempDir dir;
    EXPECT_THROW(writeFileAtomically(dir / "missing" / "file", "x"), FileError);
    EXPECT_THROW(writeFile(dir / "missing" / "file", "x"), FileError);
}

TEST(FileIO, ReadRefusesWhatIsNotASmallRegularFile)
{
    test::TempDir dir;
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(readFile(fifo, 1024), FileError); // must not block
    EXPECT_THROW(readFile(dir.path(), 1024), FileError);
    EXPECT_THROW(readFile(dir / "missing", 1024), FileError);
    writeFile(dir / "big", std::string(2048, 'x'));
    EXPECT_THROW(readFile(dir / "big", 1024), FileError);
    EXPECT_EQ(readFile(dir / "big", 2048).size(), 2048u);
    EXPECT_FALSE(isRegularFile(fifo));
    EXPECT_TRUE(isRegularFile(dir / "big"));
}
