// The road of an export through the real application, driven only by the keyboard and the
// mouse: a generated project opens in the editor, Ctrl+E brings the export sheet, the form's
// choices are made, the save dialog (answered by the test hooks) names the file, and the
// sheet's faces are read back from the screen while the file appears on disk.
#include "support/AppProcess.h"
#include "support/DesktopSession.h"
#include "support/MediaFixtures.h"
#include "support/PixelCount.h"
#include "support/TempDir.h"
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
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using namespace tavren;
using namespace tavren::test;

namespace {

namespace fs = std::filesystem;

// Generous: the machine may be busy with other builds and tests, and the build is sanitized.
constexpr int windowWait = 60000;
constexpr int exportWait = 240000;

// "Tavren", or the open project's name before it.
const QStringList editorWindow{"--name", "^(.* )?Tavren$"};
const QStringList exportSheet{"--name", "^Export$"};

// The sheet's widths: the MP4 form, the GIF form, and every face after it.
constexpr int formWidth = 760;
constexpr int gifFormWidth = 460;
constexpr int faceWidth = 340;
// What an export leaves in the temporary folder while it runs: its work folder, the folder
// a replaced file waits in, and the older single-file staging.
const char* const workFolderPrefix = "tavren-export-";
const std::vector<std::string> leftoverPrefixes{workFolderPrefix, "tavren-replace-", "temp_video_"};
// The completion face's check mark and the control background of the sheet's buttons.
constexpr unsigned checkMarkGreen = 0x32c25b;
constexpr unsigned buttonBackground = 0x2a2a2f;

QImage grab(const QRect& rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

int pixelsLike(const QImage& image, unsigned rgb)
{
    return image.width() * image.height() - pixelsUnlike(image, image.rect(), rgb, 24);
}

std::string probe(const fs::path& file, const std::string& entries)
{
    std::string text = runFfprobe("-select_streams v:0 -count_frames -show_entries " + entries
                                      + " -of default=noprint_wrappers=1:nokey=1",
                                  file);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Every file and folder in `folder` whose name starts with one of `prefixes`.
std::vector<std::string> leftovers(const fs::path& folder, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> found;
    if (!fs::exists(folder)) {
        return found;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& prefix : prefixes) {
            if (name.rfind(prefix, 0) == 0) {
                found.push_back(name);
            }
        }
    }
    return found;
}

nlohmann::json storedPreference(const AppProcess& app, const std::string& key)
{
    std::ifstream in(app.preferencesFile());
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.contains("values") || !document["values"].contains(key)) {
        return nullptr;
    }
    return document["values"][key].value("value", nlohmann::json());
}

nlohmann::json textPreference(const std::string& value)
{
    return {{"type", "string"}, {"value", value}};
}

// A project folder holding a generated screen recording of `seconds` seconds, the
// application opening it with the export choices a test gives, and the folder the save
// dialog answers point into.
class ExportRoad : public ::testing::Test {
protected:
    void open(double seconds, nlohmann::json preferences, nlohmann::json answers)
    {
        ASSERT_TRUE(desktop_.isReady());
        fs::create_directories(project_);
        fs::create_directories(exports_);
        ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=size=640x360:rate=30 -t " + std::to_string(seconds)
                              + " -pix_fmt yuv420p -c:v libx264 '" + (project_ / "screen.mov").string() + "'"));
        app_ = std::make_unique<AppProcess>(AppProcess::Options{
            .preferences = {{"version", 1}, {"values", std::move(preferences)}},
            .answers = std::move(answers),
            .arguments = {QString::fromStdString(project_.string())},
            .temporaryFolder = scratch_ / "tmp"});
        app_->start();
        const auto window = app_->waitForWindow(editorWindow, windowWait);
        ASSERT_TRUE(window) << app_->standardError().toStdString();
        editor_ = *window;
        ASSERT_TRUE(waitUntil([&] { return app_->standardError().contains("Project loaded successfully"); },
                              windowWait))
            << app_->standardError().toStdString();
    }

    void TearDown() override
    {
        if (app_ && app_->isRunning()) {
            app_->sendSignal(SIGTERM);
            EXPECT_EQ(app_->waitForExit(), 0) << app_->standardError().toStdString();
        }
    }

    // Ctrl+E on the editor window; the sheet's window, with the keyboard, once it has the
    // width of the form of the stored format.
    unsigned long openSheet(int width = formWidth)
    {
        EXPECT_TRUE(xdotool({"windowactivate", "--sync", QString::number(editor_)}));
        EXPECT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+e"}));
        const auto sheet = app_->waitForWindow(exportSheet, windowWait);
        EXPECT_TRUE(sheet) << app_->standardError().toStdString();
        if (!sheet) {
            return 0;
        }
        EXPECT_TRUE(waitUntil([&] { return sheetFrame(*sheet).width() == width; }, windowWait))
            << sheetFrame(*sheet).width();
        EXPECT_TRUE(xdotool({"windowactivate", "--sync", QString::number(*sheet)}));
        return *sheet;
    }

    static QRect sheetFrame(unsigned long sheet) { return windowGeometry(sheet).value_or(QRect()); }

    void key(const QString& keys) { ASSERT_TRUE(xdotool({"key", "--clearmodifiers", keys})); }

    // Waits for the preference the form stores at once.
    void waitForStored(const std::string& key, const std::string& value)
    {
        EXPECT_TRUE(waitUntil([&] { return storedPreference(*app_, key) == value; }, windowWait))
            << key << " stays " << storedPreference(*app_, key).dump();
    }

    // The progress face comes (the sheet narrows), then the completion face's check mark.
    void waitForCompletion(unsigned long sheet)
    {
        ASSERT_TRUE(waitUntil([&] { return sheetFrame(sheet).width() == faceWidth; }, windowWait));
        ASSERT_TRUE(waitUntil([&] { return pixelsLike(grab(sheetFrame(sheet)), checkMarkGreen) > 400; }, exportWait))
            << app_->standardError().toStdString();
    }

    void dismissSheet()
    {
        key("Escape");
        EXPECT_TRUE(waitUntil([&] { return app_->windows(exportSheet).empty(); }, windowWait));
    }

    DesktopSession desktop_;
    TempDir scratch_;
    fs::path project_ = scratch_.path() / "Demo.tavren";
    fs::path exports_ = scratch_.path() / "exports";
    std::unique_ptr<AppProcess> app_;
    unsigned long editor_ = 0;
};

} // namespace

TEST_F(ExportRoad, MP4AndThenGIFRunToCompletionAndPlay)
{
    const fs::path movie = exports_ / "Demo.mp4";
    const fs::path animation = exports_ / "Demo.gif";
    // Stored choices other than the ones the test makes, so the keys have work to do.
    open(3, {{"exportFormat", textPreference("GIF")}, {"exportMP4OutputSize", textPreference("720p")}},
         {{"savePanel", {movie.string(), animation.string()}}});
    ASSERT_FALSE(HasFatalFailure());

    unsigned long sheet = openSheet(gifFormWidth);
    ASSERT_NE(sheet, 0u);
    // The format picker has the keyboard first; the size picker is two stops further.
    key("Left");
    waitForStored("exportFormat", "MP4");
    key("Tab");
    key("Tab");
    key("Right");
    waitForStored("exportMP4OutputSize", "1080p");
    key("Return");
    waitForCompletion(sheet);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fs::is_regular_file(movie));
    EXPECT_TRUE(runFfmpeg("-v error -xerror -i '" + movie.string() + "' -f null -")) << "the movie decodes";
    EXPECT_EQ(probe(movie, "stream=width,height,nb_read_frames"), "1920 1080 90 ");
    const double seconds = std::stod(runFfprobe("-show_entries format=duration -of csv=p=0", movie));
    EXPECT_NEAR(seconds, 3.0, 0.05);
    const auto asked = app_->dialogs();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front()["kind"], "savePanel");
    EXPECT_TRUE(asked.front()["title"].get<std::string>().ends_with(".mp4")) << asked.front().dump();
    EXPECT_EQ(storedPreference(*app_, "exportFolder"), exports_.string());
    dismissSheet();

    // A look into the menus enables their Export item; Ctrl+E still opens the sheet.
    const QRect window = windowGeometry(editor_).value_or(QRect());
    ASSERT_TRUE(xdotool({"mousemove", QString::number(window.left() + 16), QString::number(window.top() + 10),
                         "click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return app_->windows({"--class", "Tavren"}).size() > 1; }, windowWait));
    key("Escape");
    sheet = openSheet();
    ASSERT_NE(sheet, 0u);
    key("Right");
    waitForStored("exportFormat", "GIF");
    key("Return");
    waitForCompletion(sheet);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fs::is_regular_file(animation));
    // 854 x 480 for the 16:9 canvas, 15 frames a second.
    EXPECT_EQ(probe(animation, "stream=width,height,nb_read_frames"), "854 480 45 ");
    dismissSheet();
    EXPECT_TRUE(leftovers(exports_, {"."}).empty());
    EXPECT_TRUE(leftovers(scratch_ / "tmp", leftoverPrefixes).empty());
}

TEST_F(ExportRoad, CancelFromTheProgressFaceLeavesNoFileAndNoStagingFolder)
{
    const fs::path movie = exports_ / "Long.mp4";
    open(60, nlohmann::json::object(), {{"savePanel", {movie.string()}}});
    ASSERT_FALSE(HasFatalFailure());

    const unsigned long sheet = openSheet();
    ASSERT_NE(sheet, 0u);
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return sheetFrame(sheet).width() == faceWidth; }, windowWait));
    // The export is at work: its staging folder is there.
    ASSERT_TRUE(waitUntil([&] { return !leftovers(scratch_ / "tmp", {workFolderPrefix}).empty(); }, windowWait));

    // Cancel is the face's only button, at the bottom in the middle: found by its colour
    // from the bottom up.
    const QRect frame = sheetFrame(sheet);
    const QImage face = grab(frame);
    std::optional<int> buttonBottom;
    for (int y = face.height() - 1; y >= 0 && !buttonBottom; --y) {
        if (pixelsUnlike(face, QRect(face.width() / 2, y, 1, 1), buttonBackground, 6) == 0) {
            buttonBottom = y;
        }
    }
    ASSERT_TRUE(buttonBottom) << "no button on the progress face";
    ASSERT_TRUE(xdotool({"mousemove", QString::number(frame.center().x()),
                         QString::number(frame.top() + *buttonBottom - 6), "click", "1"}));

    EXPECT_TRUE(waitUntil([&] { return app_->windows(exportSheet).empty(); }, windowWait));
    // The road tears its writer down in its own time; then its staging folder goes.
    EXPECT_TRUE(waitUntil([&] { return leftovers(scratch_ / "tmp", leftoverPrefixes).empty(); },
                          windowWait))
        << ::testing::PrintToString(leftovers(scratch_ / "tmp", leftoverPrefixes));
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(leftovers(exports_, {""}).empty());
    EXPECT_TRUE(app_->isRunning());
}

TEST_F(ExportRoad, TerminationDuringAnExportEndsWithNothingHalfWrittenAndTheEditsSaved)
{
    const fs::path movie = exports_ / "Long.mp4";
    open(60, nlohmann::json::object(), {{"savePanel", {movie.string()}}});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(fs::exists(project_ / "editor-state.json"));

    const unsigned long sheet = openSheet();
    ASSERT_NE(sheet, 0u);
    key("Return");
    ASSERT_TRUE(waitUntil([&] { return sheetFrame(sheet).width() == faceWidth; }, windowWait));
    ASSERT_TRUE(waitUntil([&] { return !leftovers(scratch_ / "tmp", {workFolderPrefix}).empty(); }, windowWait));

    // Nobody answers a termination signal: the process ends without asking.
    app_->sendSignal(SIGTERM);
    EXPECT_EQ(app_->waitForExit(), 0) << app_->standardError().toStdString();
    EXPECT_EQ(app_->dialogs().size(), 1u) << "only the save dialog was shown";
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(leftovers(exports_, {""}).empty());
    EXPECT_TRUE(leftovers(scratch_ / "tmp", leftoverPrefixes).empty())
        << ::testing::PrintToString(leftovers(scratch_ / "tmp", leftoverPrefixes));
    EXPECT_TRUE(fs::is_regular_file(project_ / "editor-state.json"));
}
