#include "platform/media/MovieFrameReader.h"

#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

struct ReadAheadCase {
    const char* name;
    ReadAhead readAhead;
    double start;   // seconds
    int firstIndex; // of the frame on screen then
};

void PrintTo(const ReadAheadCase& c, std::ostream* os)
{
    *os << c.name;
}

class MovieFrameReaderReadAhead : public ::testing::TestWithParam<ReadAheadCase> {
protected:
    // Three seconds at 10 frames per second whose frames show their index, a key frame a second.
    static void SetUpTestSuite()
    {
        TestMovie movie = recordingMovie(320, 240, 10, 30);
        movie.video.maxKeyFrameInterval = 10;
        writeTestMovie(path(), movie);
    }
    static std::filesystem::path path() { return folder().path() / "screen.mov"; }
    static TempDir& folder()
    {
        static TempDir dir;
        return dir;
    }
};

} // namespace

// However few frames wait and however many threads decode, a run hands out every frame from
// the one on screen at the start to the last, in order, and a cancel ends it while the
// decoder waits for room.
TEST_P(MovieFrameReaderReadAhead, HandsOutEveryFrameInOrder)
{
    const ReadAheadCase& c = GetParam();
    MovieFrameReader reader(path(), MediaTime::fromSeconds(c.start), std::nullopt, c.readAhead);
    int expected = c.firstIndex;
    while (const std::optional<DecodedFrame> frame = reader.nextFrame()) {
        ASSERT_EQ(frameIndexOf(frame->image), expected);
        EXPECT_NEAR(frame->time.seconds(), expected / 10.0, 1e-3);
        ++expected;
    }
    EXPECT_EQ(expected, 30);
    EXPECT_EQ(reader.status(), MovieFrameReader::Status::completed) << reader.error();

    std::unique_ptr<MovieFrameReader> cancelled = MovieFrameReader::open(path(), c.readAhead);
    ASSERT_TRUE(cancelled);
    cancelled->start(MediaTime::fromSeconds(c.start), QSize(160, 120));
    const std::optional<DecodedFrame> first = cancelled->nextFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image.size(), QSize(160, 120));
    cancelled->cancelReading();
    EXPECT_FALSE(cancelled->nextFrame());
    EXPECT_EQ(cancelled->status(), MovieFrameReader::Status::cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieFrameReaderReadAhead,
    ::testing::Values(ReadAheadCase{"PlaybackDefaults", {}, 0.0, 0},
                      ReadAheadCase{"ExportBetweenFrames", {2, 4}, 1.25, 12},
                      ReadAheadCase{"OneWaitingOneThreadAtAFrame", {1, 1}, 1.3, 13},
                      ReadAheadCase{"NoRoomAskedStillReads", {0, 2}, 2.05, 20},
                      ReadAheadCase{"MoreThreadsThanCores", {1, 64}, 0.0, 0}),
    [](const ::testing::TestParamInfo<ReadAheadCase>& info) { return std::string(info.param.name); });
