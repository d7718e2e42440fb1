// The recording manager between recordings, on fake recorders and a layout of the test's
// choosing: error texts, the notification rule, the session folder, capture
// configurations, metadata, tracking rectangles, sources, devices and the level meter.
#include "RecordingFakes.h"

#include "capture/CameraError.h"
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "recording/RecordingError.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tavren;
using namespace tavren::test;
using Field = RecordingManager::Field;
using Source = AppState::RecordingSource;

namespace {

// Counts the manager's change notices by field, so that tests can tell a real change from an equal
// value stored again.
class RecordingManagerSetUpTest : public ::testing::Test, public RecordingManagerFixture {
protected:
    RecordingManagerSetUpTest()
    {
        // The manager already exists here, because the fixture base class is constructed before
        // this body runs. Notices sent during its own construction are therefore not counted.
        QObject::connect(manager.get(), &RecordingManager::changed, [this](Field field) { ++notices[field]; });
    }

    // Runs the task to its end and hands back the result. An error in the task comes out of this
    // call, which the tests that expect a throw rely on.
    CaptureConfiguration configuration(int frameRate = 60) { return finish(manager->makeCaptureConfiguration(frameRate, false)); }

    // Reading a field that was never announced creates an entry of 0, so tests can compare with 0
    // directly.
    std::map<Field, int> notices;
};

// errorDescription and what must give the same text, so that code catching std::exception shows
// the same message as code that knows the type.
TEST(RecordingErrorTest, MessagesOfEveryCase)
{
    const std::vector<std::pair<RecordingError, std::string>> cases{
        {RecordingError::windowNotFound(42), "Window 42 not found. The window may have been closed."},
        {RecordingError::recordingFailed("No session URL"), "Recording failed: No session URL"},
        {RecordingError::permissionDenied(), "Screen recording permission is required"},
        {RecordingError::noDisplaySelected(), "Please select a display to record"},
        {RecordingError::noWindowSelected(), "Please select a window to record"},
        {RecordingError::noAreaSelected(), "Please select an area to record"},
        {RecordingError::alreadyRecording(), "A recording is already in progress"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.errorDescription(), text);
        EXPECT_STREQ(error.what(), text.c_str());
    }
}

TEST_F(RecordingManagerSetUpTest, EqualValuesNotifyNobodyWhileMetadataAlwaysDoes)
{
    const std::vector<CameraDevice> cameras{{"cam-1", "Front", CameraDeviceType::builtInWideAngle}};
    camera->cameras = cameras;
    appState.setHasCameraPermission(true);
    manager->updateDeviceNames();
    manager->updateDeviceNames(); // the same list again
    // The second update found an equal list and stayed silent. Adding a camera makes the list
    // differ, and the count goes to 2.
    EXPECT_EQ(notices[Field::availableCameras], 1);
    camera->cameras.push_back({"cam-2", "USB", CameraDeviceType::external});
    manager->updateDeviceNames();
    EXPECT_EQ(notices[Field::availableCameras], 2);

    // Stopping a meter that never ran assigns nothing to the empty timer field.
    manager->stopMicrophoneMonitoring();
    EXPECT_EQ(notices[Field::monitoringTimer], 0);
    appState.setHasMicrophonePermission(true);
    manager->startMicrophoneMonitoring();
    EXPECT_EQ(notices[Field::monitoringTimer], 1);

    // The start stores the metadata; an equal session folder is stored silently.
    preferences.set(RecordingManager::projectsPathKey, (folder / "Projects").string());
    // The folder name comes from the fake clock, which does not move between the two calls. Both
    // produce the same path, so the second is neither an error nor a change.
    manager->createSessionFolder();
    manager->createSessionFolder(); // same millisecond on the fake clock
    EXPECT_EQ(notices[Field::currentSessionURL], 1);
}

TEST_F(RecordingManagerSetUpTest, SessionFolderIsNamedAfterTheMillisecondInTheProjectsFolder)
{
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The cast cuts the fraction, so the name holds whole milliseconds since the Unix epoch. The
    // expected name has to be computed in the same way as the manager's.
    const std::string milliseconds = std::to_string(static_cast<std::int64_t>(Date{clock->wall}.unixSeconds() * 1000));
    struct Case {
        std::optional<std::string> stored;
        std::filesystem::path expectedProjects;
    };
    // Without a stored path the projects go to a documents folder, which the fixture places inside
    // the test's folder. A leading "~" stands for the real home directory, so that case uses a
    // name with the milliseconds in it to keep clear of existing folders.
    const std::vector<Case> cases{
        {std::nullopt, folder / "Documents" / "Tavren Projects"},
        {"", folder / "Documents" / "Tavren Projects"},
        {(folder / "Deep" / "Nested").string(), folder / "Deep" / "Nested"},
        {"~/tavren-recording-test-" + milliseconds, std::filesystem::path(home) / ("tavren-recording-test-" + milliseconds)},
    };
    for (const Case& c : cases) {
        // The preference outlives a round, so the case without a stored path has to remove it
        // rather than leave it alone.
        if (c.stored) {
            preferences.set(RecordingManager::projectsPathKey, *c.stored);
        } else {
            preferences.remove(RecordingManager::projectsPathKey);
        }
        const std::filesystem::path screenURL = manager->createSessionFolder();
        const std::filesystem::path session = c.expectedProjects / ("recording-" + milliseconds + ".tavren");
        EXPECT_EQ(screenURL, session / "screen.mov");
        EXPECT_EQ(manager->currentSessionURL(), session);
        EXPECT_TRUE(std::filesystem::is_directory(session));
        // The call returns where the screen recording will go but makes just the folder; the file
        // itself is left to the recorder.
        EXPECT_FALSE(std::filesystem::exists(screenURL));
        // An existing folder of that name is accepted.
        EXPECT_NO_THROW(manager->createSessionFolder());
    }
    // The last case lies in the real home directory and not in the test's folder, so it is removed
    // by hand. It has to stay the last entry of the list for this line to hit it.
    std::filesystem::remove_all(cases.back().expectedProjects);
}

TEST_F(RecordingManagerSetUpTest, SessionFolderThatCannotBeMadeNamesTheFolderAndThrows)
{
    const std::filesystem::path blocker = folder / "file";
    // The temporary stream is closed at the end of the statement, so an ordinary file now stands
    // where a folder would be needed. No folder can be made below it.
    std::ofstream(blocker) << "x";
    preferences.set(RecordingManager::projectsPathKey, (blocker / "Projects").string());
    EXPECT_THROW(manager->createSessionFolder(), FileError);
    // When the projects folder already fails, no session folder has been chosen yet and the field
    // stays empty.
    EXPECT_FALSE(manager->currentSessionURL());

    // The projects folder exists but the session folder cannot be made in it.
    preferences.set(RecordingManager::projectsPathKey, blocker.string());
    EXPECT_THROW(manager->createSessionFolder(), FileError);
    // Here the session folder is stored before the attempt to create it, so it is set in spite of
    // the exception and tells which folder was meant.
    ASSERT_TRUE(manager->currentSessionURL());
    EXPECT_EQ(manager->currentSessionURL()->parent_path(), blocker);
}

TEST_F(RecordingManagerSetUpTest, FrameRateFallsBackToSixtyBelowOne)
{
    // The configuration needs a display before it gets as far as returning a frame rate.
    appState.setSelectedDisplayID(1);
    for (const auto& [stored, expected] : std::vector<std::pair<int, int>>{{0, 60}, {-5, 60}, {1, 1}, {30, 30}}) {
        EXPECT_EQ(configuration(stored).frameRate, expected) << stored;
    }
}

// Covers both halves of a display recording: which display is used when none is chosen, and where
// its pixel size comes from.
TEST_F(RecordingManagerSetUpTest, DisplayConfigurationUsesTheModeAndPicksTheFirstDisplay)
{
    screen->displays = {ShareableDisplay{7, "HDMI-1", {}, 60}, ShareableDisplay{1, "eDP-1", {}, 60}};
    finish(manager->refreshAvailableSources());
    // This has to come after the refresh, because a refresh picks a display itself when none is
    // chosen.
    appState.setSelectedDisplayID(std::nullopt);
    const CaptureConfiguration chosen = configuration();
    // No display chosen: the first listed one is chosen and stored; it has no mode here.
    EXPECT_EQ(chosen.displayID, 7u);
    EXPECT_EQ(appState.selectedDisplayID(), 7u);
    // Display 7 is listed by the recorder but has no mode in the screen layout, so the size falls
    // back to 1920 by 1080.
    EXPECT_EQ(std::make_pair(chosen.width, chosen.height), std::make_pair(1920, 1080));
    EXPECT_FALSE(chosen.cropRect);
    EXPECT_FALSE(chosen.windowID);

    appState.setSelectedDisplayID(1);
    const CaptureConfiguration retina = configuration();
    // The pixel size of the mode, not its size in points, which is half as large on this screen.
    EXPECT_EQ(std::make_pair(retina.width, retina.height), std::make_pair(2880, 1800));

}

// No refresh has run, so the manager's own list of displays is still empty and there is no first
// one to fall back on.
TEST_F(RecordingManagerSetUpTest, NoDisplayAtAllFailsTheDisplayConfiguration)
{
    appState.setSelectedSource(std::nullopt); // counts as a display recording
    try {
        configuration();
        FAIL() << "no error";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.which(), RecordingError::Case::noDisplaySelected);
    }
}

// The scale is the mode's pixel width divided by its width in points, and the scaled size is cut
// to whole pixels. In the first case 2880 / 1440 = 2, so 800.7 becomes 1601.4 and then 1601, and
// 600.2 becomes 1200.4 and then 1200.
TEST_F(RecordingManagerSetUpTest, AreaPixelSizesFollowTheDisplayScale)
{
    struct Case {
        Rect area;
        std::optional<DisplayMode> mode;
        int width;
        int height;
    };
    const std::vector<Case> cases{
        {{10, 20, 800.7, 600.2}, DisplayMode{2880, 1800, 1440, 900}, 1601, 1200},
        {{10, 20, 800.7, 600.2}, std::nullopt, 800, 600},                      // no mode: scale 1
        {{10, 20, 800.7, 600.2}, DisplayMode{2880, 1800, 0.5, 900}, 800, 600},  // width below 1: scale 1
        {{0, 0, -301, -201}, DisplayMode{1920, 1080, 1920, 1080}, 301, 201},    // a negative size counts by magnitude
        {{0, 0, 333, 77}, DisplayMode{3000, 1800, 1500, 900}, 666, 154},        // no rounding to even
    };
    appState.setSelectedSource(Source::area);
    appState.setSelectedDisplayID(1);
    for (const Case& c : cases) {
        // The mode is changed in the layout between the rounds, so each configuration has to look
        // the layout up again instead of keeping an earlier scale.
        displays->current.screens.front().mode = c.mode;
        appState.setSelectedArea(c.area);
        const CaptureConfiguration area = configuration();
        EXPECT_EQ(std::make_pair(area.width, area.height), std::make_pair(c.width, c.height));
        EXPECT_EQ(area.displayID, 1u);
        // The crop rectangle keeps the area as it was chosen, unscaled and with its sign. Scale
        // and magnitude affect the pixel size alone.
        EXPECT_EQ(area.cropRect, (SourceRect{c.area.x, c.area.y, c.area.width, c.area.height}));
    }
    // An area recording needs both the area and its display. Unlike a display recording it does
    // not fall back to the first display, since the area is meaningful on its own display only.
    for (const auto& [area, display] : std::vector<std::pair<std::optional<Rect>, std::optional<std::uint32_t>>>{
             {std::nullopt, 1u}, {Rect{0, 0, 10, 10}, std::nullopt}}) {
        appState.setSelectedArea(area);
        appState.setSelectedDisplayID(display);
        EXPECT_THROW(configuration(), RecordingError);
    }
}

// A window's pixel size is its listed size times the scale of the screen it lies on, so two
// windows on screens of different scale must not be treated alike.
TEST_F(RecordingManagerSetUpTest, WindowConfigurationRefreshesTheWindowsAndUsesTheScreenScale)
{
    // Two screens: the retina one and a plain one to its right.
    displays->current.screens.push_back(
        RecordingScreen{Screen{"HDMI-1", Rect{1440, 0, 1920, 1080}, 2}, 1.0, DisplayMode{1920, 1080, 1920, 1080}});
    // Window 11 starts at x = 100 on the screen of scale 2, so 401 by 301 becomes 802 by 602.
    // Window 12 starts at x = 1500, past the first screen's 1440, and keeps its 640 by 480 at
    // scale 1.
    screen->windows = {ShareableWindow{11, "Notes", "Editor", 1, PixelRect{100, 100, 401, 301}, true},
                       ShareableWindow{12, "Mail", "Mailer", 1, PixelRect{1500, 100, 640, 480}, true}};
    appState.setSelectedSource(Source::window);
    appState.setSelectedWindowID(std::nullopt);
    EXPECT_THROW(configuration(), RecordingError);

    for (const auto& [id, width, height] : std::vector<std::tuple<std::uint32_t, int, int>>{{11, 802, 602}, {12, 640, 480}}) {
        appState.setSelectedWindowID(id);
        const CaptureConfiguration window = configuration();
        EXPECT_EQ(window.windowID, id);
        EXPECT_FALSE(window.displayID);
        EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(width, height));
    }
    // The test never refreshed the sources itself, so this list can only come from making the
    // configurations.
    EXPECT_EQ(manager->availableWindows(), screen->windows);

    // The window closed between choosing and starting.
    appState.setSelectedWindowID(99);
    try {
        configuration();
        FAIL() << "no error";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.which(), RecordingError::Case::windowNotFound);
        EXPECT_EQ(error.errorDescription(), "Window 99 not found. The window may have been closed.");
    }

    // Off every screen: the main screen's scale; no screens at all: 2.
    screen->windows = {ShareableWindow{13, "Far", "Away", 1, PixelRect{9000, 9000, 100, 50}, true}};
    appState.setSelectedWindowID(13);
    // The main screen has scale 2, so a width of 100 gives 200. With the layout emptied below, the
    // fixed scale of 2 turns the height of 50 into 100.
    EXPECT_EQ(configuration().width, 200);
    displays->current.screens.clear();
    EXPECT_EQ(configuration().height, 100);
}

// Goes through display, window and area in turn. Each mode fills its own fields and the display
// mode leaves those of the others empty; a configuration that lacks a value gets a fallback.
TEST_F(RecordingManagerSetUpTest, MetadataDescribesTheSourceAndTheInputs)
{
    appState.setIsMicrophoneEnabled(true);
    // An input counts as enabled when it is both switched on and permitted. The microphone lacks
    // the permission and is stored as false, while the camera has both.
    appState.setHasMicrophonePermission(false);
    appState.setIsCameraEnabled(true);
    appState.setHasCameraPermission(true);
    appState.setIsSystemAudioEnabled(false);
    CaptureConfiguration display;
    display.width = 2880;
    display.height = 1800;
    display.frameRate = 30;
    const RecordingMetadata plain = manager->makeMetadata(display);
    EXPECT_EQ(plain.captureMode, CaptureMode::display);
    EXPECT_EQ(plain.displayID, 1u); // the main display when the configuration names none
    // Taken from the wall clock at the time of the call; the duration is still 0.
    EXPECT_EQ(plain.recordingStartTime, Date{clock->wall});
    EXPECT_EQ(std::make_tuple(plain.width, plain.height, plain.frameRate, plain.duration), std::make_tuple(2880, 1800, 30, 0.0));
    EXPECT_FALSE(plain.microphoneEnabled);
    EXPECT_TRUE(plain.cameraEnabled);
    EXPECT_FALSE(plain.systemAudioEnabled);
    EXPECT_TRUE(plain.pausePeriods.empty());
    EXPECT_FALSE(plain.windowID || plain.areaX);

    screen->windows = {ShareableWindow{11, "Notes", "Editor", 1, PixelRect{}, true},
                       ShareableWindow{12, "", std::nullopt, 1, PixelRect{}, true}};
    appState.setSelectedSource(Source::window);
    appState.setSelectedWindowID(11);
    // Making the configuration refreshes the window list, and that list is where the metadata
    // finds the title and the app name.
    const RecordingMetadata window = manager->makeMetadata(finish(manager->makeCaptureConfiguration(60, false)));
    EXPECT_EQ(window.captureMode, CaptureMode::window);
    EXPECT_EQ(window.windowID, 11u);
    EXPECT_EQ(window.windowTitle, "Notes");
    EXPECT_EQ(window.appName, "Editor");
    EXPECT_FALSE(window.displayID);
    CaptureConfiguration untitled;
    untitled.windowID = 12;
    const RecordingMetadata bare = manager->makeMetadata(untitled);
    EXPECT_FALSE(bare.windowTitle || bare.appName || bare.appBundleID);
    // The source is still a window, but this configuration names none, so 0 is stored as the ID.
    EXPECT_EQ(manager->makeMetadata(CaptureConfiguration{}).windowID, 0u);

    appState.setSelectedSource(Source::area);
    CaptureConfiguration area;
    area.displayID = 1;
    // The negative width is stored by its magnitude, 400, and the origin keeps its values.
    area.cropRect = SourceRect{100, 50, -400, 300};
    const RecordingMetadata cropped = manager->makeMetadata(area);
    EXPECT_EQ(cropped.captureMode, CaptureMode::area);
    EXPECT_EQ(std::make_tuple(*cropped.areaX, *cropped.areaY, *cropped.areaWidth, *cropped.areaHeight),
              std::make_tuple(100.0, 50.0, 400.0, 300.0));
    // Without a crop rectangle the area counts as the full picture: the origin is 0 and the size
    // is that of the configuration.
    CaptureConfiguration uncropped;
    uncropped.width = 640;
    uncropped.height = 480;
    const RecordingMetadata whole = manager->makeMetadata(uncropped);
    EXPECT_EQ(std::make_tuple(*whole.areaX, *whole.areaWidth, *whole.areaHeight), std::make_tuple(0.0, 640.0, 480.0));
    EXPECT_EQ(whole.displayID, 1u);
}

// Pointer tracking needs the rectangle of the source and its scale. Each kind of source finds them
// in its own way, so areas, windows and displays are checked separately.
TEST_F(RecordingManagerSetUpTest, TrackingBoundsAndScaleOfEachKindOfSource)
{
    // The layout counts y upwards from the bottom of the main screen. The second screen reaches
    // from -180 up to 900, level with the main screen's top, which puts its top at 900 - 900 = 0
    // when counted downwards.
    displays->current.screens = {
        RecordingScreen{Screen{"eDP-1", Rect{0, 0, 1440, 900}, 1}, 2.0, DisplayMode{2880, 1800, 1440, 900}},
        RecordingScreen{Screen{"HDMI-1", Rect{1440, -180, 1920, 1080}, 2}, 1.0, DisplayMode{1920, 1080, 1920, 1080}}};
    screen->windows = {ShareableWindow{11, "Notes", "Editor", 1, PixelRect{1600, 100, 400, 300}, true}};
    finish(manager->refreshAvailableSources());

    CaptureConfiguration area;
    area.displayID = 1;
    area.cropRect = SourceRect{100, 50, 400, 300};
    // The crop rectangle counts down from the display's top, the tracking rectangle up from its
    // bottom: 900 - 50 - 300 = 550.
    EXPECT_EQ(manager->cursorTrackingBounds(area), (Rect{100, 550, 400, 300}));
    EXPECT_EQ(manager->displayScaleFactor(area), 2.0);
    // On the second display, whose top lies at y = 0 of the top-left space.
    area.displayID = 2;
    // The display's left edge is added, 1440 + 100 = 1540, and its own height is used for y: 1080
    // - 50 - 300 = 730.
    EXPECT_EQ(manager->cursorTrackingBounds(area), (Rect{1540, 730, 400, 300}));

    CaptureConfiguration window;
    window.windowID = 11;
    // The rectangle from the window list is used as it stands, without turning y around. The list
    // has to be refreshed before, as was done above.
    EXPECT_EQ(manager->cursorTrackingBounds(window), (Rect{1600, 100, 400, 300}));
    EXPECT_EQ(manager->displayScaleFactor(window), 1.0); // the screen holding the window
    window.windowID = 12;
    // A window that is not in the list has no rectangle, and there is no sensible substitute, so
    // the call throws.
    EXPECT_THROW(manager->cursorTrackingBounds(window), RecordingError);

    CaptureConfiguration display;
    display.displayID = 2;
    EXPECT_EQ(manager->cursorTrackingBounds(display), (Rect{1440, 0, 1920, 1080}));
    EXPECT_EQ(manager->displayScaleFactor(display), 1.0);
    // A configuration without a display, window or crop rectangle tracks the main screen.
    EXPECT_EQ(manager->cursorTrackingBounds(CaptureConfiguration{}), (Rect{0, 0, 1440, 900}));
    display.displayID = 77; // unknown: the main screen's scale
    EXPECT_EQ(manager->displayScaleFactor(display), 2.0);
    // With no screen left there is no main one to ask either, and the fixed scale of 2 applies.
    displays->current.screens.clear();
    EXPECT_EQ(manager->displayScaleFactor(display), 2.0);
}

// Three rounds on one manager: camera not permitted, camera permitted, and a listing that fails.
// The later rounds build on what the earlier ones stored.
TEST_F(RecordingManagerSetUpTest, RefreshLoadsTheListsAndPicksDefaultsOnlyWhereNothingIsChosen)
{
    microphone->microphones = {{"mic-1", "Headset"}, {"mic-2", "Desk"}};
    camera->cameras = {{"cam-1", "Front", CameraDeviceType::builtInWideAngle}};
    privacy->cameraPermitted = false;
    appState.setSelectedMicrophoneID("absent-mic"); // remembered, not connected: stays
    finish(manager->refreshAvailableSources());
    EXPECT_EQ(manager->availableDisplays().size(), 1u);
    EXPECT_EQ(manager->availableMicrophones().size(), 2u);
    EXPECT_TRUE(manager->availableCameras().empty()); // no camera permission: never loaded
    // The refresh also brings the permission flags of the app state up to date.
    EXPECT_TRUE(appState.hasMicrophonePermission());
    EXPECT_FALSE(appState.hasCameraPermission());
    EXPECT_EQ(appState.selectedDisplayID(), 1u);
    // A remembered choice is kept even when its device is not listed, so a headset that is
    // unplugged at the moment is not forgotten.
    EXPECT_EQ(appState.selectedMicrophoneID(), "absent-mic");
    EXPECT_FALSE(appState.selectedCameraID());

    privacy->cameraPermitted = true;
    finish(manager->refreshAvailableSources());
    EXPECT_EQ(appState.selectedCameraID(), "cam-1");
    // A default picked by the refresh is written to the preferences just like a choice made by the
    // user.
    EXPECT_EQ(preferences.string(AppState::selectedCameraIDKey), "cam-1");
    // One dictionary serves microphones and cameras together. It holds devices that were listed,
    // so "absent-mic" does not appear.
    EXPECT_EQ(preferences.dictionary(RecordingManager::deviceNamesKey),
              (PreferenceDictionary{{"mic-1", "Headset"}, {"mic-2", "Desk"}, {"cam-1", "Front"}}));

    // A failing listing changes nothing else.
    DebugLogCapture log;
    screen->listError = std::make_exception_ptr(std::runtime_error("no screen"));
    // With the microphones gone from the fake, the unchanged count of 2 below shows that the
    // failed refresh left the old list in place. The error is logged and does not reach the
    // caller.
    microphone->microphones.clear();
    finish(manager->refreshAvailableSources());
    EXPECT_TRUE(log.contains("Failed to refresh sources: no screen"));
    EXPECT_EQ(manager->availableMicrophones().size(), 2u);
}

// Unplugging a chosen device moves the choice to the first one left, or to none. The level meter
// and the camera signal follow only while nothing is being recorded.
TEST_F(RecordingManagerSetUpTest, VanishedDevicesAreReplacedAndTheShellIsToldOnlyWhenIdle)
{
    struct Case {
        const char* name;
        // Whether a recording is running, played by the screen fake's capturing state.
        bool busy;
        std::vector<AudioInputDevice> microphonesAfter;
        std::vector<CameraDevice> camerasAfter;
        std::optional<std::string> microphoneChoice;
        std::optional<std::string> cameraChoice;
        int meterStarts; // of the fake's level monitor, after the first
        int cameraReplacedCalls;
    };
    const std::vector<AudioInputDevice> microphones{{"mic-1", "Headset"}, {"mic-2", "Desk"}};
    const std::vector<CameraDevice> cameras{{"cam-1", "Front", {}}, {"cam-2", "USB", {}}};
    // In the first case mic-1 and cam-1 vanish, so mic-2 and cam-2 take over, with one meter
    // restart and one signal. While recording, the choices move in the same way but both counts
    // stay 0. A device that is merely added leaves the choices alone.
    const std::vector<Case> cases{
        {"chosen devices unplugged", false, {{"mic-2", "Desk"}}, {{"cam-2", "USB", {}}}, "mic-2", "cam-2", 1, 1},
        {"while recording", true, {{"mic-2", "Desk"}}, {{"cam-2", "USB", {}}}, "mic-2", "cam-2", 0, 0},
        {"last ones unplugged", false, {}, {}, std::nullopt, std::nullopt, 1, 1},
        {"another device plugged in", false, {microphones[0], microphones[1], {"mic-3", "New"}}, cameras, "mic-1", "cam-1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        microphone->microphones = microphones;
        camera->cameras = cameras;
        appState.setHasMicrophonePermission(true);
        appState.setHasCameraPermission(true);
        // Gives the manager the list from before the change, against which it can tell that a
        // chosen device has vanished.
        manager->updateDeviceNames();
        appState.setSelectedMicrophoneID("mic-1");
        appState.setSelectedCameraID("cam-1");
        microphone->monitoring = false;
        // Reset before the meter is started, so that this start counts as 1. The check below
        // subtracts it to get the restarts alone.
        microphone->monitoringStarts = 0;
        manager->startMicrophoneMonitoring();
        screen->script.capturing = c.busy;
        int replacedCalls = 0;
        const QMetaObject::Connection replaced =
            QObject::connect(manager.get(), &RecordingManager::selectedCameraReplaced, [&] { ++replacedCalls; });

        microphone->microphones = c.microphonesAfter;
        camera->cameras = c.camerasAfter;
        manager->handleCaptureDevicesChanged();
        EXPECT_EQ(appState.selectedMicrophoneID(), c.microphoneChoice);
        EXPECT_EQ(appState.selectedCameraID(), c.cameraChoice);
        // The stored choice follows the one in the app state; with no camera left it has to be
        // gone from the preferences as well.
        EXPECT_EQ(preferences.string(AppState::selectedCameraIDKey), c.cameraChoice);
        EXPECT_EQ(microphone->monitoringStarts - 1, c.meterStarts);
        if (c.meterStarts > 0) {
            // A restarted meter must listen to the replacement, not to the device that left.
            EXPECT_EQ(microphone->monitoredID, c.microphoneChoice);
        }
        EXPECT_EQ(replacedCalls, c.cameraReplacedCalls);
        // The handler refers to a counter local to this round, so it must be gone before the round
        // ends.
        QObject::disconnect(replaced);
        // Back to idle with the meter stopped, so the next round starts from the same state.
        screen->script.capturing = false;
        manager->stopMicrophoneMonitoring();
    }
    // The cache keeps every name it saw, also of devices that left.
    EXPECT_EQ(preferences.dictionary(RecordingManager::deviceNamesKey)->at("mic-3"), "New");
    EXPECT_EQ(preferences.dictionary(RecordingManager::deviceNamesKey)->at("cam-2"), "USB");
}

// Once the last camera is gone the choice is given up for good, in the app state and in the
// preferences. A device change by itself does not pick a default, unlike a refresh of the sources.
TEST_F(RecordingManagerSetUpTest, ChosenCameraUnpluggedAndPluggedAgainIsNotChosenBack)
{
    camera->cameras = {{"cam-1", "Front", {}}};
    appState.setHasCameraPermission(true);
    manager->updateDeviceNames();
    appState.setSelectedCameraID("cam-1");
    camera->cameras.clear();
    manager->handleCaptureDevicesChanged();
    EXPECT_FALSE(appState.selectedCameraID());
    EXPECT_FALSE(preferences.contains(AppState::selectedCameraIDKey));
    camera->cameras = {{"cam-1", "Front", {}}};
    manager->handleCaptureDevicesChanged();
    EXPECT_FALSE(appState.selectedCameraID());

    // A start in progress counts as busy too.
    appState.setSelectedCameraID("cam-1");
    int replacedCalls = 0;
    QObject::connect(manager.get(), &RecordingManager::selectedCameraReplaced, [&] { ++replacedCalls; });
    camera->cameras = {{"cam-2", "USB", {}}};
    privacy->screenPermitted = false; // keeps the start waiting in its permission check
    auto start = manager->startRecording();
    ASSERT_TRUE(manager->isStarting());
    manager->handleCaptureDevicesChanged();
    EXPECT_EQ(appState.selectedCameraID(), "cam-2");
    // The replacement itself took place, as the line above shows; the signal alone is held back.
    EXPECT_EQ(replacedCalls, 0);
    // The start is run to its end, where the refused permission makes it fail, so that no
    // unfinished task is left behind.
    EXPECT_THROW(finish(std::move(start)), RecordingError);
}

// The description goes into warnings, so it must not name the wrong device. An unknown name gives
// a general phrase instead.
TEST_F(RecordingManagerSetUpTest, DeviceDescriptionsNameCachedDevicesOnly)
{
    preferences.set(RecordingManager::deviceNamesKey, PreferenceDictionary{{"mic-1", "USB Headset"}});
    struct Case {
        std::string kind;
        std::optional<std::string> selected;
        std::optional<std::string> fallback;
        std::string expected;
    };
    // A selected ID is looked up in the cache. When it is missing there, as mic-9 is, the fallback
    // is not used, because that names a different device. The fallback counts when nothing is
    // selected. The kind is put into capitals word by word, so "web CAMERA" becomes "Web Camera".
    const std::vector<Case> cases{
        {"microphone", "mic-1", "Built-in", "Microphone \"USB Headset\""},
        {"microphone", "mic-9", "Built-in", "The selected microphone"},
        {"microphone", std::nullopt, "Built-in", "Microphone \"Built-in\""},
        {"microphone", std::nullopt, std::nullopt, "The selected microphone"},
        {"web CAMERA", std::nullopt, "Cam", "Web Camera \"Cam\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->deviceDescription(c.kind, c.selected, c.fallback), c.expected);
    }
    // A cache that is not a dictionary of texts counts as none.
    preferences.set(RecordingManager::deviceNamesKey, std::int64_t{3});
    EXPECT_EQ(manager->deviceDescription("microphone", "mic-1", std::nullopt), "The selected microphone");
    camera->defaultDevice = CameraDevice{"cam-0", "Integrated", CameraDeviceType::builtInWideAngle};
    // No camera is selected, so the name of the default device is used.
    EXPECT_EQ(manager->cameraDescription(), "Camera \"Integrated\"");
    microphone->microphones = {{"mic-2", "Desk"}};
    appState.setHasMicrophonePermission(true);
    manager->updateDeviceNames();
    // The unusable value is replaced by a fresh dictionary, which holds just the device listed
    // now.
    EXPECT_EQ(preferences.dictionary(RecordingManager::deviceNamesKey), (PreferenceDictionary{{"mic-2", "Desk"}}));
}

// Follows the meter through a missing permission, a failing input, a normal start, a second start
// and the stop.
TEST_F(RecordingManagerSetUpTest, LevelMeterCopiesTheLevelAndStopsToZero)
{
    DebugLogCapture log;
    manager->startMicrophoneMonitoring();
    EXPECT_TRUE(log.contains("[RecordingManager] Cannot start monitoring - no microphone permission"));
    // The refusal is only logged; the missing timer is how callers can tell that the meter is not
    // running.
    EXPECT_FALSE(manager->monitoringTimer());

    appState.setHasMicrophonePermission(true);
    microphone->monitoringError = std::make_exception_ptr(std::runtime_error("no such input"));
    manager->startMicrophoneMonitoring();
    EXPECT_TRUE(log.contains("[RecordingManager] Failed to start microphone monitoring: no such input"));
    // A failing input is caught and logged too, and no timer may stay behind to poll a monitor
    // that never started.
    EXPECT_FALSE(manager->monitoringTimer());

    microphone->monitoringError = nullptr;
    appState.setSelectedMicrophoneID("mic-1");
    manager->startMicrophoneMonitoring();
    QTimer* first = manager->monitoringTimer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->interval(), 50);
    appState.setSelectedMicrophoneID("mic-2");
    manager->startMicrophoneMonitoring(); // a second start: a new timer, the old device
    EXPECT_NE(manager->monitoringTimer(), first);
    // A monitor that is already running is not moved to the newly chosen device. Changing the
    // device takes a stop before the next start.
    EXPECT_EQ(microphone->monitoredID, "mic-1");

    microphone->level = 0.25f;
    // The timer copies the level when it fires, so the event loop has to run first. 0.25 is exact
    // in binary, which makes the comparison with == sound.
    EXPECT_TRUE(spinUntil([&] { return appState.microphoneLevel() == 0.25f; }));
    manager->stopMicrophoneMonitoring();
    EXPECT_FALSE(manager->monitoringTimer());
    EXPECT_FALSE(microphone->monitoring);
    // The last level would otherwise stay on display after the meter has stopped.
    EXPECT_EQ(appState.microphoneLevel(), 0.0f);
}

// The text must match exactly: "4k" in lower case and "720p" with a trailing space are not
// recognised and give 1080p.
TEST_F(RecordingManagerSetUpTest, CameraPreviewResolutionByExactText)
{
    const std::vector<std::pair<std::string, CameraResolution>> cases{
        {"720p", CameraResolution::hd720p}, {"4K", CameraResolution::uhd4k},   {"1080p", CameraResolution::hd1080p},
        {"4k", CameraResolution::hd1080p},  {"720p ", CameraResolution::hd1080p}, {"", CameraResolution::hd1080p}};
    appState.setSelectedCameraID("cam-9");
    for (const auto& [text, resolution] : cases) {
        appState.setCameraResolution(text);
        manager->startCameraPreview();
        // The chosen camera's ID is passed on unchanged together with the resolution, although no
        // such device is listed.
        EXPECT_EQ(camera->previews.back(), std::make_pair(std::optional<std::string>("cam-9"), resolution)) << text;
    }
    camera->previewError = std::make_exception_ptr(CameraError(CameraError::Case::noCamera));
    // A preview error reaches the caller, in contrast to the level meter, which logs its errors.
    EXPECT_THROW(manager->startCameraPreview(), CameraError);
}

TEST_F(RecordingManagerSetUpTest, WarningsJoinInKeyOrderAndNotifyOnRealChanges)
{
    int calls = 0;
    QObject::connect(manager.get(), &RecordingManager::recordingWarningChanged, [&] { ++calls; });
    manager->setWarning(RecordingManager::cursorWarning, "cursor text");
    manager->setWarning(RecordingManager::cameraWarning, "camera text");
    // The order comes from the keys and not from the calls: the cursor warning was set first but
    // follows the camera's.
    EXPECT_EQ(appState.recordingWarning(), "camera text\ncursor text");
    manager->setWarning(RecordingManager::cameraWarning, "camera text");
    manager->removeWarning(RecordingManager::microphoneWarning);
    // Two real changes so far. Setting the same text again and removing a warning that was not
    // there count for nothing.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(notices[Field::warnings], 2);
    manager->clearWarnings();
    EXPECT_FALSE(appState.recordingWarning());
    // Clearing empties the joined text and sends a single further notice.
    EXPECT_EQ(calls, 3);

    // Device failures during a recording become warnings named after the recorded device.
    microphone->onDeviceFailed();
    EXPECT_EQ(manager->warnings().at("microphone"),
              " stopped working. The rest of this recording may have no microphone audio.");
}

} // namespace
