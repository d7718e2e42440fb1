#include "ui/recording/ControlBarLayout.h"

#include "support/AppProcess.h"
#include "support/DesktopSession.h"
#include "support/MediaFixtures.h"
#include "support/PixelCount.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <csignal>

namespace tavren {
namespace {

using test::AppProcess;

// Every test runs the application on a desktop with a window manager, as a person would.
class Launch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop_.isReady()); }

private:
    test::DesktopSession desktop_;
};

const QStringList controlBar{"--name", "^Tavren Control Bar$"};
const QStringList permissionsWindow{"--name", "^Tavren - Permissions$"};
// "Tavren", or the open project's name before it.
const QStringList editorWindow{"--name", "^(.* )?Tavren$"};
const QStringList cameraBubble{"--name", "^Tavren Camera$"};
const QStringList settingsWindow{"--name", "^Tavren Settings$"};
// The fill of the permissions window's Continue button.
constexpr unsigned accentBlue = 0x3d7bfd;

// Another application's window takes the focus, then `window` of the app gets it back. The
// application counts as left only once it has noticed, which takes it a moment.
void leaveFor(const AppProcess& app, unsigned long window)
{
    const auto logged = [&] { return app.standardError().count("No longer active"); };
    const qsizetype left = logged();
    test::TestWindow elsewhere({.x = 1500, .y = 100, .title = "Elsewhere"});
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(elsewhere.id())}));
    ASSERT_TRUE(test::waitUntil([&] { return logged() > left; }, 30000)) << app.standardError().toStdString();
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(window)}));
}

// A click in the middle of `rect` of the control bar `bar` of `app`.
void clickOnTheBar(const AppProcess& app, unsigned long bar, const Rect& rect)
{
    // The bar takes its width once the device lists are in; its buttons stay put from then.
    ASSERT_TRUE(
        test::waitUntil([&] { return app.standardError().contains("refreshAvailableSources completed"); }, 30000));
    const std::optional<QRect> frame = test::windowGeometry(bar);
    ASSERT_TRUE(frame);
    const QPoint point = frame->topLeft() + QPointF(rect.x + rect.width / 2, rect.y + rect.height / 2).toPoint();
    ASSERT_TRUE(test::xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"}));
}

// A project folder "Demo.tavren" in `folder` with a short screen recording.
std::filesystem::path makeProject(const std::filesystem::path& folder)
{
    const std::filesystem::path project = folder / "Demo.tavren";
    std::filesystem::create_directories(project);
    EXPECT_TRUE(test::runFfmpeg("-f lavfi -i testsrc2=size=640x360:rate=30 -t 2 -pix_fmt yuv420p -c:v libx264 '"
                                + (project / "screen.mov").string() + "'"));
    return project;
}

nlohmann::json dialogTitles(const AppProcess& app)
{
    nlohmann::json titles = nlohmann::json::array();
    for (const auto& dialog : app.dialogs()) {
        titles.push_back(dialog.value("title", "") + " -> " + dialog.value("answer", nlohmann::json()).dump());
    }
    return titles;
}

TEST_F(Launch, StartsWithTheControlBarAndEndsOnSignal)
{
    AppProcess app({});
    QElapsedTimer clock;
    clock.start();
    app.start();
    const auto bar = app.waitForWindow(controlBar);
    ASSERT_TRUE(bar) << app.standardError().toStdString();
    // A figure for the report, not a verdict: busy machines are slower.
    std::printf("control bar mapped %lld ms after the start\n", static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(test::windowClass(*bar).value(1), "Tavren");
    EXPECT_TRUE(app.windows(permissionsWindow).empty());

    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
}

TEST_F(Launch, CtrlQOnTheControlBarQuits)
{
    AppProcess app({});
    app.start();
    const auto bar = app.waitForWindow(controlBar);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*bar)}));
    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+q"}));
    EXPECT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
}

TEST_F(Launch, WithoutScreenRecordingThePermissionsWindowLeadsToTheControlBar)
{
    AppProcess app({.answers = nlohmann::json{{"alert", {"Cancel"}}},
                    .permissions = nlohmann::json{{"screen", false}, {"microphone", true}, {"camera", true},
                                                  {"accessibility", true}}});
    app.start();
    const auto window = app.waitForWindow(permissionsWindow);
    ASSERT_TRUE(window) << app.standardError().toStdString();
    EXPECT_TRUE(app.windows(controlBar).empty());

    // Closing without the permission asks; "Cancel" keeps the window.
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*window)}));
    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+w"}));
    ASSERT_TRUE(test::waitUntil([&] { return !app.dialogs().empty(); }, 20000));
    const auto asked = app.dialogs().front();
    EXPECT_EQ(asked["title"], "Screen Recording Required");
    EXPECT_EQ(asked["message"], "Tavren can't record without Screen Recording permission. Would you like to quit the app?");
    EXPECT_EQ(asked["buttons"], (nlohmann::json{"Quit", "Cancel"}));
    EXPECT_TRUE(app.isRunning());
    EXPECT_FALSE(app.windows(permissionsWindow).empty());

    // Allowed now in the settings (and only that: the other three fall to the real probes,
    // so coming back alone does not complete onboarding). Coming back to the application
    // reads the permissions again and Continue takes the place of the instruction.
    app.setPermissions({{"screen", true}});
    ASSERT_NO_FATAL_FAILURE(leaveFor(app, *window));
    const QRect frame = *test::windowGeometry(*window);
    // The Continue button fills the footer's width above its 32-point margin.
    const QPoint continueButton(frame.center().x(), frame.bottom() - 32 - 22);
    ASSERT_TRUE(test::waitUntil([&] {
        const QImage pixel = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, continueButton.x(), continueButton.y(), 1, 1)
                                 .toImage();
        return test::pixelsUnlike(pixel, pixel.rect(), accentBlue) == 0;
    }, 30000)) << app.standardError().toStdString();
    ASSERT_TRUE(test::xdotool(
        {"mousemove", QString::number(continueButton.x()), QString::number(continueButton.y()), "click", "1"}));
    ASSERT_TRUE(test::waitUntil([&] { return app.windows(permissionsWindow).empty(); }, 30000))
        << dialogTitles(app).dump() << app.standardError().toStdString();
    EXPECT_TRUE(app.waitForWindow(controlBar));
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0);
}

TEST_F(Launch, ACameraAllowedInTheSettingsShowsItsBubbleOnReturn)
{
    AppProcess app({.preferences = {{"version", 1},
                                    {"values",
                                     {{"isCameraEnabled", {{"type", "bool"}, {"value", true}}},
                                      {"selectedCameraID", {{"type", "string"}, {"value", "test-camera:640x480"}}}}}},
                    .permissions = nlohmann::json{{"screen", true}, {"microphone", true}, {"camera", false},
                                                  {"accessibility", true}}});
    app.start();
    const auto bar = app.waitForWindow(controlBar);
    ASSERT_TRUE(bar) << app.standardError().toStdString();
    EXPECT_TRUE(app.windows(cameraBubble).empty());

    app.setPermissions(nlohmann::json{{"screen", true}, {"microphone", true}, {"camera", true}, {"accessibility", true}});
    ASSERT_NO_FATAL_FAILURE(leaveFor(app, *bar));
    EXPECT_TRUE(app.waitForWindow(cameraBubble, 30000)) << app.standardError().toStdString();
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0);
}

TEST_F(Launch, ASecondLaunchHandsItsFolderToTheFirstAndEnds)
{
    AppProcess first({});
    first.start();
    ASSERT_TRUE(first.waitForWindow(controlBar));

    const test::TempDir folders;
    std::filesystem::create_directories(folders / "Holiday.tavren");   // no screen.mov
    AppProcess second({.arguments = {QString::fromStdString((folders / "Holiday.tavren").string())},
                       .sessionOf = &first});
    second.start();
    EXPECT_EQ(second.waitForExit(), 0) << second.standardError().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !first.dialogs().empty(); }, 20000));
    EXPECT_EQ(first.dialogs().front()["title"], "Invalid Project");
    EXPECT_EQ(first.dialogs().front()["message"],
              "\"Holiday.tavren\" is not a Tavren project, or its screen recording is missing.");

    // Ctrl+W leaves the bar alone (it has no close control for the key to press); the
    // settings opened by the next key show that both keys have been handled.
    const auto bar = first.waitForWindow(controlBar);
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*bar)}));
    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+w", "ctrl+comma"}));
    ASSERT_TRUE(first.waitForWindow(settingsWindow));
    EXPECT_FALSE(first.windows(controlBar).empty());
    // Its own close button closes it.
    ASSERT_NO_FATAL_FAILURE(clickOnTheBar(first, *bar, controlBarLayout(16, {}).close));
    ASSERT_TRUE(test::waitUntil([&] { return first.windows(controlBar).empty(); }, 20000));

    // Without arguments: a reopen, which shows the control bar again.
    AppProcess third({.sessionOf = &first});
    third.start();
    EXPECT_EQ(third.waitForExit(), 0);
    EXPECT_TRUE(first.waitForWindow(controlBar));
    first.sendSignal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
}

TEST_F(Launch, AHandedOverProjectOpensInTheEditorAndQuittingSavesItsEdits)
{
    const test::TempDir folders;
    const std::filesystem::path project = makeProject(folders.path());

    AppProcess app({.arguments = {QString::fromStdString(project.string())}});
    app.start();
    const auto window = app.waitForWindow(editorWindow);
    ASSERT_TRUE(window) << app.standardError().toStdString();
    // The editor and the recording interface never show together.
    EXPECT_TRUE(app.windows(controlBar).empty());
    ASSERT_TRUE(test::waitUntil([&] { return app.standardError().contains("Project loaded successfully"); }, 30000))
        << app.standardError().toStdString();
    EXPECT_FALSE(std::filesystem::exists(project / "editor-state.json")) << "opening alone writes nothing";

    // Launched again without a folder, as from the desktop's menu: the editor comes to the
    // front, and the recording interface stays away.
    {
        test::TestWindow elsewhere({.x = 1500, .y = 100, .title = "Elsewhere"});
        ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(elsewhere.id())}));
        AppProcess again({.sessionOf = &app});
        again.start();
        EXPECT_EQ(again.waitForExit(), 0);
        EXPECT_TRUE(test::waitUntil([&] { return test::activeWindow() == window; }, 30000));
        EXPECT_TRUE(app.windows(controlBar).empty());
    }

    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*window)}));
    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+q"}));
    EXPECT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(project / "editor-state.json"));
}

TEST_F(Launch, TheApplicationMenuSaysWhatItDoesAndLeavesCtrlHAndCtrlMToTheDesktop)
{
    const test::TempDir folders;
    const std::filesystem::path project = makeProject(folders.path());
    AppProcess app({.arguments = {QString::fromStdString(project.string())}});
    app.start();
    const auto editor = app.waitForWindow(editorWindow);
    ASSERT_TRUE(editor) << app.standardError().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return app.standardError().contains("Project loaded successfully"); }, 30000));

    // Ctrl+H and Ctrl+M are not the application's on this desktop: nothing hides or
    // minimises. The settings opened by the next key show that both have been handled.
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*editor)}));
    ASSERT_TRUE(test::xdotool({"key", "--clearmodifiers", "ctrl+h", "ctrl+m", "ctrl+comma"}));
    const auto settings = app.waitForWindow(settingsWindow);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(test::isViewable(*editor));
    EXPECT_FALSE(test::windowStates(*editor).contains("_NET_WM_STATE_HIDDEN"));
    // Escape closes the settings again.
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*settings)}));
    ASSERT_TRUE(test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(test::waitUntil([&] { return app.windows(settingsWindow).empty(); }, 20000));

    // The application menu, the first of the editor's menu bar, by its items' order.
    const auto chooseFromTheApplicationMenu = [&](int downs) {
        ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*editor)}));
        const QRect frame = *test::windowGeometry(*editor);
        ASSERT_TRUE(test::xdotool({"mousemove", QString::number(frame.x() + 20), QString::number(frame.y() + 10),
                                   "click", "1"}));
        QStringList keys{"key", "--delay", "150"};
        for (int down = 0; down < downs; ++down) {
            keys << "Down";
        }
        ASSERT_TRUE(test::xdotool(keys << "Return"));
    };
    // "Check for updates...": no claim of a check, but where updates come from, as a notice.
    chooseFromTheApplicationMenu(2);
    ASSERT_TRUE(test::waitUntil([&] { return !app.dialogs().empty(); }, 20000)) << app.standardError().toStdString();
    const auto updates = app.dialogs().back();
    EXPECT_EQ(updates["title"], "Updates Come with Your System");
    EXPECT_EQ(updates["icon"], "information");
    EXPECT_NE(updates["message"].get<std::string>().find("package manager"), std::string::npos);
    // "What's new in this version?": the notes that ship with the application, in a window.
    chooseFromTheApplicationMenu(3);
    EXPECT_TRUE(app.waitForWindow({"--name", "^What's New in Tavren$"})) << dialogTitles(app).dump();
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0);
}

TEST_F(Launch, AGrantWithoutADesktopSettingsApplicationSaysWhatToDoInstead)
{
    // No settings application is installed on the test desktop.
    AppProcess app({.permissions = nlohmann::json{{"screen", false}, {"microphone", true}, {"camera", true},
                                                  {"accessibility", true}}});
    app.start();
    const auto window = app.waitForWindow(permissionsWindow);
    ASSERT_TRUE(window) << app.standardError().toStdString();
    ASSERT_TRUE(test::xdotool({"windowactivate", "--sync", QString::number(*window)}));
    // The one Grant button (the screen recording row's) is the only accent-blue pill at the
    // rows' right end (the header's blue shield stands in the middle).
    std::optional<QPoint> grant;
    ASSERT_TRUE(test::waitUntil([&] {
        const QRect frame = *test::windowGeometry(*window);
        const QImage picture =
            QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        QRect pill;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = picture.width() * 7 / 10; x < picture.width(); ++x) {
                if (test::pixelsUnlike(picture, QRect(x, y, 1, 1), accentBlue) == 0) {
                    pill |= QRect(x, y, 1, 1);
                }
            }
        }
        if (pill.width() < 20 || pill.height() < 10) {
            return false;
        }
        grant = frame.topLeft() + pill.center();
        return true;
    }, 30000));
    ASSERT_TRUE(test::xdotool({"mousemove", QString::number(grant->x()), QString::number(grant->y()), "click", "1"}));
    ASSERT_TRUE(test::waitUntil([&] { return !app.dialogs().empty(); }, 20000)) << app.standardError().toStdString();
    const auto told = app.dialogs().front();
    EXPECT_EQ(told["title"], "No Settings Application");
    EXPECT_EQ(told["icon"], "information");
    EXPECT_NE(told["message"].get<std::string>().find("X11"), std::string::npos) << told.dump();
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0);
}

TEST_F(Launch, AProjectNamedRelativeToALaterLaunchsFolderOpens)
{
    AppProcess first({});
    first.start();
    ASSERT_TRUE(first.waitForWindow(controlBar));

    const test::TempDir folders;
    makeProject(folders.path());
    AppProcess second({.arguments = {"Demo.tavren"}, .sessionOf = &first, .workingDirectory = folders.path()});
    second.start();
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_TRUE(first.waitForWindow(editorWindow, 30000)) << dialogTitles(first).dump();
    EXPECT_TRUE(first.dialogs().empty()) << dialogTitles(first).dump();
    first.sendSignal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
}

} // namespace
} // namespace tavren
