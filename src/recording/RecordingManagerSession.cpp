// What a start prepares before any recorder runs: the session folder, the capture
// configuration, the first metadata and the rectangle the pointer is logged in.
#include "recording/RecordingManager.h"

#include "models/AppState.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"
#include "platform/FileIO.h"
#include "platform/PreferencesStore.h"
#include "recording/RecordingError.h"

#include <cmath>
#include <cstdlib>

namespace tavren {
namespace {

// Turns the user's current choices into what one start needs: a timestamped session folder, a
// CaptureConfiguration, the first RecordingMetadata, and the bounds and scale for pointer
// tracking. makeCaptureConfiguration resolves the selected source into IDs and pixel sizes, and
// the metadata, bounds and scale are then derived from its result, so it has to run before them.
// Window lookups share availableWindows_, which is refreshed here only when a window is the
// source. What can't be resolved or created is reported by throwing.
constexpr Logger logger("RecordingManager");

constexpr int defaultFrameRate = 60;
// Used when neither the matching screen nor the main screen can be found.
constexpr double fallbackScaleFactor = 2.0;

Rect frameOf(const ShareableWindow& window)
{
    return Rect{double(window.frame.x), double(window.frame.y), double(window.frame.width), double(window.frame.height)};
}

std::string rectText(const Rect& rect)
{
    return "(" + formatNumber(rect.x) + ", " + formatNumber(rect.y) + ", " + formatNumber(rect.width) + ", " +
           formatNumber(rect.height) + ")";
}

const ShareableWindow* findWindow(const std::vector<ShareableWindow>& windows, std::uint32_t windowID)
{
    for (const ShareableWindow& window : windows) {
        if (window.windowID == windowID) {
            return &window;
        }
    }
    return nullptr;
}

// Makes missing parents too and accepts a folder that already exists. A reported error becomes a
// FileError that carries the path.
void createFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw FileError("Cannot create the folder " + folder.string() + ": " + error.message());
    }
}

} // namespace

// Accepts 1 to 240; a missing value, 0 or 241 gives 60. The range is checked on the 64-bit value,
// before the cast to int could cut it.
int RecordingManager::recordingFramesPerSecond(const PreferencesStore& preferences)
{
    constexpr std::int64_t highestFrameRate = 240;
    const std::optional<std::int64_t> stored = preferences.integer(recordingFPSKey);
    return stored && *stored >= 1 && *stored <= highestFrameRate ? static_cast<int>(*stored) : defaultFrameRate;
}

std::filesystem::path RecordingManager::projectsFolder() const
{
    const std::optional<std::string> stored = preferences_.string(projectsPathKey);
    // An empty preference counts as unset, since an empty path would put sessions relative to the
    // working directory.
    if (!stored || stored->empty()) {
        return defaultProjectsFolder_;
    }
    const char* home = std::getenv("HOME");
    // Only a lone "~" or a leading "~/" is expanded: with HOME set to /home/me, "~/Clips" gives
    // /home/me/Clips. A form such as "~other/Clips" is taken literally, and so is the tilde when
    // HOME is missing.
    if (stored->front() == '~' && home && (stored->size() == 1 || (*stored)[1] == '/')) {
        return std::filesystem::path(home + stored->substr(1));
    }
    return std::filesystem::path(*stored);
}

// Returns the path of the screen movie, not of the folder. The folder itself goes into
// currentSessionURL_, where startDeviceRecorder picks it up for the microphone and camera files.
std::filesystem::path RecordingManager::createSessionFolder()
{
    const std::filesystem::path projects = projectsFolder();
    std::error_code error;
    // This overload returns false on an error instead of throwing, so a folder that can't be
    // examined also goes to createFolder, which reports the reason.
    if (!std::filesystem::exists(projects, error)) {
        createFolder(projects);
    }
    // The name holds whole milliseconds of Unix time with the fraction cut off: 12.3456 seconds
    // gives recording-12345.tavren.
    const auto milliseconds = static_cast<std::int64_t>(clock_->now().unixSeconds() * 1000);
    const std::filesystem::path session = projects / ("recording-" + std::to_string(milliseconds) + ".tavren");
    assign(currentSessionURL_, session, Field::currentSessionURL);
    createFolder(session);
    return session / "screen.mov";
}

// Throws when the selected source lacks its window, area or display; no selected source counts as
// display. It is a coroutine because the window case waits for a fresh window list.
MainTask<CaptureConfiguration> RecordingManager::makeCaptureConfiguration(int frameRate, bool showsCursor)
{
    CaptureConfiguration configuration;
    configuration.frameRate = frameRate < 1 ? defaultFrameRate : frameRate;
    configuration.showsCursor = showsCursor;
    const RecordingDisplayLayout layout = displays_->layout();
    switch (appState_.selectedSource().value_or(AppState::RecordingSource::display)) {
    case AppState::RecordingSource::display: {
        std::optional<std::uint32_t> displayID = appState_.selectedDisplayID();
        if (!displayID) {
            if (availableDisplays_.empty()) {
                throw RecordingError::noDisplaySelected();
            }
            // With no display chosen, the first listed one is used and written back to the app
            // state, so the selection agrees with what is recorded.
            displayID = availableDisplays_.front().displayID;
            appState_.setSelectedDisplayID(displayID);
        }
        configuration.displayID = displayID;
        const RecordingScreen* screen = layout.screenOf(*displayID);
        // A display that isn't in the layout, or that has no mode, is captured at 1920x1080.
        const bool hasMode = screen && screen->mode;
        configuration.width = hasMode ? screen->mode->pixelWidth : 1920;
        configuration.height = hasMode ? screen->mode->pixelHeight : 1080;
        break;
    }
    case AppState::RecordingSource::window: {
        const std::optional<std::uint32_t> windowID = appState_.selectedWindowID();
        if (!windowID) {
            throw RecordingError::noWindowSelected();
        }
        // The stored list may be stale. Refreshing it first lets windowCaptureSize see the
        // window's present frame, or find that the window has gone.
        co_await refreshAvailableWindows();
        const auto [width, height] = windowCaptureSize(*windowID);
        configuration.windowID = windowID;
        configuration.width = width;
        configuration.height = height;
        break;
    }
    case AppState::RecordingSource::area: {
        const std::optional<Rect> area = appState_.selectedArea();
        const std::optional<std::uint32_t> displayID = appState_.selectedDisplayID();
        if (!area || !displayID) {
            throw RecordingError::noAreaSelected();
        }
        const RecordingScreen* screen = layout.screenOf(*displayID);
        // The width test keeps the division below from dividing by zero.
        const bool hasMode = screen && screen->mode && screen->mode->width >= 1;
        // Pixels per layout unit: a mode 1920 wide with 3840 pixels gives 2.0, so an area 400 wide
        // is recorded 800 pixels wide.
        const double scale = hasMode ? double(screen->mode->pixelWidth) / screen->mode->width : 1.0;
        configuration.displayID = displayID;
        // The crop keeps the units and signs of the selection. Only the output size is scaled and
        // made positive: a width of -300 at scale 2.0 stays -300 here and gives 600 below.
        configuration.cropRect = SourceRect{area->x, area->y, area->width, area->height};
        configuration.width = static_cast<std::int32_t>(std::abs(area->width) * scale);
        configuration.height = static_cast<std::int32_t>(std::abs(area->height) * scale);
        break;
    }
    }
    co_return configuration;
}

// Looks only in availableWindows_, so the caller refreshes that list first. Throws windowNotFound
// for an ID that isn't in it.
std::pair<int, int> RecordingManager::windowCaptureSize(std::uint32_t windowID)
{
    const ShareableWindow* window = findWindow(availableWindows_, windowID);
    if (!window) {
        logger.error("Window " + std::to_string(windowID) + " not found in availableWindows (count: " +
                     std::to_string(availableWindows_.size()) + ")");
        throw RecordingError::windowNotFound(windowID);
    }
    const Rect frame = frameOf(*window);
    logger.info("Window " + std::to_string(windowID) + " frame: " + rectText(frame));
    const RecordingDisplayLayout layout = displays_->layout();
    // The scale comes from the screen matched to the frame, then from the main screen, then from
    // the fixed fallback.
    const RecordingScreen* screen = layout.screenForRect(frame);
    if (!screen) {
        screen = layout.mainScreen();
    }
    const double scale = screen ? screen->backingScaleFactor : fallbackScaleFactor;
    // The cast drops the fraction: 801 units at scale 1.5 are 1201.5, which gives 1201 pixels.
    const auto width = static_cast<int>(frame.width * scale);
    const auto height = static_cast<int>(frame.height * scale);
    logger.info("Window pixel dimensions: " + std::to_string(width) + "x" + std::to_string(height));
    return {width, height};
}

// Describes the recording as planned, with a duration of 0. Sizes, rate and IDs come from the
// configuration, while the capture mode and device flags come from the app state, so both must
// still describe the same selection.
RecordingMetadata RecordingManager::makeMetadata(const CaptureConfiguration& configuration) const
{
    RecordingMetadata metadata;
    metadata.version = RecordingMetadata::currentVersion;
    metadata.recordingStartTime = clock_->now();
    metadata.duration = 0;
    metadata.width = configuration.width;
    metadata.height = configuration.height;
    metadata.frameRate = configuration.frameRate;
    // A device counts only when it is both enabled and permitted, the same test runStart applies
    // before starting its recorder. System audio depends on its switch alone.
    metadata.microphoneEnabled = appState_.isMicrophoneEnabled() && appState_.hasMicrophonePermission();
    metadata.cameraEnabled = appState_.isCameraEnabled() && appState_.hasCameraPermission();
    metadata.systemAudioEnabled = appState_.isSystemAudioEnabled();
    const std::uint32_t mainDisplayID = displays_->layout().mainDisplayID;
    switch (appState_.selectedSource().value_or(AppState::RecordingSource::display)) {
    case AppState::RecordingSource::display:
        metadata.captureMode = CaptureMode::display;
        metadata.displayID = configuration.displayID.value_or(mainDisplayID);
        break;
    case AppState::RecordingSource::window:
        metadata.captureMode = CaptureMode::window;
        metadata.windowID = configuration.windowID.value_or(0);
        // A window that isn't listed leaves the title and application fields unset, and an empty
        // title is left unset as well.
        if (const ShareableWindow* window = findWindow(availableWindows_, *metadata.windowID)) {
            if (!window->title.empty()) {
                metadata.windowTitle = window->title;
            }
            // X names a window's application by its class, which serves as its identifier too.
            metadata.appName = window->application;
            metadata.appBundleID = window->application;
        }
        break;
    case AppState::RecordingSource::area: {
        metadata.captureMode = CaptureMode::area;
        metadata.displayID = configuration.displayID.value_or(mainDisplayID);
        // Without a crop the area is the whole captured picture, starting at 0, 0.
        const SourceRect area = configuration.cropRect.value_or(
            SourceRect{0, 0, double(configuration.width), double(configuration.height)});
        metadata.areaX = area.x;
        metadata.areaY = area.y;
        metadata.areaWidth = std::abs(area.width);
        metadata.areaHeight = std::abs(area.height);
        break;
    }
    }
    return metadata;
}

// The order of the tests matters: an area configuration carries a displayID too, so testing the
// display first would log the pointer over the whole display instead of the crop.
Rect RecordingManager::cursorTrackingBounds(const CaptureConfiguration& configuration) const
{
    const RecordingDisplayLayout layout = displays_->layout();
    if (configuration.cropRect && configuration.displayID) {
        const Rect display = layout.displayBounds(*configuration.displayID);
        const SourceRect& crop = *configuration.cropRect;
        const double width = std::abs(crop.width);
        const double height = std::abs(crop.height);
        // The crop's y counts from the bottom of the display and the result's from the top. On a
        // display at y 0 that is 1080 high, a crop with y 100 and height 200 starts at 1080 - 100
        // - 200 = 780.
        return Rect{display.x + crop.x, display.y + (display.height - crop.y - height), width, height};
    }
    if (configuration.windowID) {
        const ShareableWindow* window = findWindow(availableWindows_, *configuration.windowID);
        if (!window) {
            logger.error("Window " + std::to_string(*configuration.windowID) +
                         " not found for cursor tracking");
            // During a start this exception passes through startTrackers and makes the whole start
            // fail.
            throw RecordingError::windowNotFound(*configuration.windowID);
        }
        const Rect frame = frameOf(*window);
        logger.info("Window frame for cursor tracking (CG coords): " + rectText(frame));
        return frame;
    }
    if (configuration.displayID) {
        const Rect bounds = layout.displayBounds(*configuration.displayID);
        logger.info("Display " + std::to_string(*configuration.displayID) +
                    " bounds for cursor tracking: " + rectText(bounds));
        return bounds;
    }
    const Rect bounds = layout.displayBounds(layout.mainDisplayID);
    logger.info("Using main display bounds for cursor tracking: " + rectText(bounds));
    return bounds;
}

// For a window the screen under its frame decides. An unlisted window doesn't throw here, unlike
// in cursorTrackingBounds; the configured or main display is used instead.
double RecordingManager::displayScaleFactor(const CaptureConfiguration& configuration) const
{
    const RecordingDisplayLayout layout = displays_->layout();
    std::uint32_t displayID = configuration.displayID.value_or(layout.mainDisplayID);
    if (configuration.windowID) {
        if (const ShareableWindow* window = findWindow(availableWindows_, *configuration.windowID)) {
            if (const RecordingScreen* screen = layout.screenForRect(frameOf(*window))) {
                displayID = screen->screen.displayNumber.value_or(layout.mainDisplayID);
            }
        }
    }
    // A display without a screen entry takes the main screen's factor, and the fixed fallback if
    // there is no main screen either.
    if (const RecordingScreen* screen = layout.screenOf(displayID)) {
        return screen->backingScaleFactor;
    }
    const RecordingScreen* main = layout.mainScreen();
    return main ? main->backingScaleFactor : fallbackScaleFactor;
}

} // namespace tavren
