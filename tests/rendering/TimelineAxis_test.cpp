/*
 * Checks the arithmetic between points on the timeline and seconds: placing kept times, turning
 * drag distances into content, finding the slice edge under a position, sizing a new zoom bar and
 * wording the visible span. Points are proportional to output time, so slice speeds enter whenever
 * a distance becomes kept or content seconds. Missing width or output length is covered as well,
 * since the scale is undefined without them.
 */
#include "rendering/TimelineAxis.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;
using namespace tavren::testing;

namespace {

TEST(TimelineAxis, PlacesKeptTimesAndTurnsDistancesIntoContentSeconds)
{
    // 20 kept seconds, 15 output seconds over 300 points: 20 points per output second.
    const TimelineAxis axis{{slice(0, 10), slice(20, 30, SegmentSpeed::x2)}, 300, 15};
    // Kept 15 is 10 s at 1x plus 5 s at 2x, so output 12.5, and 12.5 * 20 = 250 points.
    EXPECT_NEAR(*axis.positionForKeptTime(15), 250, tolerance);
    EXPECT_FALSE((TimelineAxis{axis.segments, 300, 0}.positionForKeptTime(15)));

    // 40 points are 2 output seconds, which use up 4 s of content at 2x. Distances keep their
    // sign: -20 points at half speed are -0.5 s.
    EXPECT_NEAR(axis.sourceDuration(40, SegmentSpeed::x1), 2, tolerance);
    EXPECT_NEAR(axis.sourceDuration(40, SegmentSpeed::x2), 4, tolerance);
    EXPECT_NEAR(axis.sourceDuration(-20, SegmentSpeed::x0_5), -0.5, tolerance);
    EXPECT_EQ((TimelineAxis{axis.segments, 0, 15}.sourceDuration(40, SegmentSpeed::x1)), 0);
}

TEST(TimelineAxis, SegmentEdgeHitTest)
{
    // A 40-point slice has 10-point edge zones, a 200-point one 16-point zones.
    const std::vector<HorizontalExtent> extents{{0, 40}, {40, 240}, {300, 300}};
    struct Case {
        double x;
        SegmentHit expected;
    };
    // Zone limits belong to the edges: the second slice has its start zone from 40 to 56 and its
    // end zone from 224 to 240. A miss also carries index 0, so the index means something only
    // when the zone isn't none.
    const Case cases[] = {
        {0, {0, SegmentHitZone::startEdge}},   {10, {0, SegmentHitZone::startEdge}},
        {10.5, {0, SegmentHitZone::body}},     {29.5, {0, SegmentHitZone::body}},
        {30, {0, SegmentHitZone::endEdge}},    {40, {0, SegmentHitZone::endEdge}}, // the first extent wins
        {56, {1, SegmentHitZone::startEdge}},  {56.5, {1, SegmentHitZone::body}},
        {223.5, {1, SegmentHitZone::body}},    {224, {1, SegmentHitZone::endEdge}},
        {300, {2, SegmentHitZone::startEdge}}, // overlapping zones: the start edge wins
        {260, {0, SegmentHitZone::none}},      {-1, {0, SegmentHitZone::none}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(segmentEdgeHitTest(extents, c.x), c.expected) << "x = " << c.x;
    }
    EXPECT_EQ(segmentEdgeHitTest({}, 5), (SegmentHit{0, SegmentHitZone::none}));
}

TEST(TimelineAxis, MinimumZoomBarDuration)
{
    // 100 kept seconds at 1x over 1000 points: 80 points are 8 s.
    const std::vector<VideoSegment> plain{slice(0, 100)};
    // At 2x the same 1000 points show 50 output seconds: 80 points are 4 output, 8 kept seconds.
    const std::vector<VideoSegment> fast{slice(0, 100, SegmentSpeed::x2)};
    struct Case {
        const char* what;
        // A reference, so the slice lists must outlive the table; binding a temporary list here
        // would be a trap.
        const std::vector<VideoSegment>& slices;
        double start;
        double available;
        double width;
        double outputDuration;
        std::optional<double> expected;
    };
    // On the 100000-point axis 80 points are only 0.08 s, so the half-second minimum decides. A
    // bar from 95 would need to reach 103, past the axis end at 100.
    const Case cases[] = {
        {"80 points of a plain slice", plain, 10, 20, 1000, 100, 8},
        {"exactly enough room", plain, 10, 8, 1000, 100, 8},
        {"too little room", plain, 10, 7.99, 1000, 100, std::nullopt},
        {"a fast slice", fast, 0, 20, 1000, 50, 8},
        {"at least half a second on a wide axis", plain, 10, 5, 100000, 100, 0.5},
        {"half a second needs half a second of room", plain, 10, 0.45, 100000, 100, std::nullopt},
        {"no output length", plain, 10, 20, 1000, 0, std::nullopt},
        {"no width", plain, 10, 20, 0, 100, std::nullopt},
        {"near the end of the axis", plain, 95, 5, 1000, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = minimumZoomBarDuration(c.slices, c.start, c.available, c.width, c.outputDuration);
        // Ends the test on a mismatch, so the expected value below is read only when it exists.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, tolerance) << c.what;
        }
    }
}

TEST(TimelineAxis, ZoomLabel)
{
    struct Case {
        std::optional<double> seconds;
        const char* expected;
    };
    // Rounding comes before the choice of unit: 59.5 rounds to 60 seconds and so reads as 1
    // minute. Minutes keep one decimal unless it is zero: 63 s is 1.05 minutes, shown as 1.1,
    // while 120 s is plain 2.
    const Case cases[] = {
        {std::nullopt, "Whole recording visible"},
        {59.4, "59 seconds visible"},
        {2.5, "3 seconds visible"}, // halves away from zero
        {1, "1 seconds visible"},
        {0.2, "0 seconds visible"},
        {59.5, "1 minute visible"},
        {63, "1.1 minutes visible"},
        {90, "1.5 minutes visible"},
        {120, "2 minutes visible"},
        {3600, "60 minutes visible"},
        {6e14, "10000000000000 minutes visible"}, // beyond 32-bit integers
        {std::numeric_limits<double>::infinity(), "Whole recording visible"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timelineZoomLabel(c.seconds), c.expected) << c.seconds.value_or(-1);
    }
}

} // namespace
