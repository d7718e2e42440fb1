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
        const ControlBarLayout layout = controlBarLayout(16, 0);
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

    waitForWindow("Tavren");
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
    waitForWindow("Tavren");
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
    EXPECT_FALSE(visibleWindow("Tavren Recording Controls").has_value());
    EXPECT_FALSE(visibleWindow("Tavren").has_value());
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
    const QPoint display = centreOf(controlBarLayout(16, 0).sources[0], bar.topLeft());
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
