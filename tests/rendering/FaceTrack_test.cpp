/*
 * Pins down how timed face positions, some of them missing, become a steady track, and how that
 * track is read at times in between. Raw samples pass through three steps: a lost face is held for
 * 2 s before the centre (0.5, 0.5) takes over, moves within a dead band of 0.05 are ignored, and
 * the result is averaged over 0.75 s to each side. Sparse samples show the first two steps alone,
 * dense ones show the averaging. The last tests build tracks by hand to check interpolation and
 * equality.
 */
#include "rendering/FaceTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace tavren;

namespace {

using RawPoints = std::vector<std::optional<QPointF>>;

// Samples every 0.125 s from 0 up to and including `until`.
std::vector<double> sampleTimes(double until)
{
    std::vector<double> times;
    // 0.125 is a power of two, so the running sum has no rounding error: `until` itself is
    // reached, and 4.0 gives exactly 33 times.
    for (double t = 0; t <= until; t += 0.125) {
        times.push_back(t);
    }
    return times;
}

void expectPointNear(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-12) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-12) << what;
}

} // namespace

// A track needs at least one face and one raw entry per time; otherwise the result is empty. A
// single face is enough and comes back unchanged.
TEST(FaceTrackSmoothed, GivesNoTrackWithoutFacesOrWithMismatchedLists)
{
    EXPECT_FALSE(FaceTrack::smoothed({0, 0.125}, {std::nullopt, std::nullopt}));
    EXPECT_FALSE(FaceTrack::smoothed({0, 0.125}, {QPointF(0.2, 0.3)}));
    EXPECT_FALSE(FaceTrack::smoothed({}, {}));

    const auto single = FaceTrack::smoothed({0}, {QPointF(0.2, 0.3)});
    ASSERT_TRUE(single);
    // The extra parentheses keep the macro from splitting the braced lists at their commas.
    EXPECT_EQ(*single, (FaceTrack{{0}, {QPointF(0.2, 0.3)}}));
}

// Samples 2 s apart fall into no other sample's averaging window, so the track shows the
// hold and dead-band output as it is.
TEST(FaceTrackSmoothed, HoldsAndDeadBandOnSparseSamples)
{
    struct Case {
        const char* name;
        RawPoints raw;
        std::vector<QPointF> expected;
    };
    const QPointF centre(0.5, 0.5);
    // The dead band measures from the last output, not from the previous raw sample: 0.33 is 0.03
    // from 0.30 and is ignored, 0.36 is 0.06 from 0.30 and is taken, then 0.39 is measured from
    // 0.36. The distance is a straight line, so 0.04 on both sides makes about 0.057. In the last
    // case the centre is only 0.02 from the held 0.52, so the end of the hold changes nothing.
    const std::vector<Case> cases = {
        {"steps of 0.03 wait until they add up past 0.05",
         {QPointF(0.30, 0.4), QPointF(0.33, 0.4), QPointF(0.36, 0.4), QPointF(0.39, 0.4), QPointF(0.42, 0.4)},
         {QPointF(0.30, 0.4), QPointF(0.30, 0.4), QPointF(0.36, 0.4), QPointF(0.36, 0.4), QPointF(0.42, 0.4)}},
        {"a diagonal step of 0.04 on each side is further than 0.05",
         {QPointF(0.30, 0.30), QPointF(0.34, 0.34)},
         {QPointF(0.30, 0.30), QPointF(0.34, 0.34)}},
        {"a face is held 2 s, then the centre takes over",
         {QPointF(0.2, 0.3), std::nullopt, std::nullopt},
         {QPointF(0.2, 0.3), QPointF(0.2, 0.3), centre}},
        {"before any face the centre is used",
         {std::nullopt, QPointF(0.8, 0.2), std::nullopt},
         {centre, QPointF(0.8, 0.2), QPointF(0.8, 0.2)}},
        {"the centre does not replace a face within 0.05 of it",
         {QPointF(0.52, 0.5), std::nullopt, std::nullopt, std::nullopt},
         {QPointF(0.52, 0.5), QPointF(0.52, 0.5), QPointF(0.52, 0.5), QPointF(0.52, 0.5)}},
    };
    for (const Case& c : cases) {
        std::vector<double> times;
        for (std::size_t i = 0; i < c.raw.size(); ++i) {
            // Index 1 lies exactly 2 s after a face at index 0 and must still hold it; index 2, at
            // 4 s, is past the limit.
            times.push_back(2.0 * static_cast<double>(i));
        }
        const auto track = FaceTrack::smoothed(times, c.raw);
        ASSERT_TRUE(track) << c.name;
        EXPECT_EQ(track->times, times) << c.name;
        // Ends the test on a size mismatch, because the loop below indexes both lists.
        ASSERT_EQ(track->points.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            expectPointNear(track->points[i], c.expected[i], c.name);
        }
    }
}

// A face seen only in the first of 33 samples (0 to 4 s) is held up to 2.0 s included;
// the averaging then spreads the jump to the centre over ±0.75 s.
TEST(FaceTrackSmoothed, AveragingSpreadsTheEndOfAHold)
{
    const std::vector<double> times = sampleTimes(4.0);
    RawPoints raw(times.size());
    raw[0] = QPointF(0.2, 0.3);
    const auto track = FaceTrack::smoothed(times, raw);
    ASSERT_TRUE(track);
    ASSERT_EQ(track->points.size(), 33u);

    // Held outputs: samples 0...16 (t ≤ 2.0) the face, 17...32 the centre.
    const auto meanOfWindow = [&](int k) {
        // Counts the samples within 0.75 s of sample k, ends included, and mixes face and centre
        // by their shares. For k = 11 the window is samples 5 to 17, 12 faces and 1 centre, so x =
        // (12 × 0.2 + 0.5) / 13 ≈ 0.223. Near either end of the track fewer samples fall inside,
        // so the divisor is the count found, not a fixed 13.
        int faces = 0;
        int count = 0;
        for (int j = 0; j < 33; ++j) {
            if (std::abs(times[j] - times[k]) <= 0.75) {
                ++count;
                faces += j <= 16 ? 1 : 0;
            }
        }
        const double share = static_cast<double>(faces) / count;
        return QPointF(0.2 * share + 0.5 * (1 - share), 0.3 * share + 0.5 * (1 - share));
    };
    expectPointNear(track->points[0], QPointF(0.2, 0.3), "start");
    expectPointNear(track->points[10], QPointF(0.2, 0.3), "1.25 s: window ends at 2.0");
    expectPointNear(track->points[11], meanOfWindow(11), "1.375 s: first centre sample enters");
    expectPointNear(track->points[16], meanOfWindow(16), "2.0 s");
    expectPointNear(track->points[22], meanOfWindow(22), "2.75 s: the 2.0 s sample is the last face");
    expectPointNear(track->points[23], QPointF(0.5, 0.5), "2.875 s: all centre");
    expectPointNear(track->points[32], QPointF(0.5, 0.5), "end");
    // With 12, 7 and 1 faces among 13 samples, x has to climb from about 0.22 through 0.34 to
    // 0.48.
    EXPECT_LT(track->points[11].x(), track->points[16].x());
    EXPECT_LT(track->points[16].x(), track->points[22].x());
}

// Gaps of 0.75 s put the neighbours right on the window's edge; without its ends each input would
// come back unchanged. The moves of 0.3 and 0.6 are far beyond the dead band, so raw values are
// averaged: (0.0 + 0.3 + 0.9) / 3 = 0.4.
TEST(FaceTrackSmoothed, AveragingWindowIncludesBothEnds)
{
    const auto track =
        FaceTrack::smoothed({0, 0.75, 1.5}, {QPointF(0.0, 0.5), QPointF(0.3, 0.5), QPointF(0.9, 0.5)});
    ASSERT_TRUE(track);
    expectPointNear(track->points[0], QPointF(0.15, 0.5), "0 s: samples at 0 and 0.75");
    expectPointNear(track->points[1], QPointF(0.4, 0.5), "0.75 s: all three");
    expectPointNear(track->points[2], QPointF(0.6, 0.5), "1.5 s: samples at 0.75 and 1.5");
}

TEST(FaceTrackPoint, InterpolatesBetweenSamplesAndHoldsBeyondThem)
{
    const FaceTrack track{{1, 2, 3}, {QPointF(0, 0), QPointF(1, 0.5), QPointF(1, 1)}};
    struct Case {
        double t;
        QPointF expected;
    };
    // 2.25 is a quarter of the way from (1, 0.5) to (1, 1), so y = 0.5 + 0.25 × 0.5 = 0.625. Times
    // before 1 or after 3 give the first or last point, with no extrapolation.
    const std::vector<Case> cases = {
        {-5, QPointF(0, 0)},   {0.5, QPointF(0, 0)},  {1, QPointF(0, 0)},     {1.5, QPointF(0.5, 0.25)},
        {2, QPointF(1, 0.5)},  {2.25, QPointF(1, 0.625)}, {3, QPointF(1, 1)}, {99, QPointF(1, 1)},
    };
    for (const Case& c : cases) {
        // The temporary string lives until the call returns, so its c_str() stays valid
        // throughout.
        expectPointNear(track.point(c.t), c.expected, ("t = " + std::to_string(c.t)).c_str());
    }
}

TEST(FaceTrackEquality, ComparesEveryTimeAndPointExactly)
{
    const FaceTrack track{{0, 0.125}, {QPointF(0.25, 0.5), QPointF(0.5, 0.5)}};
    EXPECT_EQ(track, track);
    FaceTrack nudged = track;
    nudged.points[1].rx() += 1e-15; // QPointF's own comparison would call these equal
    EXPECT_FALSE(track == nudged);
    FaceTrack longer = track;
    // Both lists grow together, so this track differs only in having one more sample.
    longer.times.push_back(0.25);
    longer.points.emplace_back(0.5, 0.5);
    EXPECT_FALSE(track == longer);
    FaceTrack retimed = track;
    retimed.times[1] = 0.25;
    EXPECT_FALSE(track == retimed);
}
