/*
 * Checks how a pointer log, the pauses of a recording and a content length become zoom frames.
 * Moments come from two searches, one for clicks and one for places where the pointer rests; the
 * generator joins them into spans, limits their total length and returns them in time order. Each
 * search is tested alone and then both together. Most tests run a table of cases through two
 * shared comparison helpers. Logs and pauses are in recording time, while lengths and results are
 * in content time, which leaves the pauses out.
 */
#include "rendering/AutoZoom.h"

#include "RenderingFixtures.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::testing;

namespace {

using Times = std::vector<double>;

// An expected zoom frame in content seconds: with a pause from 10 to 15, a click recorded at 20 is
// expected around 15.
struct Span {
    double start;
    double end;
};

// Clicks on one spot inside a 1000 x 800 area: the pointer never moves, so only the
// clicks are moments.
CursorData clicksAt(const Times& times, double x = 100, double y = 100)
{
    std::vector<CursorEvent> events;
    for (double t : times) {
        events.push_back(click(t, x, y));
    }
    return pointerLog(events);
}

// A wrong count ends only this helper, before a frame is indexed out of range, so a table's
// remaining cases still run. Times get a tolerance because they come from sums and differences;
// the zoom level is compared exactly.
void expectSpans(const std::vector<ZoomKeyframe>& frames, const std::vector<Span>& expected, const char* what)
{
    ASSERT_EQ(frames.size(), expected.size()) << what;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].startTime, expected[i].start, tolerance) << what << ", frame " << i;
        EXPECT_NEAR(frames[i].endTime, expected[i].end, tolerance) << what << ", frame " << i;
        EXPECT_EQ(frames[i].zoomLevel, 1.5) << what;
        EXPECT_FALSE(frames[i].isDisabled) << what;
    }
}

void expectTimes(const Times& got, const Times& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], expected[i], tolerance) << what << ", moment " << i;
    }
}

TEST(AutoZoom, FramesAroundClicks)
{
    // Clicks and pauses are in recording seconds, length and expected spans in content seconds.
    struct Case {
        const char* what;
        Times clicks;
        double length;
        std::vector<PausePeriod> pauses;
        std::vector<Span> expected;
    };
    // A lone click at 5 opens a span 0.6 s before it and closes it 1.5 s after: 4.4 to 6.5. A
    // click at 11 would stretch 4.4 to 12.5, which is 8.1 s, so that span stays at 10.5. The next
    // span must start at least 2.5 s later: 13.6 starts at 13.0 and fits, 13.1 starts at 12.5 and
    // does not. For the budget, 12 s of content allow 7.2 s of zoom: the three-click span takes
    // 6.1, and the single click's 2.1 no longer fits.
    const Case cases[] = {
        {"one click", {5.0}, 60, {}, {{4.4, 6.5}}},
        {"a second click joins the span", {5.0, 7.0}, 60, {}, {{4.4, 8.5}}},
        {"the span stops growing at 8 s", {5.0, 7.0, 9.0, 11.0}, 60, {}, {{4.4, 10.5}}},
        {"a click too close to a full span is dropped", {5.0, 7.0, 9.0, 11.0, 13.1}, 60, {}, {{4.4, 10.5}}},
        {"2.5 s after a full span a new one opens", {5.0, 7.0, 9.0, 11.0, 13.6}, 60, {}, {{4.4, 10.5}, {13.0, 15.1}}},
        {"too early", {0.3}, 60, {}, {}},
        {"too late", {59.5}, 60, {}, {}},
        {"the last second still counts", {59.0}, 60, {}, {{58.4, 60}}},
        {"a click just before a pause", {9.8}, 60, {{10, 12}}, {}},
        {"a click in a pause", {11}, 60, {{10, 12}}, {}},
        {"a click a little earlier", {9.6}, 60, {{10, 12}}, {{9.0, 11.1}}},
        {"a click after a pause in content time", {20}, 60, {{10, 15}}, {{14.4, 16.5}}},
        {"near the start", {0.7}, 60, {}, {{0.1, 2.2}}},
        {"clipped to the start", {0.55}, 60, {}, {{0, 2.05}}},
        {"one span over the 60 % budget", {1.0, 2.0}, 5, {}, {}},
        {"the busiest span first, then what fits", {1.0, 6.0, 8.0, 10.0}, 12, {}, {{5.4, 11.5}}},
        {"spans in time order", {1.0, 6.0, 8.0, 10.0, 30.0}, 60, {}, {{0.4, 2.5}, {5.4, 11.5}, {29.4, 31.5}}},
        {"nothing to show", {}, 60, {}, {}},
    };
    for (const auto& c : cases) {
        const CursorData log = clicksAt(c.clicks);
        // The still pointer must yield no rests, or the spans below would not come from the clicks
        // alone.
        EXPECT_TRUE(autoZoomActivityTimes(log, c.pauses, c.length).empty()) << c.what;
        expectSpans(generateAutoZoomKeyframes(&log, c.pauses, c.length), c.expected, c.what);
    }
}

TEST(AutoZoom, ClicksOutsideTheRecordedAreaAreIgnored)
{
    // The far corner (1000, 800) belongs to the area, while x = 1200 and y = -1 lie beyond it.
    const CursorData log = pointerLog({click(5, 1200, 100), click(20, 100, -1), click(30, 1000, 800)});
    EXPECT_EQ(autoZoomClickTimes(log, {}, 60), (Times{30}));
}

TEST(AutoZoom, NothingWithoutALogContentOrRecordedArea)
{
    // The area is 1000 wide and 0 high, so there is no surface to zoom into.
    const CursorData flat = pointerLog({click(5, 0, 0)}, 1000, 0);
    const CursorData log = clicksAt({5});
    EXPECT_TRUE(generateAutoZoomKeyframes(nullptr, {}, 60).empty());
    EXPECT_TRUE(generateAutoZoomKeyframes(&log, {}, 0).empty());
    EXPECT_TRUE(generateAutoZoomKeyframes(&flat, {}, 60).empty());
}

TEST(AutoZoom, RestsOfThePointer)
{
    // Expected values are the content times at which the rests begin, not when they end.
    struct Case {
        const char* what;
        std::vector<CursorEvent> events;
        double length;
        std::vector<PausePeriod> pauses;
        Times expected;
    };
    // A rest lasts from its first event until the pointer moves away, and must reach 1 s of
    // content time. In the pause case the pointer stays at 500 from 2.5 to 10.2, but the pause
    // from 3 to 10 leaves only 0.7 s, so it does not count; the move at 10.2 becomes 3.2. Jitter
    // of 9 px is within 10 px, 1 % of the width. A move from 500 to 550 is still too close to the
    // previous rest, while one of 400 px is far enough.
    const Case cases[] = {
        {"a rest far from the previous one, and the open rest at the end",
         {pointerEvent(0, 100, 100), pointerEvent(2, 500, 100), pointerEvent(5, 900, 100)}, 20, {}, {2, 5}},
        {"jitter within 1 % of the width keeps a rest going",
         {pointerEvent(0, 100, 100), pointerEvent(2, 500, 100), pointerEvent(3, 509, 100), pointerEvent(4, 500, 91),
          pointerEvent(5, 900, 100)},
         20, {}, {2, 5}},
        {"the first position counts as a rest: staying there is none", {pointerEvent(1, 100, 100), pointerEvent(4, 100, 100)},
         20, {}, {}},
        {"a single position", {pointerEvent(1, 300, 300)}, 20, {}, {}},
        // Had the short rest at 500 become the previous rest, the one at 150 would count.
        {"a rest shorter than 1 s neither counts nor becomes the previous rest",
         {pointerEvent(0, 100, 100), pointerEvent(1, 500, 100), pointerEvent(1.9, 150, 100), pointerEvent(5, 900, 100)},
         20, {}, {5}},
        {"a rest close to the previous one is ignored",
         {pointerEvent(0, 100, 100), pointerEvent(2, 500, 100), pointerEvent(5, 550, 100), pointerEvent(8, 900, 100)},
         20, {}, {2, 8}},
        {"a rest too close to the end",
         {pointerEvent(0, 100, 100), pointerEvent(2, 500, 100), pointerEvent(18, 900, 100)}, 20, {}, {2}},
        {"a rest too close to the start",
         {pointerEvent(0, 100, 100), pointerEvent(0.3, 500, 100), pointerEvent(3, 900, 100)}, 20, {}, {3}},
        {"a rest outside the recorded area",
         {pointerEvent(0, 100, 100), pointerEvent(2, 1500, 100), pointerEvent(5, 900, 100)}, 20, {}, {5}},
        {"a pause does not lengthen a rest",
         {pointerEvent(0, 100, 100), pointerEvent(2.5, 500, 100), pointerEvent(10.2, 900, 100)}, 20, {{3, 10}},
         {3.2}},
        {"events in a pause are no candidates",
         {pointerEvent(0, 100, 100), pointerEvent(2, 500, 100), pointerEvent(4, 900, 100), pointerEvent(6, 500, 100)},
         20, {{3, 5}}, {2}},
        // Content end 5 is recording time 13.8: the last rest lasts 4.2 s, not 0.4 s.
        {"the open rest ends at the content end in recording time",
         {pointerEvent(0, 100, 100), pointerEvent(0.8, 500, 100)}, 5, {{1.2, 10}}, {0.8}},
        {"a pointer that keeps moving",
         {pointerEvent(0, 100, 100), pointerEvent(0.5, 200, 100), pointerEvent(1, 300, 100), pointerEvent(1.5, 400, 100),
          pointerEvent(2, 500, 100), pointerEvent(2.5, 600, 100)},
         2.9, {}, {}},
    };
    for (const auto& c : cases) {
        expectTimes(autoZoomActivityTimes(pointerLog(c.events), c.pauses, c.length), c.expected, c.what);
    }
}

TEST(AutoZoom, ClicksAndRestsTogether)
{
    // A click on the first spot at 1 s, then a click at 6 s where the pointer rests for 3 s.
    const CursorData log = pointerLog(
        {pointerEvent(0, 100, 100), click(1, 100, 100), click(6, 500, 100), pointerEvent(9, 900, 100)});
    // The plain move at 9 s is not a click, so it is absent here, yet it ends the rest that the
    // click at 6 s began.
    EXPECT_EQ(autoZoomClickTimes(log, {}, 11), (Times{1, 6}));
    // The rest at 9 s begins less than 3 s before the end.
    EXPECT_EQ(autoZoomActivityTimes(log, {}, 11), (Times{6}));
    // The click and the rest at 6 s are one instant, so they give a single span of ordinary
    // length, not a longer one.
    expectSpans(generateAutoZoomKeyframes(&log, {}, 11), {{0.4, 2.5}, {5.4, 7.5}}, "click and rest");
}

TEST(AutoZoom, NamesEveryFrameFromTheGivenSource)
{
    // Three clicks far enough apart for separate spans, 6.3 s in total and well within the budget,
    // so none is merged or dropped.
    const CursorData log = clicksAt({5, 20, 40});
    int made = 0;
    const std::vector<ZoomKeyframe> frames = generateAutoZoomKeyframes(&log, {}, 60, [&] {
        Uuid id;
        id.bytes[15] = static_cast<std::uint8_t>(++made);
        return id;
    });
    ASSERT_EQ(frames.size(), 3U);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Frame 0 must carry 1, frame 1 must carry 2 and so on, which ties the order of the calls
        // to the source to the order of the returned frames.
        EXPECT_EQ(frames[i].id.bytes[15], i + 1);
    }
}

} // namespace
