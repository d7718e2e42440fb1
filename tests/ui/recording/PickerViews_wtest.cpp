// The window picker, the area selector with its number fields, the display list and the
// veil around a recording, as the pointer and the keyboard reach them.
#include "ui/recording/AreaControlsPanel.h"
#include "ui/recording/AreaSelectionView.h"
#include "ui/recording/DisplayOverlayView.h"
#include "ui/recording/DisplayPickerView.h"
#include "ui/recording/PaintedButton.h"
#include "ui/recording/RecordingDimmingView.h"
#include "ui/recording/WindowSelectionView.h"

#include "models/AppState.h"
#include "platform/PreferencesStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace tavren;

namespace {

// Sends one mouse event straight to the widget, in its own coordinates, and returns once it is
// handled, so a check can follow at once. The buttons are those still held after the event: left
// for a press or a drag, none for a release or a plain hover.
void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The path must not be empty, since its first point is the press and its last the release. The
// points between arrive as moves with the button held.
void drag(QWidget* view, std::vector<QPointF> path)
{
    mouse(view, QEvent::MouseButtonPress, path.front(), Qt::LeftButton);
    for (std::size_t i = 1; i < path.size(); ++i) {
        mouse(view, QEvent::MouseMove, path[i], Qt::LeftButton);
    }
    mouse(view, QEvent::MouseButtonRelease, path.back(), Qt::NoButton);
}

// No move comes between press and release, which is what sets a click apart from a drag for the
// area view.
void click(QWidget* target, QPointF at)
{
    mouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// The event goes directly to the widget, so it needs no keyboard focus. A line edit inserts the
// text of the press, not its key code.
void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Each character travels only as event text with key code 0, which is enough for a line edit to
// insert it.
void type(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        key(target, 0, Qt::NoModifier, QString(c));
    }
}

// Two screens' selection views sharing one coordinator, with every chosen area gathered in one
// list. The coordinator is declared first so that it is destroyed after the views. The connected
// lambdas keep a pointer to this object, so it must stay where it was built.
struct AreaScreens {
    AreaSelectionCoordinator coordinator;
    std::vector<std::pair<Rect, QString>> chosen;
    std::unique_ptr<AreaSelectionView> main;
    std::unique_ptr<AreaSelectionView> second;

    AreaScreens()
    {
        // Set before the views are built, so that the first view comes up with a selection and the
        // second without one.
        coordinator.setActiveScreen("1");
        main = std::make_unique<AreaSelectionView>(Size{1920, 1080}, "1", coordinator, QImage());
        second = std::make_unique<AreaSelectionView>(Size{1280, 1024}, "2", coordinator, QImage());
        for (AreaSelectionView* view : {main.get(), second.get()}) {
            QObject::connect(view, &AreaSelectionView::areaChosen,
                             [this](Rect rect, const QString& id) { chosen.emplace_back(rect, id); });
        }
        main->resize(1920, 1080);
        second->resize(1280, 1024);
        main->show();
        second->show();
    }
};

// The order is width, height, x, y, which the expected lists have to follow.
QStringList fieldTexts(const AreaControlsPanel& panel)
{
    return {panel.widthField()->text(), panel.heightField()->text(), panel.xField()->text(), panel.yField()->text()};
}

} // namespace

// Follows one selection through drawing, resizing, removal and a change of screen, each step
// starting from the state the last one left. The square offered first is 500 wide and centred:
// (1920 - 500) / 2 = 710 and (1080 - 500) / 2 = 290.
TEST(AreaSelectionView, DrawsOnTheActiveScreenAndTheOtherScreenTakesOverOnADrag)
{
    AreaScreens screens;
    // The main screen offers the square; the other shows only the hint.
    EXPECT_EQ(screens.main->model().selection(), (Rect{710, 290, 500, 500}));
    EXPECT_TRUE(screens.main->controlsPanel()->isVisible());
    EXPECT_FALSE(screens.second->model().selection());
    EXPECT_FALSE(screens.second->controlsPanel()->isVisible());

    drag(screens.main.get(), {{100, 100}, {250, 200}, {400, 300}});
    EXPECT_EQ(screens.main->model().selection(), (Rect{100, 100, 300, 200}));
    EXPECT_EQ(fieldTexts(*screens.main->controlsPanel()), (QStringList{"300", "200", "100", "100"}));
    // The panel sits centred under the selection.
    EXPECT_NEAR(QRectF(screens.main->controlsPanel()->geometry()).center().x(), 250, 1);

    // A handle grabbed a little off its centre moves by the pointer's travel.
    drag(screens.main.get(), {{403, 303}, {503, 353}});
    // The corner was at 400, 300 and the pointer travelled 100 by 50, so it ends at 500, 350. Had
    // it jumped to the pointer, the width would be 403 instead of 400.
    EXPECT_EQ(screens.main->model().selection(), (Rect{100, 100, 400, 250}));

    // A click outside removes the selection; inside it keeps it.
    click(screens.main.get(), {200, 200});
    EXPECT_TRUE(screens.main->model().selection());
    click(screens.main.get(), {1500, 900});
    EXPECT_FALSE(screens.main->model().selection());
    EXPECT_FALSE(screens.main->controlsPanel()->isVisible());

    // The main screen needs a selection again, so that the next drag can show it being cleared
    // when the second screen takes over.
    drag(screens.main.get(), {{100, 100}, {400, 300}});
    drag(screens.second.get(), {{10, 20}, {210, 220}});
    EXPECT_EQ(screens.coordinator.activeScreenID(), "2");
    EXPECT_FALSE(screens.main->model().selection());
    EXPECT_EQ(screens.second->model().selection(), (Rect{10, 20, 200, 200}));

    click(screens.second->controlsPanel()->recordButton(), {10, 10});
    ASSERT_EQ(screens.chosen.size(), 1u);
    // The view measures y from the top, the reported area from the bottom of the screen: 1024 - 20
    // - 200 = 804.
    EXPECT_EQ(screens.chosen[0].first, (Rect{10, 1024 - 20 - 200, 200, 200}));
    EXPECT_EQ(screens.chosen[0].second, "2");
}

// Typed text reaches the area only when Return ends the edit, while arrow keys act at once. The
// cases run on the same field, so each starts from the width the one before left.
TEST(AreaSelectionView, NumberFieldsTakeTypedTextsAndArrowSteps)
{
    AreaScreens screens;
    drag(screens.main.get(), {{100, 100}, {400, 300}});
    AreaControlsPanel& panel = *screens.main->controlsPanel();
    NumberTextField* width = panel.widthField();

    struct Case {
        const char* typed;
        QString shown;   // after the edit ends and the area answers
    };
    // A number is brought into range and shown as such: -20 becomes the least width of 50, and
    // 5000 the screen's 1920. Text that is no number stays in the field as typed.
    const Case cases[] = {
        {"-20", "50"}, {"2e2", "200"}, {"abc", "abc"}, {" 250", " 250"}, {"5000", "1920"}, {"inf", "inf"},
    };
    for (const Case& c : cases) {
        // Selecting everything first makes the typed text replace the old one instead of adding to
        // it.
        width->selectAll();
        type(width, c.typed);
        key(width, Qt::Key_Return);
        EXPECT_EQ(width->text(), c.shown) << c.typed;
    }
    // The refused texts changed nothing: the width is still the screen's.
    EXPECT_EQ(screens.main->model().selection()->width, 1920);
    // The field still reads "inf" here, yet the step works from the area's real width: 1920 - 10 =
    // 1910.
    key(width, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(screens.main->model().selection()->width, 1910);
    EXPECT_EQ(width->text(), "1910");
    key(width, Qt::Key_Up);
    EXPECT_EQ(width->text(), "1911");

    // Typing, then a step before the edit ends: the step acts on the value shown before
    // and the typed text stays until the edit ends.
    NumberTextField* x = panel.xField();
    x->selectAll();
    type(x, "7");
    key(x, Qt::Key_Up, Qt::ShiftModifier);
    // With a width of 1911 the 1920 screen leaves room for x only up to 9, so a step of ten stops
    // there.
    EXPECT_EQ(screens.main->model().selection()->x, 9);
    EXPECT_EQ(x->text(), "7");
    key(x, Qt::Key_Return);
    EXPECT_EQ(x->text(), "7");
    // Ending the edit applies the typed 7 over the 9 that the step had set.
    EXPECT_EQ(screens.main->model().selection()->x, 7);
}

// Window frames arrive in desktop coordinates and are shifted by the view's origin: 2000 - 1920 =
// 80. Where windows overlap, the first in the list wins, so the list has to run from front to
// back.
TEST(WindowSelectionView, HighlightsTheWindowUnderThePointerAndStartsWithIt)
{
    WindowSelectionView view(Point{1920, 0}, QImage());
    view.resize(1920, 1080);
    view.show();
    std::vector<std::uint32_t> chosen;
    QObject::connect(&view, &WindowSelectionView::windowChosen, [&](std::uint32_t id) { chosen.push_back(id); });

    std::vector<WindowInfo> windows(2);
    windows[0].windowID = 5;
    windows[0].appName = windows[0].title = "Front";
    windows[0].cgFrame = {2000, 100, 600, 400};
    windows[1].windowID = 6;
    windows[1].appName = windows[1].title = "Back";
    windows[1].cgFrame = {1920, 0, 1920, 1080};
    view.setWindows(windows);

    // This point lies in both windows, while the later 1000, 900 is only in the one behind.
    mouse(&view, QEvent::MouseMove, {100, 150}, Qt::NoButton);
    ASSERT_TRUE(view.hoveredWindow());
    EXPECT_EQ(view.hoveredWindow()->windowID, 5u);
    EXPECT_EQ(view.hoveredWindow()->frame, (Rect{80, 100, 600, 400}));
    mouse(&view, QEvent::MouseMove, {1000, 900}, Qt::NoButton);
    EXPECT_EQ(view.hoveredWindow()->windowID, 6u);

    // Hovering goes back to the front window, because the start button belongs to whichever window
    // is hovered.
    mouse(&view, QEvent::MouseMove, {300, 300}, Qt::NoButton);
    const QRect button = WindowSelectionView::startButtonFrame(*view.hoveredWindow());
    EXPECT_TRUE(QRect(80, 100, 600, 400).contains(button));
    // Finding the button by position also shows that a visible child really sits at the computed
    // frame.
    QWidget* start = view.childAt(button.center());
    ASSERT_NE(start, nullptr);
    click(start, QPointF(start->rect().center()));
    EXPECT_EQ(chosen, (std::vector<std::uint32_t>{5}));
}

// Renders the overlay into a picture with an alpha channel. Black at 60 % leaves 40 % of the
// still, so 200 becomes 80 and 40 becomes 16. Without a still only the black remains, with alpha
// 0.6 * 255 = 153.
TEST(DisplayOverlayView, DimsTheScreensStillOrLetsTheScreenShowThrough)
{
    QImage still(960, 540, QImage::Format_RGB32);
    still.fill(QColor(200, 40, 40));
    const struct {
        QImage backdrop;
        QColor corner;
    } cases[] = {
        // 60 % black over the still.
        {still, QColor(80, 16, 16, 255)},
        // Over a screen that shows through (a compositor blends it).
        {QImage(), QColor(0, 0, 0, 153)},
    };
    for (const auto& c : cases) {
        DisplayOverlayView view("Main Display", "1920 x 1080 @ 60 Hz", c.backdrop);
        view.resize(1920, 1080);
        QImage shown(view.size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it must be cleared before its alpha can be judged.
        shown.fill(Qt::transparent);
        // Drawing only the children leaves out the window background, which the default flags
        // would paint beneath and so hide the transparency.
        view.render(&shown, {}, {}, QWidget::DrawChildren);
        const QColor corner = shown.pixelColor(10, 10);
        EXPECT_NEAR(corner.red(), c.corner.red(), 2) << c.backdrop.isNull();
        EXPECT_NEAR(corner.green(), c.corner.green(), 2) << c.backdrop.isNull();
        EXPECT_NEAR(corner.alpha(), c.corner.alpha(), 2) << c.backdrop.isNull();
    }
}

// Outside the area even rows are covered and odd rows left open; inside it nothing is covered but
// the outline. The area spans x 100 to 399, and on the odd row 251 the pixels 99 and 100 are
// covered while 101 is not, so the outline takes one pixel on each side of the edge.
TEST(RecordingDimmingView, ShapeKeepsEveryOtherRowAroundTheAreaAndItsOutline)
{
    const QRegion shape = dimmingShape({1920, 1080}, QRect(100, 200, 300, 150));
    struct Case {
        QPoint point;
        bool covered;
    };
    const Case cases[] = {
        {{0, 0}, true},      {{0, 1}, false},     {{1919, 1078}, true}, {{1919, 1079}, false},
        {{50, 250}, true},   {{50, 251}, false},  {{500, 250}, true},   {{250, 250}, false},
        {{250, 251}, false}, {{99, 251}, true},   {{100, 251}, true},   {{101, 251}, false},
        {{399, 301}, true},  {{400, 301}, true},  {{250, 199}, true},   {{250, 350}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shape.contains(c.point), c.covered) << c.point.x() << "," << c.point.y();
    }
    // An area over the screen's edge leaves only the rest of the screen.
    const QRegion atEdge = dimmingShape({800, 600}, QRect(700, -50, 300, 200));
    // The area reaches past the top and right edges of the screen. Its visible part stays open,
    // and the shape must not extend beyond the 800 by 600 screen.
    EXPECT_FALSE(atEdge.contains(QPoint(750, 100)));
    EXPECT_TRUE(atEdge.contains(QPoint(600, 100)));
    EXPECT_TRUE(atEdge.boundingRect().intersected(QRect(0, 0, 800, 600)) == atEdge.boundingRect());
}

// The picker only reports a click through its callback. The selected mark comes from AppState, so
// whoever receives the callback has to store the choice there for the row to be marked.
TEST(DisplayPickerView, ReportsTheClickedRowAndFollowsTheChosenDisplay)
{
    InMemoryPreferencesStore preferences;
    AppState state(preferences);
    std::vector<std::uint32_t> chosen;
    int cancels = 0;
    DisplayPickerView picker(state, 69, [&](std::uint32_t id) { chosen.push_back(id); }, [&] { ++cancels; });
    picker.show();
    EXPECT_EQ(picker.content().face, DisplayPickerContent::Face::loading);
    // The close button works while the list loads.
    click(picker.closeButton(), {12, 12});
    EXPECT_EQ(cancels, 1);

    picker.setDisplays({{69, "HDMI-1", {0, 0, 1920, 1080}, 60}, {2, "DP-2", {1920, 0, 1280, 1024}, 60}});
    // Stops the test before the second row is indexed if the list has not been built.
    ASSERT_EQ(picker.rowButtons().size(), 2u);
    click(picker.rowButtons()[1], {20, 20});
    EXPECT_EQ(chosen, (std::vector<std::uint32_t>{2}));
    // The picker itself chooses nothing; the mark follows the state.
    EXPECT_FALSE(state.selectedDisplayID());
    state.setSelectedDisplayID(2);
    EXPECT_TRUE(picker.content().rows[1].isSelected);
    EXPECT_FALSE(picker.content().rows[0].isSelected);
}
