// A shortcut recorded in the settings window works at once: through the real application
// and real keys, a new combination for "record entire display" is recorded on the
// Shortcuts page, then pressed while another application has the keyboard, and the display
// overlay it opens leads to a running recording.
#include "ui/recording/DisplayOverlayView.h"
#include "ui/shell/SettingsTabs.h"
#include "ui/shell/ShortcutsSettings.h"

#include "support/AppProcess.h"
#include "support/DesktopSession.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>

using namespace tavren;
using namespace tavren::test;

namespace {

namespace fs = std::filesystem;

// Generous: the machine may be busy with other builds and tests.
constexpr int windowWait = 60000;

void clickAt(QPoint point)
{
    ASSERT_TRUE(xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"}));
}

// The inside of the application's first visible window titled `title`, frame excluded.
QRect waitForFrame(const AppProcess& app, const QString& title)
{
    const auto window = app.waitForWindow({"--name", "^" + title + "$"}, windowWait);
    EXPECT_TRUE(window) << title.toStdString() << "\n" << app.standardError().toStdString();
    return window ? windowGeometry(*window).value_or(QRect()) : QRect();
}

// The stored combination of "record entire display", none while nothing is stored.
std::optional<nlohmann::json> storedDisplayShortcut(const AppProcess& app)
{
    std::ifstream file(app.preferencesFile());
    const auto document = nlohmann::json::parse(file, nullptr, false);
    if (document.is_discarded() || !document.contains("values") || !document["values"].contains("shortcut_recordDisplay")) {
        return std::nullopt;
    }
    const std::string encoded = document["values"]["shortcut_recordDisplay"].value("value", "");
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(encoded));
    return nlohmann::json::parse(decoded.toStdString(), nullptr, false);
}

bool holdsARecording(const fs::path& projects)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(projects, error)) {
        if (entry.path().extension() == ".tavren" && fs::exists(entry.path() / "screen.mov")) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(SettingsShortcutRoad, ARecordedShortcutStartsTheDisplayRecordingFromAnotherApplication)
{
    DesktopSession desktop;
    ASSERT_TRUE(desktop.isReady());
    TempDir scratch;
    const fs::path projects = scratch / "projects";
    AppProcess app({.preferences = {{"version", 1},
                                    {"values",
                                     {{"recordingCountdown", {{"type", "integer"}, {"value", 1}}},
                                      {"projectsPath", {{"type", "string"}, {"value", projects.string()}}}}}}});
    app.start();

    // Settings opens from the control bar's menu shortcut.
    const auto bar = app.waitForWindow({"--name", "^Tavren Control Bar$"}, windowWait);
    ASSERT_TRUE(bar) << app.standardError().toStdString();
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(*bar)}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+comma"}));
    const QRect settings = waitForFrame(app, "Tavren Settings");
    ASSERT_FALSE(settings.isEmpty());
    EXPECT_EQ(settings.width(), settings_geometry::windowWidth);

    clickAt(settings.topLeft() + settings_geometry::tabButtonFrame(SettingsTab::shortcuts).center());
    const QRect keyBox = ShortcutsSettingsModel::keyBoxFrame(ShortcutAction::recordDisplay, settings.width())
                             .translated(settings.topLeft() + QPoint(0, settings_geometry::pageTop));
    // The page may take a moment to replace the General one; the key box answers once it is there.
    ASSERT_TRUE(waitUntil([&] {
        clickAt(keyBox.center());
        xdotool({"key", "ctrl+shift+d"});
        return storedDisplayShortcut(app).has_value();
    }, windowWait)) << app.standardError().toStdString();
    // D with Control and Shift.
    EXPECT_EQ(*storedDisplayShortcut(app), (nlohmann::json{{"keyCode", 2}, {"modifiers", 0x60000}}));

    // Another application has the keyboard.
    TestWindow other({.x = 100, .y = 100, .width = 400, .height = 300, .rgb = 0x884422, .title = "Other application"});
    other.sync();
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Other application$", "windowactivate",
                         "--sync"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+d"}));
    const QRect overlay = waitForFrame(app, "Tavren Display Overlay");
    ASSERT_FALSE(overlay.isEmpty());

    clickAt(overlay.topLeft() + DisplayOverlayView::startButtonFrame(overlay.size()).center());
    EXPECT_TRUE(waitForFrame(app, "Tavren Recording Controls").isValid());
    EXPECT_TRUE(waitUntil([&] { return holdsARecording(projects); }, windowWait));

    // Quitting stops and keeps the recording.
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
    EXPECT_TRUE(holdsARecording(projects));
}
