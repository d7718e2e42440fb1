// The area selector's rules: drawing, moving, the handles, the typed edits with their
// limits, the default square, the hand-over and the screen that may hold the selection.
#include "ui/recording/AreaSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;

namespace {

// The screen used unless a test names another; many expected numbers come from it, such as 1620 =
// 1920 - 300, the furthest right a 300 wide selection can start.
constexpr Size fullHD{1920, 1080};

// Builds the selection through the drag path, so the drawing rules apply: sides under 50 would be
// raised to 50, while a rectangle reaching past the screen keeps its full size.
AreaSelection withSelection(const Rect& rect, Size screen = fullHD)
{
    AreaSelection area(screen);
    // A drag drawn from corner to corner gives exactly the rectangle.
    area.dragChanged({rect.x, rect.y}, {rect.maxX(), rect.maxY()});
    // Ending the drag here makes the next drag in a test a gesture of its own, judged by where it
    // starts.
    area.dragEnded();
    return area;
}

} // namespace

// A press inside the selection moves it, and a press elsewhere draws a new one. Left and top edges
// count as inside, right and bottom edges as outside.
TEST(AreaSelection, DragsDrawOrMoveByWhereTheyStart)
{
    const Rect start{100, 100, 300, 200};
    struct Case {
        const char* name;
        std::optional<Rect> before;
        std::vector<Point> path;   // the press, then each place of the pointer
        std::optional<Rect> expected;
    };
    // The incremental case shows that each step moves the rectangle from where it was held: 1750
    // pins x at 1620, 1850 leaves it there, and stepping back 10 to 1840 gives 1610. Adding the
    // whole offset of 1690 to the first x would leave it stuck at 1620. Drawing is not cut at the
    // screen, hence the width of 2000.
    const Case cases[] = {
        {"drawing down and right", std::nullopt, {{100, 100}, {400, 300}}, Rect{100, 100, 300, 200}},
        {"drawing a little up and left keeps the minimum", std::nullopt, {{100, 100}, {80, 90}}, Rect{80, 90, 50, 50}},
        {"drawing from the screen's corner", std::nullopt, {{0, 0}, {400, 300}}, Rect{0, 0, 400, 300}},
        {"a move stops at the right edge", start, {{150, 150}, {2150, 150}}, Rect{1620, 100, 300, 200}},
        {"a move is incremental at the edge", start, {{150, 150}, {1750, 150}, {1850, 150}, {1840, 150}},
         Rect{1610, 100, 300, 200}},
        {"a move stops at the top", start, {{150, 150}, {150, -500}}, Rect{100, 0, 300, 200}},
        {"a drag outside draws anew", start, {{50, 50}, {2050, 50}}, Rect{50, 50, 2000, 50}},
        {"the left edge is inside: a move", start, {{100, 150}, {110, 150}}, Rect{110, 100, 300, 200}},
        {"the right edge is outside: a new rectangle", start, {{400, 150}, {500, 250}}, Rect{400, 150, 100, 100}},
    };
    for (const Case& c : cases) {
        AreaSelection area = c.before ? withSelection(*c.before) : AreaSelection(fullHD);
        // The press point goes along with every pointer place, so the loop starts at the second
        // point of the path.
        for (std::size_t i = 1; i < c.path.size(); ++i) {
            area.dragChanged(c.path[0], c.path[i]);
        }
        area.dragEnded();
        EXPECT_EQ(area.selection(), c.expected) << c.name;
    }
}

TEST(AreaSelection, ClicksRemoveTheSelectionOnlyOutsideIt)
{
    struct Case {
        Point click;
        bool stays;
    };
    // The third and fourth clicks lie exactly on the right edge (100 + 300) and the bottom edge
    // (100 + 200), which already count as outside.
    const Case cases[] = {{{200, 150}, true}, {{100, 100}, true}, {{400, 150}, false}, {{150, 300}, false},
                          {{10, 10}, false}};
    for (const Case& c : cases) {
        AreaSelection area = withSelection({100, 100, 300, 200});
        area.tap(c.click);
        EXPECT_EQ(area.selection().has_value(), c.stays) << c.click.x << "," << c.click.y;
    }
}

// With a 500 wide square on a 400 wide screen, keeping the right edge on the screen would need x =
// -100 and keeping the left edge x = 0; the left edge wins.
TEST(AreaSelection, AMoveBringsASquareWiderThanTheScreenToItsLeftEdge)
{
    AreaSelection narrow({400, 900});
    narrow.applyDefaultSelection();
    ASSERT_EQ(narrow.selection()->x, -50);
    // The press at x 0 is inside the square, which spans -50 to 450, so a single point of movement
    // counts as a move and is enough to bring x to 0.
    narrow.dragChanged({0, 300}, {1, 300});
    EXPECT_EQ(narrow.selection(), (Rect{0, 200, 500, 500}));
}

// The edges opposite the handle stay put. A side that would fall under 50 refuses the whole
// change, while a point past the screen is first brought back to its edge.
TEST(AreaSelection, HandlesMoveTheirEdgesAndRefuseTooSmallSides)
{
    const Rect r{100, 100, 300, 200};
    struct Case {
        const char* name;
        ResizeHandle handle;
        Point to;
        Rect expected;
    };
    // For nw the right edge stays at 400, so x 380 leaves a width of 20 and is refused, while 350
    // leaves exactly 50 and passes. Side handles ignore the other coordinate, as the 999 given to
    // n shows. For ne the good width of 200 is dropped together with the height of 30.
    const Case cases[] = {
        {"nw too narrow changes nothing", ResizeHandle::nw, {380, 150}, r},
        {"nw to a 50-point width", ResizeHandle::nw, {350, 150}, {350, 150, 50, 150}},
        {"n past the top stops at the edge", ResizeHandle::n, {999, -40}, {100, 0, 300, 300}},
        {"ne: width fine, height too small: nothing at all", ResizeHandle::ne, {300, 270}, r},
        {"e", ResizeHandle::e, {600, 0}, {100, 100, 500, 200}},
        {"se past the corner is cut at the screen", ResizeHandle::se, {2500, 1500}, {100, 100, 1820, 980}},
        {"s", ResizeHandle::s, {0, 400}, {100, 100, 300, 300}},
        {"sw", ResizeHandle::sw, {50, 350}, {50, 100, 350, 250}},
        {"w too narrow", ResizeHandle::w, {360, 0}, r},
        {"w exactly at the minimum", ResizeHandle::w, {350, 0}, {350, 100, 50, 200}},
        {"a point that is not a number", ResizeHandle::se, {std::nan(""), 400}, r},
    };
    for (const Case& c : cases) {
        AreaSelection area = withSelection(r);
        area.resize(c.handle, c.to);
        EXPECT_EQ(area.selection(), c.expected) << c.name;
    }
    // Clockwise from the top left corner; allResizeHandles must keep this order, and a handle
    // added there needs its point here.
    const Point centres[] = {{100, 100}, {250, 100}, {400, 100}, {400, 200},
                             {400, 300}, {250, 300}, {100, 300}, {100, 200}};
    for (std::size_t i = 0; i < allResizeHandles.size(); ++i) {
        EXPECT_EQ(handlePosition(r, allResizeHandles[i]), centres[i]) << i;
    }
}

TEST(AreaSelection, TypedEditsStayOnTheScreenAndRefuseWhatIsNotANumber)
{
    const Rect r{100, 100, 300, 200};
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        void (AreaSelection::*set)(double);
        double value;
        Rect expected;
    };
    // A finite size is limited to between 50 and the screen's side, then the origin shifts to make
    // it fit: width 1850 at x 100 would end at 1950, so x becomes 70. Unlike the handles, a typed
    // size that is too small is raised to the minimum instead of refused. Infinity is refused, not
    // cut down to the screen.
    const Case cases[] = {
        {"width", &AreaSelection::setWidth, 500, {100, 100, 500, 200}},
        {"width under the minimum", &AreaSelection::setWidth, -20, {100, 100, 50, 200}},
        {"width pushing past the right edge moves left", &AreaSelection::setWidth, 1850, {70, 100, 1850, 200}},
        {"width beyond the screen is the screen's", &AreaSelection::setWidth, 2000, {0, 100, 1920, 200}},
        {"infinite width changes nothing", &AreaSelection::setWidth, infinity, r},
        {"width not a number changes nothing", &AreaSelection::setWidth, std::nan(""), r},
        {"height beyond the screen", &AreaSelection::setHeight, 5000, {100, 0, 300, 1080}},
        {"height pushing past the bottom", &AreaSelection::setHeight, 1000, {100, 80, 300, 1000}},
        {"x beyond the right edge", &AreaSelection::setX, 5000, {1620, 100, 300, 200}},
        {"x below zero", &AreaSelection::setX, -10, {0, 100, 300, 200}},
        {"x not a number", &AreaSelection::setX, std::nan(""), r},
        {"y", &AreaSelection::setY, 700, {100, 700, 300, 200}},
        {"y beyond the bottom", &AreaSelection::setY, 2000, {100, 880, 300, 200}},
        {"y minus infinity", &AreaSelection::setY, -infinity, r},
    };
    for (const Case& c : cases) {
        AreaSelection area = withSelection(r);
        (area.*c.set)(c.value);
        EXPECT_EQ(area.selection(), c.expected) << c.name;
    }
    // With no selection, a typed width does not create one.
    AreaSelection empty(fullHD);
    empty.setWidth(300);
    EXPECT_FALSE(empty.selection());
}

// The default is a 500 square centred on the screen, (1440 - 500) / 2 = 470 across, even where it
// overhangs. The recorded rectangle is cut to the screen and its y counted from the bottom.
TEST(AreaSelection, DefaultSquareAndTheHandOverFromTheBottomLeft)
{
    AreaSelection mac({1440, 900});
    mac.applyDefaultSelection();
    EXPECT_EQ(mac.selection(), (Rect{470, 200, 500, 500}));
    mac.applyDefaultSelection();
    EXPECT_EQ(mac.selection(), (Rect{470, 200, 500, 500}));

    AreaSelection narrow({400, 900});
    narrow.applyDefaultSelection();
    EXPECT_EQ(narrow.selection(), (Rect{-50, 200, 500, 500}));
    // Only the part on the screen is recorded.
    EXPECT_EQ(narrow.recordedRect(), (Rect{0, 200, 400, 500}));

    // The selection ends at 200 + 400 = 600 from the top, which leaves 1080 - 600 = 480 beneath
    // it. The next one is cut to 120 by 80 first, so it touches the bottom and y is 0.
    EXPECT_EQ(withSelection({100, 200, 300, 400}).recordedRect(), (Rect{100, 480, 300, 400}));
    EXPECT_EQ(withSelection({1800, 1000, 400, 300}).recordedRect(), (Rect{1800, 0, 120, 80}));
    EXPECT_FALSE(AreaSelection(fullHD).recordedRect());
}

// The panel's centre is 40 below the selection. Once the selection's bottom reaches 992 of 1080 it
// goes 40 above the top instead: 792 - 40 = 752, while a bottom of 991 still gives 1031.
TEST(AreaSelection, ThePanelSitsUnderTheSelectionUnlessTooCloseToTheBottom)
{
    EXPECT_EQ(controlsPanelCentre({100, 100, 300, 200}, fullHD), (Point{250, 340}));
    EXPECT_EQ(controlsPanelCentre({100, 792, 300, 200}, fullHD), (Point{250, 752}));
    EXPECT_EQ(controlsPanelCentre({100, 791, 300, 200}, fullHD), (Point{250, 1031}));
}

// Registering the listener does not call it, and setting the same screen twice is heard once.
TEST(AreaSelection, CoordinatorTellsOnlyOfRealChanges)
{
    AreaSelectionCoordinator coordinator;
    std::vector<std::optional<std::string>> heard;
    coordinator.onChange([&](const std::optional<std::string>& id) { heard.push_back(id); });
    coordinator.setActiveScreen("1");
    coordinator.setActiveScreen("1");
    coordinator.setActiveScreen("2");
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"1", "2"}));
    EXPECT_EQ(coordinator.activeScreenID(), "2");
}
