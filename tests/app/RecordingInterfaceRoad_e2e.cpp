// The road of a recording through the real application, driven only by the mouse and the
// keyboard: the control bar's Display button, the overlay's start button, the countdown,
// the panel's clock, pause and resume, and the three ways to end: stop (the editor opens
// on the new project), restart (the first recording is discarded and a new one runs) and
// delete (nothing is left).
#include "ui/recording/ControlBarLayout.h"
#include "ui/recording/DisplayOverlayView.h"
#include "ui/recording/RecordingControlsView.h"

#include "support/AppProcess.h"
#include "support/DesktopSession.h"
#include "support/TempDir.h"
#include "support/PixelCount.h"
#include "support/TestWindow.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"
#include "support/MediaFixtures.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

using namespace tavren;
using namespace tavren::test;

namespace {

namespace fs = std::filesystem;

// Generous: the machine may be busy with other builds and tests.
constexpr int windowWait = 60000;
constexpr std::uint32_t backdrop = 0x22aa55;
// The editor's title: "Tavren", or the open project's name before it.
const QString editorTitle = "(.* )?Tavren";

QPoint centreOf(const Rect& r, QPoint origin)
{
    return origin + QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
}

void clickAt(QPoint point)
{
    ASSERT_TRUE(xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"}));
}

std::optional<QRect> visibleWindow(const QString& name)
{
    for (unsigned long window : searchWindows({"--onlyvisible", "--name", "^" + name + "$"})) {
        if (isViewable(window)) {
            if (auto geometry = windowGeometry(window)) {
                return geometry;
            }
        }
    }
    return std::nullopt;
}

QRect waitForWindow(const QString& name)
{
    std::optional<QRect> found;
    EXPECT_TRUE(waitUntil([&] { return (found = visibleWindow(name)).has_value(); }, windowWait)) << name.toStdString();
    return found.value_or(QRect());
}

QImage grab(const QRect& rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

std::vector<fs::path> sessionFolders(const fs::path& projects)
{
    std::vector<fs::path> folders;
    if (fs::exists(projects)) {
        for (const auto& entry : fs::directory_iterator(projects)) {
            if (entry.path().filename().string().rfind("recording-", 0) == 0) {
                folders.push_back(entry.path());
            }
        }
    }
    return folders;
}

int foreignPixels(const QImage& image, const QRect& rect)
{
    return pixelsUnlike(image, rect, backdrop);
}

// The middle of the violet record button the pickers draw inside `within` (on screen).
std::optional<QPoint> recordButtonIn(const QRect& within)
{
    const QImage shown = grab(within);
    long long sumX = 0;
    long long sumY = 0;
    long long count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() >= 100 && c.red() <= 155 && c.green() >= 50 && c.green() <= 105 && c.blue() >= 200) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < 200) {
        return std::nullopt;
    }
    return within.topLeft() + QPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

QPoint waitForRecordButtonIn(const QRect& within)
{
    std::optional<QPoint> button;
    EXPECT_TRUE(waitUntil([&] { return (button = recordButtonIn(within)).has_value(); }, windowWait));
    return button.value_or(QPoint());
}

// The recorded movie's picture half a second before its end.
QImage lateFrame(const fs::path& movie, const fs::path& scratch)
{
    const fs::path still = scratch / (movie.parent_path().filename().string() + ".png");
    EXPECT_TRUE(runFfmpeg("-sseof -0.5 -i '" + movie.string() + "' -frames:v 1 -y '" + still.string() + "'"));
    return QImage(QString::fromStdString(still.string()));
}

// The application, started on a preferences file of the test's own, with a one-second
// countdown and its projects in a temporary folder, over a plain coloured backdrop.
class RecordingInterfaceRoad : public ::testing::Test {
protected:
    explicit RecordingInterfaceRoad(int countdownSeconds = 1) : countdownSeconds_(countdownSeconds) {}

    void SetUp() override
    {
        ASSERT_TRUE(desktop_.isReady());
        backdrop_ = std::make_unique<TestWindow>(
            TestWindow::Options{.x = 0, .y = 0, .width = 1920, .height = 1080, .rgb = backdrop, .title = "Backdrop"});
        backdrop_->sync();
        app_.start();
    }

    nlohmann::json preferences() const
    {
        return {{"version", 1},
                {"values",
                 {{"recordingCountdown", {{"type", "integer"}, {"value", countdownSeconds_}}},
                  {"projectsPath", {{"type", "string"}, {"value", projects_.string()}}}}}};
    }

    // From the control bar to a running recording; the panel's frame on screen.
    QRect startRecordingTheDisplay()
    {
        const QRect bar = waitForWindow("Tavren Control Bar");
        const ControlBarLayout layout = controlBarLayout(16, {});
        // The bar is wider than the panel's minimum, so it fills its panel from the left.
        EXPECT_GE(bar.width(), layout.panel.width);
        clickAt(centreOf(layout.sources[0], bar.topLeft()));

        const QRect overlay = waitForWindow("Tavren Display Overlay");
        clickAt(overlay.topLeft() + DisplayOverlayView::startButtonFrame(overlay.size()).center());
        return waitForRecordingControls();
    }

    QRect waitForRecordingControls()
    {
        bool sawCountdown = false;
        std::optional<QRect> panel;
        EXPECT_TRUE(waitUntil(
            [&] {
                sawCountdown = sawCountdown || visibleWindow("Tavren Countdown").has_value();
                return (panel = visibleWindow("Tavren Recording Controls")).has_value();
            },
            windowWait));
        EXPECT_TRUE(sawCountdown);
        return panel.value_or(QRect());
    }

    // A strip through the middle of `rect` (in the panel) on screen.
    static QRect stripOf(const QRect& panel, const Rect& rect)
    {
        return QRect(centreOf(rect, panel.topLeft()) - QPoint(static_cast<int>(rect.width / 2), 8),
                     QSize(static_cast<int>(rect.width), 16));
    }

    // Waits until the pixels of `rect` (in the panel) differ from `before`.
    void waitForChange(const QRect& panel, const Rect& rect, const QImage& before, const char* what)
    {
        EXPECT_TRUE(waitUntil([&] { return grab(stripOf(panel, rect)) != before; }, windowWait)) << what;
    }

    // Waits until the pixels of `rect` (in the panel) change from what they are now.
    void waitForChange(const QRect& panel, const Rect& rect, const char* what)
    {
        waitForChange(panel, rect, grab(stripOf(panel, rect)), what);
    }

    const int countdownSeconds_;
    // Focus, stacking and window lists as on a desktop.
    DesktopSession desktop_;
    std::unique_ptr<TestWindow> backdrop_;
    TempDir scratch_;
    fs::path projects_ = scratch_.path() / "projects";
    AppProcess app_{{.preferences = preferences()}};
    const RecordingControlsLayout controls_ = RecordingControlsView::layoutUnderAnHour(false);
};

} // namespace

TEST_F(RecordingInterfaceRoad, StopOpensTheNewProjectInTheEditor)
{
    const QRect panel = startRecordingTheDisplay();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_EQ(panel.size(), QSize(static_cast<int>(controls_.panel.width), static_cast<int>(controls_.panel.height)));
    waitForChange(panel, controls_.time, "the clock advances");
    const QImage shown = grab(QRect(QPoint(0, 0), QSize(1920, 1080)));
    ASSERT_GT(foreignPixels(shown, panel), panel.width() * panel.height() / 3);

    const QImage recording = grab(stripOf(panel, controls_.status));
    clickAt(centreOf(controls_.pause, panel.topLeft()));
    waitForChange(panel, controls_.status, recording, "REC becomes Paused");
    const QImage paused = grab(stripOf(panel, controls_.status));
    runEventLoopFor(1000);
    clickAt(centreOf(controls_.pause, panel.topLeft()));
    waitForChange(panel, controls_.status, paused, "Paused becomes REC");
    waitForChange(panel, controls_.time, "the clock runs again");
    clickAt(centreOf(controls_.stop, panel.topLeft()));

    waitForWindow(editorTitle);
    const auto folders = sessionFolders(projects_);
    ASSERT_EQ(folders.size(), 1u);
    for (const char* file : {"screen.mov", "cursor.json", "metadata.json"}) {
        EXPECT_TRUE(fs::is_regular_file(folders[0] / file)) << file;
    }
    std::ifstream metadataFile(folders[0] / "metadata.json");
    const auto metadata = nlohmann::json::parse(metadataFile);
    ASSERT_EQ(metadata.at("pausePeriods").size(), 1u);

    // The panel was on screen while recording; its place in the recording shows the backdrop.
    const fs::path still = scratch_.path() / "still.png";
    ASSERT_TRUE(runFfmpeg("-ss 0.5 -i '" + (folders[0] / "screen.mov").string() + "' -frames:v 1 '" + still.string()
                          + "'"));
    const QImage recorded(QString::fromStdString(still.string()));
    ASSERT_EQ(recorded.size(), QSize(1920, 1080));
    EXPECT_EQ(foreignPixels(recorded, panel.adjusted(2, 2, -2, -2)), 0);
}

TEST_F(RecordingInterfaceRoad, RestartDiscardsTheFirstRecordingAndRecordsAgain)
{
    const QRect panel = startRecordingTheDisplay();
    ASSERT_FALSE(panel.isEmpty());
    waitForChange(panel, controls_.time, "the clock advances");
    const auto first = sessionFolders(projects_);
    ASSERT_EQ(first.size(), 1u);

    clickAt(centreOf(controls_.restart, panel.topLeft()));
    waitForWindow("Restart Recording\\?");
    // The question's confirm button has the keyboard.
    ASSERT_TRUE(xdotool({"key", "space"}));
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(first[0]); }, windowWait));
    std::vector<fs::path> second;
    ASSERT_TRUE(waitUntil([&] { return (second = sessionFolders(projects_)).size() == 1; }, windowWait));
    EXPECT_NE(second[0], first[0]);

    const QRect again = waitForWindow("Tavren Recording Controls");
    waitForChange(again, controls_.time, "the new recording's clock advances");
    clickAt(centreOf(controls_.stop, again.topLeft()));
    waitForWindow(editorTitle);
    EXPECT_TRUE(fs::is_regular_file(second[0] / "screen.mov"));
    EXPECT_TRUE(fs::is_regular_file(second[0] / "metadata.json"));
}

TEST_F(RecordingInterfaceRoad, DeleteLeavesNothingAndBringsBackTheControlBar)
{
    const QRect panel = startRecordingTheDisplay();
    ASSERT_FALSE(panel.isEmpty());
    waitForChange(panel, controls_.time, "the clock advances");
    ASSERT_EQ(sessionFolders(projects_).size(), 1u);

    clickAt(centreOf(controls_.remove, panel.topLeft()));
    waitForWindow("Delete Recording\\?");
    ASSERT_TRUE(xdotool({"key", "space"}));
    ASSERT_TRUE(waitUntil([&] { return sessionFolders(projects_).empty(); }, windowWait));
    waitForWindow("Tavren Control Bar");
    // The panel fades out while the bar fades in.
    EXPECT_TRUE(waitUntil([] { return !visibleWindow("Tavren Recording Controls").has_value(); }, windowWait));
    EXPECT_FALSE(visibleWindow(editorTitle).has_value());
}

// The taskbar setting is on by default: a window of ours left open, the settings here,
// leaves the taskbar for as long as the display is recorded and comes back after.
TEST_F(RecordingInterfaceRoad, AnOpenWindowLeavesTheTaskbarWhileRecordingAndComesBack)
{
    waitForWindow("Tavren Control Bar");
    const std::vector<unsigned long> bars = searchWindows({"--onlyvisible", "--name", "^Tavren Control Bar$"});
    ASSERT_FALSE(bars.empty());
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(bars.front())}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+comma"}));
    waitForWindow("Tavren Settings");
    const std::vector<unsigned long> found = searchWindows({"--onlyvisible", "--name", "^Tavren Settings$"});
    ASSERT_EQ(found.size(), 1u);
    const unsigned long settings = found.front();
    const auto inTaskbar = [settings] { return !windowStates(settings).contains("_NET_WM_STATE_SKIP_TASKBAR"); };
    EXPECT_TRUE(inTaskbar());

    const QRect panel = startRecordingTheDisplay();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !inTaskbar(); }, windowWait)) << "recording, the settings stay in the taskbar";
    clickAt(centreOf(controls_.stop, panel.topLeft()));
    waitForWindow(editorTitle);
    EXPECT_TRUE(waitUntil(inTaskbar, windowWait)) << "the recording ended, the settings stay out of the taskbar";
}

namespace {

constexpr std::uint32_t targetColour = 0x3366cc;
constexpr std::uint32_t coverColour = 0xcc3322;
constexpr std::uint32_t markerColour = 0xcc8800;

} // namespace

TEST_F(RecordingInterfaceRoad, APartlyCoveredWindowIsRecordedWithItsOwnContentAtItsSize)
{
    TestWindow target({.width = 640, .height = 480, .rgb = targetColour, .title = "Target", .application = "Target"});
    target.sync();
    ASSERT_TRUE(xdotool({"windowmove", "--sync", QString::number(target.id()), "200", "150"}));
    std::optional<QRect> targetFrame;
    ASSERT_TRUE(waitUntil([&] { return (targetFrame = windowGeometry(target.id())).has_value(); }, windowWait));
    // Another window over the target's upper right corner, in front of it.
    TestWindow cover({.width = 400, .height = 300, .rgb = coverColour, .title = "Cover", .application = "Cover"});
    cover.sync();
    ASSERT_TRUE(xdotool({"windowmove", "--sync", QString::number(cover.id()), QString::number(targetFrame->right() - 150),
                         QString::number(targetFrame->top() - 50)}));
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(cover.id())}));
    const std::optional<QRect> coverFrame = windowGeometry(cover.id());
    ASSERT_TRUE(coverFrame && coverFrame->intersects(*targetFrame));

    const QRect bar = waitForWindow("Tavren Control Bar");
    clickAt(centreOf(controlBarLayout(16, {}).sources[1], bar.topLeft()));
    waitForWindow("Tavren Window Selection");
    // Over the target's uncovered middle its card comes up, and with it the start button.
    ASSERT_TRUE(xdotool({"mousemove", QString::number(targetFrame->center().x()),
                         QString::number(targetFrame->center().y())}));
    const QPoint start = waitForRecordButtonIn(*targetFrame);
    ASSERT_FALSE(coverFrame->contains(start));
    clickAt(start);
    const QRect panel = waitForRecordingControls();
    ASSERT_FALSE(panel.isEmpty());
    // The veil darkens the rest of the screen to half; the window itself stays clear.
    waitForWindow("Tavren Dimming Overlay");
    const QRect beside(1300, 700, 200, 100);
    const std::uint32_t halfBackdrop = (backdrop >> 1) & 0x7f7f7f;
    EXPECT_TRUE(waitUntil(
        [&] { return pixelsUnlike(grab(beside), QRect(QPoint(), beside.size()), halfBackdrop) == 0; }, windowWait));
    const QRect clear = targetFrame->adjusted(10, 10, -10, -10).intersected(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(pixelsUnlike(grab(clear), QRect(0, 0, 100, 100), targetColour), 0);
    // Out of the recorded window, and three seconds of recording.
    ASSERT_TRUE(xdotool({"mousemove", "1800", "40"}));
    runEventLoopFor(3000);
    clickAt(centreOf(controls_.stop, panel.topLeft()));
    waitForWindow(editorTitle);

    const auto folders = sessionFolders(projects_);
    ASSERT_EQ(folders.size(), 1u);
    const QImage recorded = lateFrame(folders[0] / "screen.mov", scratch_.path());
    ASSERT_EQ(recorded.size(), targetFrame->size());
    // The target's own colour everywhere: not the cover, the picker, the veil or the panel.
    EXPECT_EQ(pixelsUnlike(recorded, recorded.rect(), targetColour), 0);
}

TEST_F(RecordingInterfaceRoad, ADrawnAreaIsRecordedAtItsSizeWithWhatLiesThereEvenWithoutACompositor)
{
    desktop_.stopCompositor();
    // A marker that fills the upper left quarter of the area drawn below.
    TestWindow marker({.width = 200, .height = 150, .rgb = markerColour, .title = "Marker"});
    marker.sync();
    ASSERT_TRUE(xdotool({"windowmove", "--sync", QString::number(marker.id()), "300", "200"}));
    std::optional<QRect> markerFrame;
    ASSERT_TRUE(waitUntil([&] { return (markerFrame = windowGeometry(marker.id())).has_value(); }, windowWait));
    const QRect area(markerFrame->topLeft(), QSize(400, 300));

    const QRect bar = waitForWindow("Tavren Control Bar");
    clickAt(centreOf(controlBarLayout(16, {}).sources[2], bar.topLeft()));
    waitForWindow("Tavren Area Selection");
    ASSERT_TRUE(xdotool({"mousemove", QString::number(area.left()), QString::number(area.top()), "mousedown", "1"}));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(area.center().x()), QString::number(area.center().y())}));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(area.left() + area.width()),
                         QString::number(area.top() + area.height()), "mouseup", "1"}));
    // The panel under the area carries "Record".
    const QPoint record = waitForRecordButtonIn(QRect(area.left() - 200, area.bottom() + 1, area.width() + 400, 120));
    clickAt(record);
    const QRect panel = waitForRecordingControls();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_TRUE(xdotool({"mousemove", "1800", "40"}));
    // The veil darkens the screen around the area and leaves the area itself alone. Without
    // a compositor it keeps every other row, so half of the screen beside the area shows.
    waitForWindow("Tavren Dimming Overlay");
    const QRect beside(area.right() + 100, area.top() + 100, 200, 100);
    const QRect besideRows(QPoint(), beside.size());
    EXPECT_TRUE(waitUntil([&] { return foreignPixels(grab(beside), besideRows) > 0; }, windowWait));
    const QImage veiled = grab(beside);
    for (int row = 0; row < beside.height(); ++row) {
        const int dark = foreignPixels(veiled, QRect(0, row, beside.width(), 1));
        ASSERT_EQ(dark, (beside.top() + row) % 2 == 0 ? beside.width() : 0) << "row " << beside.top() + row;
    }
    const QRect inside(area.left() + 210, area.top() + 10, 180, 130);
    EXPECT_EQ(foreignPixels(grab(inside), QRect(QPoint(), inside.size())), 0);
    runEventLoopFor(2000);
    clickAt(centreOf(controls_.stop, panel.topLeft()));
    waitForWindow(editorTitle);

    const auto folders = sessionFolders(projects_);
    ASSERT_EQ(folders.size(), 1u);
    std::ifstream metadataFile(folders[0] / "metadata.json");
    const auto metadata = nlohmann::json::parse(metadataFile);
    EXPECT_EQ(metadata.at("areaWidth"), 400);
    EXPECT_EQ(metadata.at("areaHeight"), 300);
    const QImage recorded = lateFrame(folders[0] / "screen.mov", scratch_.path());
    ASSERT_EQ(recorded.size(), QSize(400, 300));
    // The marker in the upper left quarter, the backdrop right of it and under it (past the
    // window manager's frame); the veil's outline along the area's edges is not in the movie.
    EXPECT_EQ(pixelsUnlike(recorded, QRect(0, 0, 198, 148), markerColour), 0);
    EXPECT_EQ(foreignPixels(recorded, QRect(210, 0, 190, 300)), 0);
    EXPECT_EQ(foreignPixels(recorded, QRect(0, 170, 400, 130)), 0);
}

namespace {

QPoint middleOf(const QRect& rect)
{
    return rect.topLeft() + QPoint(rect.width() / 2, rect.height() / 2);
}

} // namespace

TEST_F(RecordingInterfaceRoad, TheEditorStandsAsideWhileAWindowIsPickedAndRecorded)
{
    // A project open in the editor, which hides a window of another application.
    waitForWindow("Tavren Control Bar");
    const fs::path project = scratch_.path() / "Demo.tavren";
    fs::create_directories(project);
    ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=size=640x360:rate=30 -t 2 -pix_fmt yuv420p -c:v libx264 '"
                          + (project / "screen.mov").string() + "'"));
    AppProcess handOver({.arguments = {QString::fromStdString(project.string())}, .sessionOf = &app_});
    handOver.start();
    ASSERT_EQ(handOver.waitForExit(), 0);
    const QRect editor = waitForWindow(editorTitle);
    ASSERT_FALSE(editor.isEmpty());
    TestWindow target({.width = 400, .height = 300, .rgb = targetColour, .title = "Target", .application = "Target"});
    target.sync();
    ASSERT_TRUE(xdotool({"windowmove", "--sync", QString::number(target.id()),
                         QString::number(middleOf(editor).x() - 200), QString::number(middleOf(editor).y() - 150)}));
    std::optional<QRect> targetFrame;
    ASSERT_TRUE(waitUntil([&] { return (targetFrame = windowGeometry(target.id())).has_value(); }, windowWait));
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + editorTitle + "$", "windowactivate",
                         "--sync"}));
    const QRect middle(middleOf(*targetFrame) - QPoint(20, 20), QSize(40, 40));
    ASSERT_TRUE(waitUntil([&] { return pixelsUnlike(grab(middle), QRect(0, 0, 40, 40), targetColour) > 0; },
                          windowWait));

    // The window shortcut: while the window is chosen, the editor is off the screen and the
    // window under the pointer is the one the user sees there.
    ASSERT_TRUE(xdotool({"key", "super+alt+2"}));
    waitForWindow("Tavren Window Selection");
    EXPECT_TRUE(waitUntil([] { return !visibleWindow(editorTitle).has_value(); }, windowWait));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(middleOf(*targetFrame).x()),
                         QString::number(middleOf(*targetFrame).y())}));
    clickAt(waitForRecordButtonIn(*targetFrame));
    const QRect panel = waitForRecordingControls();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_TRUE(xdotool({"mousemove", "1800", "40"}));
    // Recording, the window shows in full and the editor stays away.
    EXPECT_TRUE(waitUntil(
        [&] {
            const QRect clear = targetFrame->adjusted(10, 10, -10, -10);
            return pixelsUnlike(grab(clear), QRect(QPoint(), clear.size()), targetColour) == 0;
        },
        windowWait));
    waitForChange(panel, controls_.time, "the clock advances");
    EXPECT_FALSE(visibleWindow(editorTitle).has_value());
    clickAt(centreOf(controls_.stop, panel.topLeft()));
    // The editor comes back on the new recording.
    waitForWindow(editorTitle);
    EXPECT_EQ(sessionFolders(projects_).size(), 1u);

    // A choice given up: the editor steps aside and comes back as it was.
    ASSERT_TRUE(xdotool({"key", "super+alt+2"}));
    waitForWindow("Tavren Window Selection");
    EXPECT_TRUE(waitUntil([] { return !visibleWindow(editorTitle).has_value(); }, windowWait));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([] { return !visibleWindow("Tavren Window Selection").has_value(); }, windowWait));
    const QRect bar = waitForWindow("Tavren Control Bar");
    clickAt(centreOf(controlBarLayout(16, {}).close, bar.topLeft()));
    waitForWindow(editorTitle);
    EXPECT_TRUE(waitUntil([] { return !visibleWindow("Tavren Control Bar").has_value(); }, windowWait));
}

namespace {

// A countdown long enough to be cancelled at leisure.
class EscapeRoad : public RecordingInterfaceRoad {
protected:
    EscapeRoad() : RecordingInterfaceRoad(600) {}
};

} // namespace

TEST_F(EscapeRoad, EscapeClosesTheOverlayAndCancelsTheCountdownWhateverHasTheKeyboard)
{
    const QRect bar = waitForWindow("Tavren Control Bar");
    const QPoint display = centreOf(controlBarLayout(16, {}).sources[0], bar.topLeft());
    // Another application has the keyboard: the overlay does not take it.
    TestWindow other({.x = 100, .y = 100, .width = 300, .height = 200, .rgb = 0x884422, .title = "Other application"});
    other.sync();
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Other application$", "windowactivate",
                         "--sync"}));
    clickAt(display);
    waitForWindow("Tavren Display Overlay");
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Other application$", "windowactivate",
                         "--sync"}));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindow("Tavren Display Overlay"); }, windowWait));
    EXPECT_TRUE(visibleWindow("Tavren Control Bar").has_value());

    // Escape during the countdown.
    clickAt(display);
    const QRect overlay = waitForWindow("Tavren Display Overlay");
    clickAt(overlay.topLeft() + DisplayOverlayView::startButtonFrame(overlay.size()).center());
    waitForWindow("Tavren Countdown");
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindow("Tavren Countdown"); }, windowWait));
    waitForWindow("Tavren Control Bar");
    EXPECT_TRUE(sessionFolders(projects_).empty());
}

TEST_F(EscapeRoad, QuittingDuringTheCountdownEndsAtOnceWithoutBringingBackTheControlBar)
{
    const QRect bar = waitForWindow("Tavren Control Bar");
    // The bar's first load of the device lists is over, so showing it again would load anew.
    ASSERT_TRUE(waitUntil([&] { return app_.standardError().contains("refreshAvailableSources completed"); },
                          windowWait));
    clickAt(centreOf(controlBarLayout(16, {}).sources[0], bar.topLeft()));
    const QRect overlay = waitForWindow("Tavren Display Overlay");
    clickAt(overlay.topLeft() + DisplayOverlayView::startButtonFrame(overlay.size()).center());
    waitForWindow("Tavren Countdown");
    const auto shownBars = [&] { return app_.standardError().count("Calling refreshAvailableSources"); };
    const qsizetype before = shownBars();

    app_.sendSignal(SIGTERM);
    EXPECT_EQ(app_.waitForExit(), 0) << app_.standardError().toStdString();
    EXPECT_EQ(shownBars(), before) << app_.standardError().toStdString();
    EXPECT_TRUE(sessionFolders(projects_).empty());
}
