/*
 * Checks the cursor log: its JSON file format, and the questions answered from its events. Reading
 * refuses a document with a wrong or missing required member, while writing must bring back the
 * same values and leave no file on failure. From the events in logged order, the log derives two
 * lists sorted by time, one of events that carry a position and one of click starts. Position,
 * shape and click queries are answered from those lists, so the tests log events out of order,
 * with shared time stamps and with releases that must not count.
 */
#include "models/CursorData.h"

#include "platform/FileIO.h"
#include "support/DocumentBreaches.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace tavren;

namespace {

using T = CursorEventType;

// Takes the position relative to the recorded area and derives the global one by adding 100 and
// 50, the origin that logOf() uses. Passing std::nullopt as the shape makes an event without one,
// which differs from leaving the argument out, since that gives an arrow.
CursorEvent event(double time, CursorEventType type, double x = 0, double y = 0,
                  std::optional<CursorType> shape = CursorType::arrow)
{
    CursorEvent e;
    e.timestamp = time;
    e.eventType = type;
    e.globalX = x + 100;
    e.globalY = y + 50;
    e.relativeX = x;
    e.relativeY = y;
    e.cursorType = shape;
    return e;
}

// Supplies fixed recording data, so a test has to state just its events: version 2, origin (100,
// 50), an area of 1280 by 720, scale 2 and 60 frames per second. The events keep the order in
// which they are given.
CursorData logOf(std::vector<CursorEvent> events)
{
    return CursorData(2, Date{700000000.25}, 100, 50, 1280, 720, 2, 60, std::move(events));
}

// A template, because the logged events and the derived lists need not share a type:
// positionEvents() also offers upperBoundIndex().
template <typename Events>
std::vector<double> timesOf(const Events& events)
{
    std::vector<double> times;
    for (const auto& e : events) {
        times.push_back(e.timestamp);
    }
    return times;
}

// A complete file as the writer produces it, with every kind of member.
constexpr const char* validFile = R"({
  "displayScaleFactor": 2.0,
  "events": [
    {"cursorType": "arrow", "eventType": "move", "globalX": 110.5, "globalY": 60.25,
     "relativeX": 10.5, "relativeY": 10.25, "timestamp": 0.0},
    {"cursorType": "pointingHand", "eventType": "leftClickDown", "globalX": 200, "globalY": 150,
     "relativeX": 100, "relativeY": 100, "timestamp": 1.5},
    {"cursorType": "pointingHand", "eventType": "leftClickUp", "globalX": 200, "globalY": 150,
     "relativeX": 100, "relativeY": 100, "timestamp": 1.625},
    {"cursorType": "iBeam", "eventType": "scroll", "globalX": 200, "globalY": 150, "relativeX": 100,
     "relativeY": 100, "scrollDeltaX": -0.5, "scrollDeltaY": 3, "timestamp": 2.0}
  ],
  "frameRate": 60,
  "recordedAreaHeight": 720.0,
  "recordedAreaOriginX": 100.0,
  "recordedAreaOriginY": 50.0,
  "recordedAreaWidth": 1280.0,
  "recordingStartTime": 731678400.123456,
  "version": 2
})";

TEST(CursorData, ReadsEveryMember)
{
    const CursorData log = CursorData::parse(validFile);
    EXPECT_EQ(log.version(), 2);
    EXPECT_EQ(log.recordingStartTime().secondsSinceReferenceDate, 731678400.123456);
    EXPECT_EQ(log.recordedAreaOriginX(), 100);
    EXPECT_EQ(log.recordedAreaOriginY(), 50);
    EXPECT_EQ(log.recordedAreaWidth(), 1280);
    EXPECT_EQ(log.recordedAreaHeight(), 720);
    EXPECT_EQ(log.displayScaleFactor(), 2);
    EXPECT_EQ(log.frameRate(), 60);
    ASSERT_EQ(log.events().size(), 4u);
    const CursorEvent& scroll = log.events()[3];
    EXPECT_EQ(scroll.eventType, CursorEventType::scroll);
    EXPECT_EQ(scroll.scrollDeltaX, -0.5);
    EXPECT_EQ(scroll.scrollDeltaY, 3.0);
    EXPECT_EQ(scroll.cursorType, CursorType::iBeam);
    EXPECT_EQ(log.events()[0].relativeX, 10.5);
    EXPECT_EQ(log.events()[0].globalY, 60.25);
    EXPECT_FALSE(log.events()[0].scrollDeltaX.has_value());
    // A move and a button press carry a position; the release at 1.625 and the scroll at 2.0 do
    // not. Of the click events, just the press counts, so one press and release make one click.
    EXPECT_EQ(timesOf(log.positionEvents()), (std::vector<double>{0, 1.5}));
    EXPECT_EQ(timesOf(log.allClickEvents()), (std::vector<double>{1.5}));
}

TEST(CursorData, FileRoundTripKeepsEveryValueBitForBit)
{
    // Values such as 0.1 + 0.2 and 1.0 / 3 have no short decimal form. They return unchanged only
    // if the writer prints enough digits to identify the double.
    CursorEvent scroll = event(0.1 + 0.2, T::scroll, 1.0 / 3, -7.25, std::nullopt);
    scroll.scrollDeltaX = 1e-9;
    scroll.scrollDeltaY = -123456.789;
    // The events are deliberately out of time order (0, 2, about 0.3, 1), so the comparison also
    // fails if the file holds them sorted.
    const CursorData log(3, Date{731678400.1234567}, -1920.5, 0.1, 1280, 720, 1.5, 30,
                         {event(0, T::move, 5, 5), event(2, T::rightClick, 0.7, 0.9, CursorType::contextMenu), scroll,
                          event(1, T::leftClickUp, 1, 1, CursorType::unknown)});
    test::TempDir dir;
    const auto path = dir / std::string(CursorData::fileName);
    log.write(path);
    EXPECT_EQ(CursorData::read(path), log);
}

TEST(CursorData, WritesSortedPrettyDocumentWithoutAbsentMembers)
{
    const CursorData log = logOf({event(0, T::move, 1, 2, std::nullopt)});
    test::TempDir dir;
    const auto path = dir / "cursor.json";
    log.write(path);
    const std::string text = readFile(path, 1 << 20);
    // An absent optional member is left out altogether; the event written here has neither a shape
    // nor scroll deltas.
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(text.find("scrollDelta"), std::string::npos);
    EXPECT_EQ(text.find("cursorType"), std::string::npos);
    // The derived lists are not saved, since they can be rebuilt from the events.
    EXPECT_EQ(text.find("positionEvents"), std::string::npos);
    // Pins the layout: an indent of two spaces, members in alphabetical order, and a fraction on
    // doubles (2.0) but not on whole-number fields (60).
    EXPECT_NE(text.find("\n  \"displayScaleFactor\": 2.0,\n  \"events\": ["), std::string::npos) << text;
    EXPECT_NE(text.find("\"frameRate\": 60,"), std::string::npos);
    EXPECT_NE(text.find("\"version\": 2\n}"), std::string::npos);
    EXPECT_LT(text.find("\"eventType\""), text.find("\"globalX\""));
    EXPECT_LT(text.find("\"relativeY\""), text.find("\"timestamp\""));
}

TEST(CursorData, NonFiniteValueFailsTheWriteAndLeavesNoFile)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        CursorEvent e = event(1, T::scroll);
        e.scrollDeltaY = bad;
        test::TempDir dir;
        // JSON has no form for NaN or infinity, so the write must fail, and it must do so without
        // leaving even an empty or partial file behind.
        EXPECT_THROW(logOf({e}).write(dir / "cursor.json"), FormatError);
        EXPECT_FALSE(std::filesystem::exists(dir / "cursor.json"));
    }
}

TEST(CursorData, AcceptsAnyVersionOtherNumberFormsNullOptionalsAndUnknownMembers)
{
    Json doc = json::parse(validFile);
    // The version is read but does not decide whether a file is accepted, and 2.0 passes as a
    // whole number.
    for (const Json& version : {Json(1), Json(3), Json(2.0)}) {
        doc["version"] = version;
        EXPECT_NO_THROW(CursorData::fromJson(doc)) << version;
    }
    // A floating-point form is accepted for a whole-number field if its value is whole: 6e1 is 60,
    // whereas 59.94 is refused in the test of breaches.
    doc["frameRate"] = 6e1;
    doc["events"][0]["globalX"] = 1;
    // For an optional member, null means the same as absent. For a required one it is an error, as
    // the "null width" breach shows.
    doc["events"][0]["cursorType"] = nullptr;
    doc["events"][0]["scrollDeltaX"] = nullptr;
    doc["events"][0]["pressure"] = "ignored";
    doc["positionEvents"] = "not a list, and ignored";
    const CursorData log = CursorData::fromJson(doc);
    EXPECT_EQ(log.frameRate(), 60);
    EXPECT_FALSE(log.events()[0].cursorType.has_value());
    EXPECT_FALSE(log.events()[0].scrollDeltaX.has_value());
    // The member of that name in the document was ignored; the list is derived from the events and
    // holds the move and the press.
    EXPECT_EQ(log.positionEvents().size(), 2u);
}

TEST(CursorData, RejectsTheWholeFileOnAnyBreach)
{
    // Each row gives a name, one edit that breaks the valid document, and a piece of the error
    // text. Messages count events from 1, so an edit to index 1 is reported as "event 2" and one
    // to index 2 as "event 3".
    const std::vector<test::Breach> breaches = {
        {"text date", [](Json& d) { d["recordingStartTime"] = "2024-03-05T14:07:09Z"; },
         "\"recordingStartTime\" must be a number"},
        {"fractional frame rate", [](Json& d) { d["frameRate"] = 59.94; }, "\"frameRate\" must be a whole number"},
        {"version as text", [](Json& d) { d["version"] = "2"; }, "\"version\""},
        {"missing scale", [](Json& d) { d.erase("displayScaleFactor"); }, "\"displayScaleFactor\" is missing"},
        {"missing events", [](Json& d) { d.erase("events"); }, "\"events\" is missing"},
        {"null width", [](Json& d) { d["recordedAreaWidth"] = nullptr; }, "\"recordedAreaWidth\" must be a number"},
        {"events as object", [](Json& d) { d["events"] = Json::object(); }, "\"events\" must be an array"},
        {"event not an object", [](Json& d) { d["events"][1] = 5; }, "event 2"},
        {"capitalised shape", [](Json& d) { d["events"][0]["cursorType"] = "Arrow"; }, "unknown value \"Arrow\""},
        {"capitalised type", [](Json& d) { d["events"][1]["eventType"] = "LeftClickDown"; }, "event 2"},
        {"unknown type", [](Json& d) { d["events"][0]["eventType"] = "middleClickDown"; }, "\"eventType\""},
        {"missing time", [](Json& d) { d["events"][2].erase("timestamp"); }, "event 3: the required member \"timestamp\""},
        {"time as text", [](Json& d) { d["events"][0]["timestamp"] = "0"; }, "\"timestamp\" must be a number"},
        {"position as bool", [](Json& d) { d["events"][0]["relativeY"] = true; }, "\"relativeY\""},
        {"delta as text", [](Json& d) { d["events"][3]["scrollDeltaY"] = "3"; }, "\"scrollDeltaY\""},
        {"shape as number", [](Json& d) { d["events"][0]["cursorType"] = 0; }, "\"cursorType\" must be a string"},
        {"top level array", [](Json& d) { d = Json::array({d}); }, "must be an object"},
    };
    test::expectEachBreachRejected(validFile, breaches, &CursorData::parse);
}

TEST(CursorData, FileErrorsNameTheFile)
{
    test::TempDir dir;
    const auto path = dir / "cursor.json";
    EXPECT_THROW(CursorData::read(path), FileError);
    // This is valid JSON that lacks required members, so the failure comes from the format and not
    // from reading the file.
    writeFile(path, R"({"version": 2})");
    try {
        CursorData::read(path);
        FAIL();
    } catch (const FormatError& error) {
        // The parser sees just text, so the path has to be added to its message on the way out of
        // read().
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
}

TEST(CursorData, DerivedListsAreSortedStablyAndLeaveEventsInLoggedOrder)
{
    // Three events share the time 1 and two share the time 2, which makes the order among equal
    // stamps visible. The relative x values serve as labels, since the times alone could not tell
    // such events apart.
    const CursorData log = logOf({
        event(3, T::move, 30),
        event(1, T::leftClickDown, 10),
        event(2, T::scroll, 20),
        event(1, T::move, 11),
        event(0, T::rightClickUp, 0),
        event(2, T::rightClick, 21),
        event(0.5, T::leftClick, 5),
        event(1, T::leftClickUp, 12),
        event(1.5, T::rightClickDown, 15),
    });
    EXPECT_EQ(timesOf(log.events()), (std::vector<double>{3, 1, 2, 1, 0, 2, 0.5, 1, 1.5}));
    std::vector<double> positionX;
    for (const auto& e : log.positionEvents()) {
        positionX.push_back(e.relativeX);
    }
    // At time 1 the press (10) stays before the move (11), as logged; an unstable sort could swap
    // them. The scroll (20) and both releases (0 and 12) are left out.
    EXPECT_EQ(positionX, (std::vector<double>{5, 10, 11, 15, 21, 30}));
    EXPECT_EQ(timesOf(log.allClickEvents()), (std::vector<double>{0.5, 1, 1.5, 2}));
}

// The sorted lists are seen through the log that holds them: a copy or a moved log answers
// on its own once the first has gone.
TEST(CursorData, CopiedAndMovedLogsAnswerOnTheirOwn)
{
    // Held in an optional so that the first log can be destroyed before the others are asked. A
    // derived list that still pointed into the first log's events would then dangle.
    std::optional<CursorData> first = logOf({event(2, T::move, 20), event(1, T::leftClickDown, 10)});
    const CursorData copy = *first;
    const CursorData moved = std::move(*first);
    first.reset();
    for (const CursorData* log : {&copy, &moved}) {
        EXPECT_EQ(timesOf(log->positionEvents()), (std::vector<double>{1, 2}));
        EXPECT_EQ(timesOf(log->allClickEvents()), (std::vector<double>{1}));
        // Halfway between x = 10 at time 1 and x = 20 at time 2 gives 15, so the query works on
        // the copied events themselves.
        EXPECT_EQ(log->cursorState(1.5)->position, QPointF(15, 0));
    }
}

TEST(CursorData, EmptyOrPositionlessLogsAnswerNothing)
{
    // The second log has events, but none that carries a position or starts a click, so it must
    // answer like the empty one.
    for (const CursorData& log : {logOf({}), logOf({event(1, T::scroll), event(2, T::leftClickUp), event(3, T::rightClickUp)})}) {
        EXPECT_TRUE(log.positionEvents().empty());
        EXPECT_FALSE(log.cursorState(1).has_value());
        EXPECT_FALSE(log.lastPositionTime(10).has_value());
        EXPECT_TRUE(log.clickEvents(0, 10).empty());
        EXPECT_TRUE(log.activeClicks(2, 10, 1).empty());
        EXPECT_TRUE(log.clickTimes(10).empty());
    }
}

TEST(CursorData, UpperBoundIndexFindsTheFirstLaterEvent)
{
    const CursorData log = logOf({event(1, T::move), event(2, T::move), event(2, T::move), event(4, T::move)});
    // The index equals the number of events at or before t: for t = 2 these are the stamps 1, 2
    // and 2, which gives 3. Past the last event it equals the size of the list, so it may not be
    // used as an index without a check.
    const std::pair<double, std::size_t> cases[] = {{0, 0}, {1, 1}, {1.5, 1}, {2, 3}, {3.9, 3}, {4, 4}, {99, 4}};
    for (const auto& [t, index] : cases) {
        EXPECT_EQ(log.positionEvents().upperBoundIndex(t), index) << t;
    }
    EXPECT_EQ(logOf({}).positionEvents().upperBoundIndex(5), 0u);
}

TEST(CursorData, CursorStateInterpolatesBetweenPositionEvents)
{
    // The release at 2.5 has the far-off position 999 so that using it by mistake would show. The
    // two moves at time 3 differ, to tell which of them counts at that time.
    const CursorData log = logOf({
        event(1, T::move, 10, 100, CursorType::iBeam),
        event(2, T::leftClickDown, 20, 200, CursorType::pointingHand),
        event(2.5, T::leftClickUp, 999, 999, CursorType::crosshair),
        event(3, T::move, 40, 0, std::nullopt),
        event(3, T::move, 50, 10, CursorType::openHand),
        event(5, T::move, 50, 10, CursorType::closedHand),
    });
    struct Case {
        double t;
        double x, y;
        CursorType shape;
    };
    // At 1.25, a quarter of the way from (10, 100) to (20, 200) gives (12.5, 125). At 2.5 the path
    // runs from (20, 200) to the first event at time 3, (40, 0), so halfway is (30, 100). At
    // exactly 3 the second event of that time takes over.
    const Case cases[] = {
        {0, 10, 100, CursorType::iBeam},         // before the first: no extrapolation
        {1, 10, 100, CursorType::iBeam},
        {1.25, 12.5, 125, CursorType::iBeam},    // shape of the earlier event
        {2, 20, 200, CursorType::pointingHand},  // a click start carries a position
        {2.5, 30, 100, CursorType::pointingHand}, // the release does not
        {3, 50, 10, CursorType::openHand},       // shared stamp: the last of them
        {4, 50, 10, CursorType::openHand},
        {9, 50, 10, CursorType::closedHand},     // after the last: held
    };
    for (const auto& c : cases) {
        const auto state = log.cursorState(c.t);
        ASSERT_TRUE(state.has_value()) << c.t;
        EXPECT_DOUBLE_EQ(state->position.x(), c.x) << c.t;
        EXPECT_DOUBLE_EQ(state->position.y(), c.y) << c.t;
        EXPECT_EQ(state->cursorType, c.shape) << c.t;
    }
    // An event without a shape reads as the arrow.
    EXPECT_EQ(logOf({event(0, T::move, 0, 0, std::nullopt)}).cursorState(0)->cursorType, CursorType::arrow);
    EXPECT_EQ(log.lastPositionTime(0.5), std::nullopt);
    // The answer is the latest position event at or before the given time, so the release at 2.5
    // is skipped and the press at 2 remains.
    EXPECT_EQ(log.lastPositionTime(2.9), 2.0);
    EXPECT_EQ(log.lastPositionTime(3), 3.0);
    EXPECT_EQ(log.lastPositionTime(100), 5.0);
}

TEST(CursorData, ClickQueries)
{
    const CursorData log = logOf({
        event(1, T::leftClickDown),
        event(2, T::rightClickDown),
        event(2, T::leftClick),
        event(2, T::move),
        event(2.1, T::leftClickUp),
        event(3, T::rightClick),
    });
    struct Range {
        double from, to;
        std::vector<double> times;
    };
    // Both ends belong to the range, so 2 to 2 finds both clicks at that time. A reversed range, 3
    // to 1, gives an empty list and no error.
    const Range ranges[] = {
        {2, 2, {2, 2}}, {0, 10, {1, 2, 2, 3}}, {1.5, 2.9, {2, 2}}, {3, 1, {}}, {3.5, 9, {}}, {-5, 1, {1}},
    };
    for (const auto& r : ranges) {
        EXPECT_EQ(timesOf(log.clickEvents(r.from, r.to)), r.times) << r.from << ".." << r.to;
    }
    // clickTimes() has no lower bound and includes its limit, so both clicks at 2 are in the
    // answer.
    EXPECT_EQ(log.clickTimes(2), (std::vector<double>{1, 2, 2}));
    EXPECT_EQ(log.clickTimes(0.5), std::vector<double>{});
}

TEST(CursorData, ActiveClicksAreYoungerThanTheDurationAndNotPastTheLimit)
{
    // Seen from time 10 with a duration of 0.5, the click at 9.5 is exactly as old as the duration
    // and has ended, while the one at 10.1 has not begun.
    const CursorData log = logOf({event(9.5, T::leftClickDown), event(9.75, T::rightClickDown), event(9.9, T::leftClick),
                                  event(10, T::leftClickDown), event(10.1, T::leftClickDown)});
    // An infinite limit excludes nothing, which leaves age as the sole condition in the first
    // case.
    constexpr double never = std::numeric_limits<double>::infinity();
    struct Case {
        double limit;
        std::vector<std::pair<double, double>> clicks; // time stamp, progress
    };
    // Progress is the age divided by the duration: (10 - 9.75) / 0.5 is 0.5, and a click at the
    // current time has 0. A limit of 9.8 drops the clicks at 9.9 and 10, although their age would
    // still fit.
    const Case cases[] = {
        {never, {{9.75, 0.5}, {9.9, 0.2}, {10, 0}}},
        {9.8, {{9.75, 0.5}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<double, double>> got;
        for (const auto& click : log.activeClicks(10, c.limit, 0.5)) {
            got.push_back({click.event.timestamp, click.progress});
        }
        // A mismatch in length must stop the test here, because the loop below indexes both lists
        // with the same counter.
        ASSERT_EQ(got.size(), c.clicks.size()) << c.limit;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.clicks[i].first);
            // Progress is compared with a tolerance, because 9.9 has no exact binary form and 10 -
            // 9.9 is slightly off 0.1.
            EXPECT_NEAR(got[i].second, c.clicks[i].second, 1e-12);
        }
    }
}

} // namespace
