// The microphone level meter before a recording and the camera preview.
#include "recording/RecordingManager.h"

#include "models/AppState.h"
#include "platform/Logger.h"

namespace tavren {

namespace {

constexpr Logger logger("RecordingManager");

// Twenty level readings a second.
constexpr std::chrono::milliseconds levelInterval{50};
} // namespace

CameraResolution cameraResolutionFor(const std::string& text)
{
    // Exact texts only: anything else, "1080p" included, records at 1080p.
    if (text == "720p") {
        return CameraResolution::hd720p;
    }
    // The match is case-sensitive, so "4k" gives hd1080p.
    return text == "4K" ? CameraResolution::uhd4k : CameraResolution::hd1080p;
}

void RecordingManager::startMicrophoneMonitoring()
{
    if (!appState_.hasMicrophonePermission()) {
        logger.info("Cannot start monitoring - no microphone permission");
        return;
    }
    try {
        microphone_->startMonitoring(appState_.selectedMicrophoneID());
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to start microphone monitoring: ") + error.what());
        return;
    }
    // Done only once the microphone has started, so a failed start leaves the timer field as it
    // was. Dropping the previous timer keeps repeated calls from polling the level twice.
    invalidateTimer(monitoringTimer_, Field::monitoringTimer);
    setTimer(monitoringTimer_,
             makeRepeatingTimer(levelInterval, [this] { appState_.setMicrophoneLevel(microphone_->audioLevel()); }),
             Field::monitoringTimer);
}

void RecordingManager::stopMicrophoneMonitoring()
{
    // The timer goes first, so no later tick can write a reading over the zero set below.
    invalidateTimer(monitoringTimer_, Field::monitoringTimer);
    microphone_->stopMonitoring();
    appState_.setMicrophoneLevel(0);
}

void RecordingManager::startCameraPreview()
{
    // Nothing is caught here, unlike in startMicrophoneMonitoring: a camera failure reaches the
    // caller.
    camera_->startPreview(appState_.selectedCameraID(), cameraResolutionFor(appState_.cameraResolution()));
}

} // namespace tavren
