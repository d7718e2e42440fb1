// A new user's first road through the built application, on a desktop with a window
// manager, a compositor and a tray, driven only by keys and the mouse, with the real file
// dialogs: the display shortcut brings the control bar, fully opaque, with the display
// overlay; the display is recorded after its countdown and stopped; the editor opens
// titled with the new project; the export sheet writes an MP4; and the open dialog
// opens the project again on a double-click.
#include "ui/recording/ControlBarLayout.h"
#include "ui/recording/DisplayOverlayView.h"
#include "ui/recording/RecordingControlsView.h"

#include "support/AppProcess.h"
#include "support/DesktopSession.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "support/TrayHost.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tavren;
using namespace tavren::test;

namespace {

namespace fs = std::filesystem;

// Generous: the machine may be busy with other builds and tests, and the build is sanitized.
constexpr int windowWait = 60000;
constexpr int exportWait = 240000;

nlohmann::json preference(const std::string& type, const nlohmann::json& value)
{
    return {{"type", type}, {"value", value}};
}

QPoint centreOf(const Rect& r, QPoint origin)
{
    return origin + QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
}

void clickAt(QPoint point, const char* button = "1")
{
    ASSERT_TRUE(xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", button}));
}

QImage grab(const QRect& rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

// Whether the window shows at full strength: no opacity set, or the largest one.
bool isFullyOpaque(unsigned long window)
{
    const QString opacity = windowProperty(window, "_NET_WM_WINDOW_OPACITY");
    return opacity.isEmpty() || opacity == "4294967295";
}

// The files in `folder` whose names end with `suffix`, save those still being written
// (hidden until they are whole).
std::vector<fs::path> wholeFilesEndingWith(const fs::path& folder, const std::string& suffix)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(suffix) && !name.starts_with(".")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The time of the last picture readable in `movie`, 0 when none is.
double recordedSeconds(const fs::path& movie)
{
    std::error_code error;
    if (!fs::is_regular_file(movie, error)) {
        return 0;
    }
    double last = 0;
    std::istringstream times(runFfprobe("-select_streams v:0 -show_entries packet=pts_time -of csv=p=0", movie));
    for (std::string line; std::getline(times, line);) {
        try {
            last = std::max(last, std::stod(line));
        } catch (const std::exception&) {
            // Not a time ("N/A"): the line says nothing of the pictures.
        }
    }
    return last;
}

// The topmost band of rows, a list row high, in which `after` differs from `before` along
// much of the width: a row of a list that lit up (a focus frame's lines are thinner).
std::optional<QRect> firstChangedBand(const QImage& before, const QImage& after)
{
    constexpr int minimumRowHeight = 8;
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    std::optional<QRect> band;
    for (int y = 0; y < after.height(); ++y) {
        int left = after.width();
        int changed = 0;
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                left = std::min(left, x);
                ++changed;
            }
        }
        if (changed > after.width() / 3) {
            band = band ? band->united(QRect(left, y, 1, 1)) : QRect(left, y, 1, 1);
        } else if (band && band->height() >= minimumRowHeight) {
            return band;
        } else {
            band.reset();
        }
    }
    return band && band->height() >= minimumRowHeight ? band : std::nullopt;
}

class FirstRecordingRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop_.isReady());
        fs::create_directories(exports_);
        app_.start();
    }

    void TearDown() override
    {
        if (app_.isRunning()) {
            app_.sendSignal(SIGTERM);
            EXPECT_EQ(app_.waitForExit(), 0) << app_.standardError().toStdString();
        }
    }

    // The application's first visible window whose whole title matches `title`; 0 when
    // none comes.
    unsigned long waitForWindow(const QString& title)
    {
        const auto window = app_.waitForWindow({"--name", "^" + title + "$"}, windowWait);
        EXPECT_TRUE(window) << title.toStdString() << "\n" << app_.standardError().toStdString();
        return window.value_or(0);
    }

    QRect frameOf(unsigned long window) { return windowGeometry(window).value_or(QRect()); }

    bool isShown(const QString& title) { return !app_.windows({"--name", "^" + title + "$"}).empty(); }

    int logCount(const QString& line) { return static_cast<int>(app_.standardError().count(line)); }

    DesktopSession desktop_;
    TrayHost tray_;
    TempDir scratch_;
    fs::path projects_ = scratch_.path() / "projects";
    fs::path exports_ = scratch_.path() / "exports";
    AppProcess app_{{.preferences = {{"version", 1},
                                     {"values",
                                      {{"recordingCountdown", preference("integer", 2)},
                                       {"projectsPath", preference("string", projects_.string())},
                                       {"exportFolder", preference("string", exports_.string())},
                                       {"exportFormat", preference("string", "MP4")}}}},
                     .realDialogs = true}};
};

} // namespace

TEST_F(FirstRecordingRoad, ShortcutRecordEditExportAndReopen)
{
    // At launch the control bar shows; the user closes it.
    const unsigned long launchBar = waitForWindow("Tavren Control Bar");
    ASSERT_NE(launchBar, 0u);
    clickAt(centreOf(controlBarLayout(16, {}).close, frameOf(launchBar).topLeft()));
    ASSERT_TRUE(waitUntil([&] { return !isShown("Tavren Control Bar"); }, windowWait));
    ASSERT_TRUE(xdotool({"mousemove", "960", "300"}));

    // The display shortcut, the pointer at rest: the bar comes fully opaque by itself (once
    // its fade ends without the pointer's help), with the display overlay.
    ASSERT_TRUE(xdotool({"key", "super+alt+1"}));
    const unsigned long bar = waitForWindow("Tavren Control Bar");
    ASSERT_NE(bar, 0u);
    const unsigned long overlay = waitForWindow("Tavren Display Overlay");
    ASSERT_NE(overlay, 0u);
    EXPECT_TRUE(waitUntil([&] { return isFullyOpaque(bar); }, windowWait))
        << windowProperty(bar, "_NET_WM_WINDOW_OPACITY").toStdString();

    // The countdown, then the recording.
    const QRect overlayFrame = frameOf(overlay);
    clickAt(overlayFrame.topLeft() + DisplayOverlayView::startButtonFrame(overlayFrame.size()).center());
    bool sawCountdown = false;
    unsigned long controls = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            sawCountdown = sawCountdown || isShown("Tavren Countdown");
            const auto panels = app_.windows({"--name", "^Tavren Recording Controls$"});
            controls = panels.empty() ? 0 : panels.front();
            return controls != 0;
        },
        windowWait))
        << app_.standardError().toStdString();
    EXPECT_TRUE(sawCountdown);
    // A second of recorded pictures on disk: the movie is written in fragments, readable
    // while it grows (a still desktop makes small ones, so its size says little).
    std::vector<fs::path> sessions;
    ASSERT_TRUE(waitUntil(
        [&] {
            sessions = wholeFilesEndingWith(projects_, ".tavren");
            return sessions.size() == 1 && recordedSeconds(sessions[0] / "screen.mov") >= 1.0;
        },
        windowWait))
        << app_.standardError().toStdString();
    const RecordingControlsLayout layout = RecordingControlsView::layoutUnderAnHour(false);
    clickAt(centreOf(layout.stop, frameOf(controls).topLeft()));

    // The editor opens on the new project, named in its title.
    const QString project = QString::fromStdString(sessions[0].stem().string());
    const unsigned long editor = waitForWindow(project + "(\\.tavren)? — Tavren");
    ASSERT_NE(editor, 0u);
    ASSERT_TRUE(waitUntil([&] { return logCount("Project loaded successfully") == 1; }, windowWait));
    EXPECT_TRUE(fs::is_regular_file(sessions[0] / "metadata.json"));

    // Export: the sheet's Export, then the save dialog's Save, both with Return.
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(editor)}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+e"}));
    const unsigned long sheet = waitForWindow("Export");
    ASSERT_NE(sheet, 0u);
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(sheet)}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "Return"}));
    const unsigned long saveDialog = waitForWindow("Save As");
    ASSERT_NE(saveDialog, 0u);
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(saveDialog)}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "Return"}));
    // The movie takes its name once it is whole.
    std::vector<fs::path> movies;
    ASSERT_TRUE(waitUntil([&] { return !(movies = wholeFilesEndingWith(exports_, ".mp4")).empty(); }, exportWait))
        << app_.standardError().toStdString();
    EXPECT_TRUE(runFfmpeg("-v error -xerror -i '" + movies[0].string() + "' -f null -")) << "the movie decodes";
    const double seconds = std::stod(runFfprobe("-show_entries format=duration -of csv=p=0", movies[0]));
    EXPECT_GT(seconds, 0.5);
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(sheet)}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !isShown("Export"); }, windowWait));

    // The editor closes; a later launch brings back the control bar, whose Ctrl+O shows
    // the open dialog on the projects folder. A double-click on the project opens it
    // (rather than going into its folder).
    const QString editorTitle = project + "(\\.tavren)? — Tavren";
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(editor)}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+w"}));
    ASSERT_TRUE(waitUntil([&] { return !isShown(editorTitle); }, windowWait));
    AppProcess again({.sessionOf = &app_, .realDialogs = true});
    again.start();
    EXPECT_EQ(again.waitForExit(), 0);
    const unsigned long barAgain = waitForWindow("Tavren Control Bar");
    ASSERT_NE(barAgain, 0u);
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(barAgain)}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+o"}));
    const unsigned long openDialog = waitForWindow("Select a Tavren project.*");
    ASSERT_NE(openDialog, 0u);
    const QRect dialog = frameOf(openDialog);
    // The list takes the keyboard from a click on its empty part, and Home picks its one
    // entry: the row that lights up is where the project lies.
    clickAt(dialog.center() + QPoint(60, 0));
    const QImage before = grab(dialog);
    ASSERT_TRUE(xdotool({"key", "Home"}));
    std::optional<QRect> row;
    ASSERT_TRUE(waitUntil([&] { return (row = firstChangedBand(before, grab(dialog))).has_value(); }, windowWait));
    const QPoint entry = dialog.topLeft() + QPoint(row->left() + 60, row->center().y());
    ASSERT_TRUE(xdotool({"mousemove", QString::number(entry.x()), QString::number(entry.y()), "click", "--repeat", "2",
                         "--delay", "80", "1"}));
    EXPECT_TRUE(waitUntil([&] { return !isShown("Select a Tavren project.*"); }, windowWait));
    EXPECT_TRUE(waitUntil([&] { return logCount("Project loaded successfully") == 2; }, windowWait))
        << app_.standardError().toStdString();
    EXPECT_NE(waitForWindow(editorTitle), 0u);
}
