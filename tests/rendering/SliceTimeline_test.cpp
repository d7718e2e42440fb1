/*
 * Compares a timeline object built once from a slice list with the free time axis functions, which
 * work from the list at each call and serve as the reference. Random lists are generated from a
 * fixed seed, and each goes through the same steps: whole-list results, lookups by id, conversions
 * at sampled times, restyling of single slices and finally NaN input. A small helper in the tests
 * supplies the expected neighbours, since they are indices into the unsorted list.
 */
#include "rendering/SliceTimeline.h"

#include "RenderingFixtures.h"
#include "rendering/TimeAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace tavren;
using namespace tavren::testing;

namespace {

using Slices = std::vector<VideoSegment>;

// The list index of the first slice with the id among `sorted` (a copy sorted by start),
// stepped by `step`, as the editor found neighbours before.
std::optional<std::size_t> neighbourByStart(const Slices& slices, const Uuid& id, int step)
{
    const Slices sorted = sortByStartTime(slices);
    const auto at = std::find_if(sorted.begin(), sorted.end(), [&](const VideoSegment& s) { return s.id == id; });
    // The difference is signed, so stepping back from the first slice gives -1 instead of wrapping
    // around. For an unknown id with step -1 the position would be the last valid index, which is
    // why the condition below also tests for the end iterator.
    const auto position = at - sorted.begin() + step;
    if (at == sorted.end() || position < 0 || position >= static_cast<std::ptrdiff_t>(sorted.size())) {
        return std::nullopt;
    }
    // A position in the sorted copy means nothing in the caller's list, so the neighbour is looked
    // up again by its id. This needs ids to be distinct within the list.
    const Uuid neighbour = sorted[static_cast<std::size_t>(position)].id;
    return static_cast<std::size_t>(
        std::find_if(slices.begin(), slices.end(), [&](const VideoSegment& s) { return s.id == neighbour; }) -
        slices.begin());
}

// Random lists as edge drags and splits leave them: in order or shuffled, touching, apart,
// overlapping, some empty or reversed; every answer equals the one the free functions
// give for the same list.
TEST(SliceTimeline, AnswersAsTheTimeAxesDoForTheSameList)
{
    std::mt19937 random(20261217);
    // Lengths below 0 produce reversed slices, and gaps below 0 make a slice start before the
    // previous end.
    std::uniform_real_distribution<double> length(-0.5, 12);
    std::uniform_real_distribution<double> gap(-3, 5);
    std::uniform_int_distribution<std::size_t> speed(0, segmentSpeedCases.size() - 1);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int list = 0; list < 300; ++list) {
        Slices slices;
        double t = std::max(0.0, gap(random));
        // Counts run from 0 to 10, so every eleventh list is empty.
        const int count = list % 11;
        for (int i = 0; i < count; ++i) {
            const double end = t + length(random);
            slices.push_back(slice(t, end, segmentSpeedCases[speed(random)].speed));
            t = std::max(0.0, end + (unit(random) < 0.3 ? 0 : gap(random)));
        }
        // Even lists stay as generated, though a large negative gap can put even those out of
        // start order.
        if (list % 2 == 1) {
            std::shuffle(slices.begin(), slices.end(), random);
        }
        const SliceTimeline timeline(slices);
        const Slices played = playedSlices(slices);
        const std::vector<TimeRange> ranges = keptSourceRanges(slices);
        // A mismatch in these lists ends the test at once, because the sampled checks below rest
        // on them.
        ASSERT_EQ(timeline.played(), played) << "list " << list;
        ASSERT_EQ(timeline.sorted(), sortByStartTime(slices)) << "list " << list;
        ASSERT_EQ(timeline.keptRanges(), ranges) << "list " << list;
        EXPECT_EQ(timeline.keptLength(), keptLength(ranges)) << "list " << list;
        // Past the kept end the output clock stands at the output length.
        EXPECT_DOUBLE_EQ(timeline.outputLength(), slices.empty() ? 0 : outputTimeForKeptTime(slices, keptLength(ranges) + 1))
            << "list " << list;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            const Uuid& id = slices[i].id;
            EXPECT_EQ(timeline.indexOf(id), i);
            EXPECT_EQ(timeline.previousByStart(id), neighbourByStart(slices, id, -1)) << "list " << list;
            EXPECT_EQ(timeline.nextByStart(id), neighbourByStart(slices, id, 1)) << "list " << list;
        }
        EXPECT_FALSE(timeline.indexOf(Uuid::random()));
        // Samples run from -0.04 to 1.2 times this end, so they include negative times and 0
        // itself. Adding 2 keeps the samples distinct when the list is empty.
        const double end = t + 2;
        for (int sample = -2; sample <= 60; ++sample) {
            const double at = end * sample / 50;
            // The comparisons are exact, without a tolerance, so both sides must round alike.
            // Summing lengths in another order in one of them could already fail here.
            EXPECT_EQ(timeline.contentTimeForKeptTime(at), sourceTimeForKeptTime(ranges, at)) << "list " << list;
            EXPECT_EQ(timeline.keptTimeForContentTime(at), keptTimeForSourceTime(ranges, at)) << "list " << list;
            EXPECT_EQ(timeline.outputTime(at), outputTimeForKeptTime(slices, at)) << "list " << list;
            EXPECT_EQ(timeline.keptTimeForOutputTime(at), keptTimeForOutputTime(slices, at)) << "list " << list;
            // Slices are half-open: the moment where two of them touch belongs to the later one.
            const auto holding = std::find_if(played.begin(), played.end(), [&](const VideoSegment& s) {
                return s.startTime <= at && at < s.endTime;
            });
            const VideoSegment* found = timeline.playedAt(at);
            EXPECT_EQ(found ? std::optional(*found) : std::nullopt,
                      holding == played.end() ? std::nullopt : std::optional(*holding))
                << "list " << list << " at " << at;
        }
        // Restyling one slice in place answers as a timeline made anew of the edited list,
        // for a slice that plays and for one hidden behind an earlier, longer one.
        for (std::size_t i = 0; i < slices.size(); ++i) {
            Slices edited = slices;
            edited[i].speed = segmentSpeedCases[speed(random)].speed;
            edited[i].hideCursor = !edited[i].hideCursor;
            edited[i].microphoneMuted = !edited[i].microphoneMuted;
            edited[i].microphoneVolume = static_cast<float>(unit(random));
            // Restyling works on a copy, so each slice is edited from the original timeline and
            // earlier edits don't pile up. The edit leaves id, start and end alone.
            SliceTimeline restyled = timeline;
            restyled.restyle(edited, i);
            const SliceTimeline fresh(edited);
            ASSERT_EQ(restyled.played(), fresh.played()) << "list " << list << " slice " << i;
            EXPECT_EQ(restyled.sorted(), fresh.sorted()) << "list " << list << " slice " << i;
            EXPECT_EQ(restyled.outputLength(), fresh.outputLength()) << "list " << list << " slice " << i;
            EXPECT_EQ(restyled.playedLength(), fresh.playedLength()) << "list " << list << " slice " << i;
            EXPECT_EQ(restyled.keptRanges(), fresh.keptRanges()) << "list " << list << " slice " << i;
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_FALSE(timeline.playedAt(nan));
        const double content = timeline.contentTimeForKeptTime(nan);
        const double reference = sourceTimeForKeptTime(ranges, nan);
        // NaN is unequal to itself, so two NaN results need the separate isnan test to count as
        // agreement.
        EXPECT_TRUE(content == reference || (std::isnan(content) && std::isnan(reference)));
        const double kept = timeline.keptTimeForContentTime(nan);
        const double keptReference = keptTimeForSourceTime(ranges, nan);
        EXPECT_TRUE(kept == keptReference || (std::isnan(kept) && std::isnan(keptReference)));
    }
}

} // namespace
