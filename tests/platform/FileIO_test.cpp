#include "platform/FileIO.h"
#include "support/FileSizeLimit.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    // A source over the cap is refused as the reader refuses it.
    EXPECT_THROW(copyFileAtomically(source, target, 100 * 1024), FileError);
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

// Files under /proc say they are empty and hold more: what follows the size fstat gave is
// read on, within the cap.
TEST(FileIO, ReadTakesWhatFollowsTheSizeTheFileTold)
{
    const std::filesystem::path file = "/proc/self/environ";
    std::ifstream stream(file, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readFile(file, 1 << 20), expected);
    EXPECT_EQ(readFile(file, expected.size()), expected);
    EXPECT_THROW(readFile(file, expected.size() - 1), FileError);
}

namespace {

constexpr const char* kWriterPathVariable = "TAVREN_ATOMIC_WRITER_PATH";

// The content of generation `n`: one letter repeated, with a length of its own, so that a
// torn or mixed file shows.
std::string generation(int n)
{
    const char letter = static_cast<char>('a' + n % 26);
    return std::string(256 * 1024 + (letter - 'a') * 8192, letter);
}

bool isWholeGeneration(const std::string& bytes)
{
    return !bytes.empty() && bytes == generation(bytes.front() - 'a');
}

} // namespace

// Runs only as the child of the kill test: replaces the file over and over until killed.
TEST(FileIOKillChild, WritesUntilKilled)
{
    const char* path = std::getenv(kWriterPathVariable);
    if (!path) {
        GTEST_SKIP() << "runs as the kill test's child only";
    }
    for (int n = 0;; ++n) {
        writeFileAtomically(path, generation(n));
    }
}

// A writer killed at any moment of an atomic write leaves the old file or the new one,
// never a torn one; the temporary file it may leave goes with the next write there.
TEST(FileIO, AWriterKilledAtAnyMomentLeavesAWholeFileAndTheNextWriteCleansUp)
{
    test::TempDir dir;
    const auto file = dir / "cursor.json";
    writeFile(dir / ".notes.txt", "a user's hidden file"); // not ours: never removed
    std::mt19937 random(29);
    for (int kill = 0; kill < 40; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kWriterPathVariable, QString::fromStdString(file.string()));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FileIOKillChild.WritesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        // The first kill waits for a file to exist; the later ones land anywhere.
        ASSERT_TRUE(test::spinUntil([&] { return std::filesystem::exists(file); }, std::chrono::seconds(60)));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(60'000));
        EXPECT_TRUE(isWholeGeneration(readFile(file, 1 << 20)));
    }
    writeFileAtomically(file, generation(7));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".notes.txt", "cursor.json"}));
    EXPECT_EQ(readFile(file, 1 << 20), generation(7));
}

// A temporary file whose writer is alive (it holds the file) is not taken for a leftover.
TEST(FileIO, TheCleanUpLeavesTheTemporaryFileOfALivingWriter)
{
    test::TempDir dir;
    const auto living = dir / ".editor-state.json.tavren-Ab12Cd";
    const auto left = dir / ".metadata.json.tavren-Zz99Yy";
    writeFile(living, "half");
    writeFile(left, "half");
    const int held = ::open(living.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    writeFileAtomically(dir / "cursor.json", "{}");
    EXPECT_TRUE(std::filesystem::exists(living));
    EXPECT_FALSE(std::filesystem::exists(left));
    ::close(held);
}
