// Fragmented movies torn by a write cut short are cut back to their last whole fragment;
// whole files are never touched.
#include "platform/media/MovieBoxes.h"

#include "platform/FileIO.h"
#include "platform/media/MovieProbe.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>

using namespace tavren;
using namespace tavren::test;

namespace {

std::string bigEndian(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return out;
}

// A box of `type` with `payload` bytes of filler; `declared` overrides the size it states.
std::string box(const std::string& type, std::size_t payload, std::optional<std::uint64_t> declared = std::nullopt)
{
    return bigEndian(declared.value_or(8 + payload), 4) + type + std::string(payload, static_cast<char>(type[0]));
}

// The same with a 64-bit size after the type.
std::string largeBox(const std::string& type, std::size_t payload)
{
    return bigEndian(1, 4) + type + bigEndian(16 + payload, 8) + std::string(payload, 'L');
}

// The start of a recording: its type, its index and two whole fragments.
const std::string wholeStart = box("ftyp", 20) + box("moov", 700) + box("moof", 90) + box("mdat", 4000) +
                               box("moof", 90) + box("mdat", 3000);

struct TornCase {
    const char* name;
    std::string bytes;
    std::optional<std::size_t> end; // where the file should be cut; none: left as it is
};

void PrintTo(const TornCase& c, std::ostream* os)
{
    *os << c.name;
}

class TornMovies : public ::testing::TestWithParam<TornCase> {};

} // namespace

TEST_P(TornMovies, AreCutBackToTheirLastWholeFragment)
{
    const TornCase& c = GetParam();
    TempDir dir;
    const auto movie = dir / "screen.mov";
    writeFile(movie, c.bytes);

    EXPECT_EQ(wholeFragmentsEnd(movie), c.end);
    EXPECT_EQ(trimTornMovie(movie), c.end.has_value());
    const std::string after = readFile(movie, 1 << 20);
    if (c.end) {
        EXPECT_EQ(after, c.bytes.substr(0, *c.end));
        EXPECT_EQ(readFile(tornTailPath(movie), 1 << 20), c.bytes.substr(*c.end));
        EXPECT_FALSE(readMovieBoxes(movie).torn);
        EXPECT_EQ(wholeFragmentsEnd(movie), std::nullopt); // a second look finds nothing to cut
    } else {
        EXPECT_EQ(after, c.bytes);
        EXPECT_FALSE(std::filesystem::exists(tornTailPath(movie)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MovieBoxes, TornMovies,
    ::testing::Values(
        TornCase{"a whole file", wholeStart + box("mfra", 40), std::nullopt},
        TornCase{"a whole file stopped between fragments", wholeStart, std::nullopt},
        TornCase{"a whole file with a 64-bit size", wholeStart + box("moof", 90) + largeBox("mdat", 500), std::nullopt},
        TornCase{"cut inside a fragment's header", wholeStart + box("moof", 90).substr(0, 5), wholeStart.size()},
        TornCase{"cut inside a fragment's table", wholeStart + box("moof", 90).substr(0, 60), wholeStart.size()},
        TornCase{"a fragment's table without its samples", wholeStart + box("moof", 90), wholeStart.size()},
        TornCase{"cut inside the samples", wholeStart + box("moof", 90) + box("mdat", 2000).substr(0, 700),
                 wholeStart.size()},
        TornCase{"cut inside a 64-bit size", wholeStart + box("moof", 90) + largeBox("mdat", 500).substr(0, 12),
                 wholeStart.size()},
        TornCase{"a size past the end of the file", wholeStart + box("moof", 90) + box("mdat", 100, 1 << 30),
                 wholeStart.size()},
        TornCase{"zeros where a header should be", wholeStart + std::string(4096, '\0'), wholeStart.size()},
        TornCase{"a size smaller than its header", wholeStart + box("moof", 90, 3) + box("mdat", 100),
                 wholeStart.size()},
        TornCase{"cut inside the closing index", wholeStart + box("mfra", 40).substr(0, 30), wholeStart.size()},
        TornCase{"torn before any whole fragment", box("ftyp", 20) + box("moov", 700) + box("moof", 90).substr(0, 40),
                 std::nullopt},
        TornCase{"a movie of one piece cut short", box("ftyp", 20) + box("mdat", 5000).substr(0, 3000), std::nullopt}),
    [](const ::testing::TestParamInfo<TornCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// A real recording torn inside its last fragment's samples, as a process killed inside a
// write leaves it, plays all its whole fragments once cut.
TEST(MovieBoxes, ARecordingTornInsideItsLastFragmentPlaysItsWholeFragmentsOnceCut)
{
    TempDir dir;
    const auto movie = dir / "screen.mov";
    TestMovie recording = recordingMovie(160, 120, 10, 45);
    recording.fragmentInterval = MediaTime{1, 1};
    writeTestMovie(movie, recording);
    const MovieBoxList boxes = readMovieBoxes(movie);
    ASSERT_FALSE(boxes.torn);
    // The last fragment's samples: the 'mdat' before the closing 'mfra'.
    const auto last = std::find_if(boxes.boxes.rbegin(), boxes.boxes.rend(), [](const MovieBox& b) { return b.type == "mdat"; });
    ASSERT_NE(last, boxes.boxes.rend());
    const std::string whole = readFile(movie, 50'000'000);
    writeFile(movie, whole.substr(0, last->offset + last->size / 2));

    ASSERT_TRUE(trimTornMovie(movie));
    EXPECT_TRUE(std::filesystem::is_regular_file(tornTailPath(movie)));
    const MovieInfo info = probeMovie(movie);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    // Fragments of a second: all but the last, torn one.
    EXPECT_GE(info.duration.seconds(), 3.5);
    EXPECT_LT(info.duration.seconds(), 4.5);
}
