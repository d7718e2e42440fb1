#include "rendering/ImageFileCache.h"

#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tavren {
namespace {

using test::spinUntil;
using test::TempDir;

void writePicture(const std::filesystem::path& file, int side, QColor colour)
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
}

struct Cache {
    ImageFileCache cache;
    int announcements = 0;
    Cache()
    {
        QObject::connect(&cache, &ImageFileCache::updated, [this](const std::string&) { ++announcements; });
    }
    // Checks the file and waits for the check to end; the announcements it made.
    int check(const std::string& path)
    {
        const int before = announcements;
        cache.refresh(path);
        // A call while the check runs is folded into it.
        cache.refresh(path);
        EXPECT_TRUE(spinUntil([&] { return !cache.isChecking(path); }));
        return announcements - before;
    }
};

TEST(ImageFileCache, ReadsAgainOnlyWhenTheFileChanges)
{
    TempDir dir;
    Cache cache;
    const std::string path = (dir / "a.png").string();
    writePicture(path, 8, Qt::red);
    EXPECT_EQ(cache.cache.cached(path), std::nullopt);
    EXPECT_EQ(cache.check(path), 1);
    ASSERT_TRUE(cache.cache.cached(path));
    EXPECT_EQ(cache.cache.cached(path)->pixelColor(0, 0), QColor(Qt::red));

    // Same size and time: nothing is read or announced.
    EXPECT_EQ(cache.check(path), 0);

    // Another picture (another size, a later time) is read again.
    writePicture(path, 16, Qt::blue);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_EQ(cache.check(path), 1);
    EXPECT_EQ(cache.cache.cached(path)->pixelColor(0, 0), QColor(Qt::blue));

    // Gone: the picture is forgotten, once.
    std::filesystem::remove(path);
    EXPECT_EQ(cache.check(path), 1);
    EXPECT_EQ(cache.cache.cached(path), std::nullopt);
    EXPECT_EQ(cache.check(path), 0);
}

TEST(ImageFileCache, RefusesWhatIsNoRegularPictureFileWithoutBlocking)
{
    TempDir dir;
    const std::filesystem::path fifo = dir / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: beyond the size cap without using the disk.
    const std::filesystem::path huge = dir / "huge.png";
    std::ofstream(huge, std::ios::binary).close();
    std::filesystem::resize_file(huge, 300ull * 1024 * 1024);
    const std::filesystem::path text = dir / "note.png";
    std::ofstream(text) << "not a picture";

    Cache cache;
    for (const auto& path : {fifo, huge, text, dir / "missing.png", dir.path()}) {
        EXPECT_EQ(cache.check(path.string()), 0) << path;
        EXPECT_EQ(cache.cache.cached(path.string()), std::nullopt) << path;
    }
}

// What the preview's background asks on the main thread: the first look starts a read and
// finds the picture pending; later looks give what was read without reading again.
TEST(ImageFileCache, LookingUpReadsAPathOnce)
{
    TempDir dir;
    Cache cache;
    const std::string path = (dir / "a.png").string();
    writePicture(path, 8, Qt::red);

    const BackgroundRenderer::Picture first = cache.cache.lookUp(path);
    EXPECT_EQ(first.image, std::nullopt);
    EXPECT_TRUE(first.pending);
    ASSERT_TRUE(spinUntil([&] { return cache.announcements == 1; }));

    writePicture(path, 16, Qt::blue);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    const BackgroundRenderer::Picture later = cache.cache.lookUp(path);
    ASSERT_TRUE(later.image);
    EXPECT_EQ(later.image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(later.pending);
    EXPECT_FALSE(cache.cache.isChecking(path));

    // A missing file is looked for once too, and is not pending afterwards.
    const std::string missing = (dir / "missing.png").string();
    EXPECT_TRUE(cache.cache.lookUp(missing).pending);
    ASSERT_TRUE(spinUntil([&] { return !cache.cache.isChecking(missing); }));
    EXPECT_FALSE(cache.cache.lookUp(missing).pending);
    EXPECT_EQ(cache.announcements, 1);
}

} // namespace
} // namespace tavren
