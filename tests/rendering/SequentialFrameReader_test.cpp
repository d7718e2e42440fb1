#include "rendering/SequentialFrameReader.h"

#include "platform/media/MediaError.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

// Three seconds at 10 frames per second whose frames show their index.
class SequentialFrameReaderTest : public ::testing::Test {
protected:
    static TestMovie movie()
    {
        TestMovie movie = recordingMovie(320, 240, 10, 30);
        movie.video.maxKeyFrameInterval = 10;
        movie.fragmentInterval = MediaTime{1, 1};
        return movie;
    }

    void SetUp() override { writeTestMovie(path, movie()); }

    int indexAt(SequentialFrameReader& reader, double seconds)
    {
        const auto image = reader.frame(MediaTime::fromSeconds(seconds));
        return image ? frameIndexOf(*image) : -2;
    }

    TempDir dir;
    std::filesystem::path path = dir / "screen.mov";
};

} // namespace

// Today's recordings and those made in HEVC before them read alike.
TEST_F(SequentialFrameReaderTest, ReturnsTheFrameOnScreenAtEachTime)
{
    const std::filesystem::path older = dir / "older.mov";
    writeTestMovie(older, recordingMovie(320, 240, 10, 30, VideoCodec::hevc));
    for (const auto& file : {path, older}) {
        SCOPED_TRACE(file.filename().string());
        auto reader = SequentialFrameReader::create(file);
        ASSERT_TRUE(reader);
        EXPECT_NEAR(reader->duration().seconds(), 3.0, 0.01);
        EXPECT_EQ(indexAt(*reader, 1.25), 12); // first request: restart there
        EXPECT_EQ(indexAt(*reader, 1.25), 12);
        EXPECT_EQ(indexAt(*reader, 1.3), 13);  // exactly a frame's time
        EXPECT_EQ(indexAt(*reader, 1.71), 17);
        EXPECT_EQ(indexAt(*reader, 0.4), 4);   // backwards: restart
        EXPECT_EQ(indexAt(*reader, 2.95), 29); // 2.55 s ahead: restart
    }
}

TEST_F(SequentialFrameReaderTest, SameTimeTwiceGivesTheSameImage)
{
    auto reader = SequentialFrameReader::create(path);
    const auto first = reader->frame(MediaTime{5, 10});
    const auto second = reader->frame(MediaTime{5, 10});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->cacheKey(), second->cacheKey());
}

// Once the file is gone a restart cannot open it again, while a forward step keeps
// decoding the open run: that tells the two paths apart. A step of exactly one second is
// forward; a little more, or any step back, restarts.
TEST_F(SequentialFrameReaderTest, StepsOfUpToOneSecondDecodeForwardsOthersRestart)
{
    auto reader = SequentialFrameReader::create(path);
    EXPECT_EQ(indexAt(*reader, 0.5), 5);
    std::filesystem::remove(path);
    EXPECT_EQ(indexAt(*reader, 1.5), 15);
    EXPECT_EQ(indexAt(*reader, 2.5), 25);
    EXPECT_THROW(reader->frame(MediaTime::fromSeconds(2.4)), MediaError);

    writeTestMovie(path, movie());
    auto another = SequentialFrameReader::create(path);
    EXPECT_EQ(indexAt(*another, 0.5), 5);
    std::filesystem::remove(path);
    EXPECT_THROW(another->frame(MediaTime{15001, 10000}), MediaError);
}

// A run started ahead of the first request is the one that request reads from: with the
// file gone, requests at and up to a second after the start still decode, while one before
// the start must restart and cannot.
TEST_F(SequentialFrameReaderTest, AStartAheadOfTheFirstRequestIsContinuedByIt)
{
    auto reader = SequentialFrameReader::create(path);
    reader->startAt(MediaTime::fromSeconds(1.2));
    std::filesystem::remove(path);
    EXPECT_EQ(indexAt(*reader, 1.25), 12);
    EXPECT_EQ(indexAt(*reader, 2.2), 22);
    EXPECT_THROW(reader->frame(MediaTime::fromSeconds(0.5)), MediaError);

    writeTestMovie(path, movie());
    auto early = SequentialFrameReader::create(path);
    early->startAt(MediaTime::fromSeconds(1.2));
    std::filesystem::remove(path);
    EXPECT_THROW(early->frame(MediaTime::fromSeconds(1.1)), MediaError);
}

TEST_F(SequentialFrameReaderTest, AfterTheLastFrameKeepsReturningIt)
{
    auto reader = SequentialFrameReader::create(path);
    EXPECT_EQ(indexAt(*reader, 2.5), 25);
    EXPECT_EQ(indexAt(*reader, 2.99), 29);
    // Past the end within a second of the last request: the last decoded image.
    EXPECT_EQ(indexAt(*reader, 3.5), 29);
    EXPECT_EQ(indexAt(*reader, 3.9), 29);
}

// At or after the end no decoding run starts and the exact lookup has nothing to show.
TEST_F(SequentialFrameReaderTest, FirstRequestAtTheEndFails)
{
    auto reader = SequentialFrameReader::create(path);
    EXPECT_THROW(reader->frame(MediaTime{3, 1}), MediaError);
    EXPECT_THROW(reader->frame(MediaTime{10, 1}), MediaError);
    EXPECT_EQ(indexAt(*reader, 0), 0);
}

// The test frames' background tells where each pixel came from: red grows with x (shifted
// by four a frame), green with y. A cut, scaled in the same step, must show at each of its
// pixels the recording's pixel that maps there, both when decoding walks on and when it
// serves the same frame again with another cut.
TEST_F(SequentialFrameReaderTest, CutsTheAskedAreaStraightToTheAskedSize)
{
    struct Case {
        QRect area;
        QSize size;
    };
    const Case cases[] = {
        {{0, 0, 320, 240}, {160, 120}},  // all of it, halved
        {{80, 70, 160, 120}, {160, 120}}, // a part, pixel for pixel
        {{40, 80, 100, 60}, {300, 180}},  // a part, three times larger, as a zoom draws it
        {{33, 85, 64, 40}, {128, 80}},    // odd edges
    };
    auto reader = SequentialFrameReader::create(path);
    ASSERT_TRUE(reader);
    const int index = 12; // the frame on screen at 1.25 s
    for (const double t : {1.25, 1.26}) {
        for (const Case& c : cases) {
            const std::optional<QImage> image = reader->frame(MediaTime::fromSeconds(t), c.area, c.size);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->size(), c.size);
            int checked = 0;
            for (int v = 0; v < c.size.height(); v += 7) {
                for (int u = 0; u < c.size.width(); u += 7) {
                    const double x = c.area.x() + (u + 0.5) * c.area.width() / c.size.width();
                    const double y = c.area.y() + (v + 0.5) * c.area.height() / c.size.height();
                    // Away from the index bars, the corner mark and where red wraps round.
                    if (y < 84 || y > 124 || x > 200) {
                        continue;
                    }
                    const QColor colour = image->pixelColor(u, v);
                    EXPECT_NEAR(colour.red(), x + index * 4, 14) << t << ": " << u << "," << v;
                    EXPECT_NEAR(colour.green(), 2 * y, 14) << t << ": " << u << "," << v;
                    ++checked;
                }
            }
            EXPECT_GT(checked, 10);
        }
    }
    // The whole picture, asked for after the cuts, is whole again.
    EXPECT_EQ(indexAt(*reader, 1.27), index);
}

TEST(SequentialFrameReader, FileWithoutVideoGivesNoReaderAndBadFilesAnError)
{
    TempDir dir;
    TestMovie audio;
    audio.type = MediaFileType::appleM4A;
    audio.frames = 10;
    audio.audio = true;
    audio.audioSettings = AudioSettings{48000, 1, 0};
    writeTestMovie(dir / "microphone.m4a", audio);
    EXPECT_EQ(SequentialFrameReader::create(dir / "microphone.m4a"), nullptr);
    EXPECT_THROW(SequentialFrameReader::create(dir / "missing.mov"), MediaError);
}

struct DecodeSizeCase {
    QSize natural;
    QSizeF requested;
    QSize decoded;
};

TEST(SequentialFrameReader, DecodesSmallerOnlyWhenBothSidesAreSmaller)
{
    TempDir dir;
    const DecodeSizeCase cases[] = {
        {{1280, 720}, {640, 360}, {640, 360}},
        {{640, 480}, {640, 360}, {640, 480}}, // width not greater: natural size
        {{1280, 720}, {641, 361}, {640, 360}}, // rounded down to even sides
        {{1280, 720}, {2000, 2000}, {1280, 720}},
    };
    for (const auto& c : cases) {
        const auto path = dir / ("clip" + std::to_string(c.natural.width()) + ".mp4");
        ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=s=" + std::to_string(c.natural.width()) + "x" +
                              std::to_string(c.natural.height()) + ":r=10 -t 1 -c:v libx264 -preset ultrafast '" +
                              path.string() + "'"));
        auto reader = SequentialFrameReader::create(path, c.requested);
        ASSERT_TRUE(reader);
        const auto image = reader->frame(MediaTime{5, 10});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.decoded) << c.natural.width() << " asked " << c.requested.width();
        EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        // The sequential path after the restart's lookup gives the same size.
        EXPECT_EQ(reader->frame(MediaTime{7, 10})->size(), c.decoded);
    }
}

// A portrait phone video stored on its side with a display matrix reads upright.
TEST(SequentialFrameReader, RotatedTrackReadsUpright)
{
    TempDir dir;
    TestMovie movie;
    movie.type = MediaFileType::mpeg4;
    movie.video.width = 320;
    movie.video.height = 240;
    movie.video.expectedFrameRate = 10;
    movie.frames = 10;
    writeTestMovie(dir / "landscape.mp4", movie);
    ASSERT_TRUE(runFfmpeg("-i '" + (dir / "landscape.mp4").string() + "' -c copy -metadata:s:v:0 rotate=90 '" +
                          (dir / "rotated.mov").string() + "'"));
    auto reader = SequentialFrameReader::create(dir / "rotated.mov");
    ASSERT_TRUE(reader);
    for (const double t : {0.0, 0.3}) {
        const auto image = reader->frame(MediaTime::fromSeconds(t));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(240, 320));
        // The remux's matrix turns the picture a quarter counter-clockwise (as ffmpeg itself
        // shows it): the stored top-left corner is now at the bottom left.
        EXPECT_FALSE(redMarkAtTopLeft(*image));
        EXPECT_TRUE(redMarkAtTopLeft(image->transformed(QTransform().rotate(90))));
    }
}
