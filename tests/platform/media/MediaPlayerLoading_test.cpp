// Players load their files on the shared worker pool. The files here are pipes that give
// nothing until the test lets them: a load stays in its read as long as the test likes, so
// the threads counted while the players wait are exactly the threads their loads hold.
#include "platform/WorkerPool.h"
#include "platform/media/MediaPlayer.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavren {
namespace {

using test::processThreadCount;
using test::spinUntil;

TEST(MediaPlayerLoading, ManyPlayersLoadWithoutAThreadEachAndAllReportTheirEnd)
{
    WorkerPool& pool = WorkerPool::shared(TaskPriority::userInitiated);
    const test::TempDir dir;
    const int count = pool.size() + 4;
    std::vector<std::filesystem::path> files;
    std::vector<int> heldOpen; // a writer that writes nothing: a read of the pipe waits
    for (int i = 0; i < count; ++i) {
        files.push_back(dir / ("held-" + std::to_string(i) + ".mov"));
        ASSERT_EQ(mkfifo(files.back().c_str(), 0600), 0);
        heldOpen.push_back(open(files.back().c_str(), O_RDWR));
        ASSERT_GE(heldOpen.back(), 0);
    }

    const int before = processThreadCount();
    std::vector<std::unique_ptr<MediaPlayer>> players;
    for (const std::filesystem::path& file : files) {
        players.push_back(std::make_unique<MediaPlayer>(std::make_shared<PlayerItem>(file)));
    }
    EXPECT_LE(processThreadCount(), before);

    // Loads not yet started find no file; those in their read find its end.
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::filesystem::remove(files[i]);
        close(heldOpen[i]);
    }
    for (const auto& player : players) {
        EXPECT_TRUE(spinUntil([&] { return player->currentItem()->status() == PlayerItem::Status::failed; }));
    }
}

} // namespace
} // namespace tavren
