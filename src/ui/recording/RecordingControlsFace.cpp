/*
 * Turns the recording's state into one comparable value holding texts, colours and button states,
 * without touching any widget. Whether a button is enabled is left to accepts(), the same rules
 * that judge requests.
 */
#include "ui/recording/RecordingControlsFace.h"

#include "ui/recording/ElapsedTime.h"

namespace tavren {

RecordingControlsFace recordingControlsFace(double duration, bool isPaused, const std::optional<std::string>& warning,
                                            const RecordingActivity& activity, bool reduceMotion)
{
    RecordingControlsFace face;
    face.timeText = formatElapsedTime(duration);
    face.tint = isPaused ? RecordingTint::orange : RecordingTint::red;
    face.statusText = isPaused ? "Paused" : "REC";
    face.accessibleStatus = isPaused ? "Paused" : "Recording";
    face.pauseIcon = isPaused ? "play.fill" : "pause.fill";
    face.dotPulses = !isPaused && !reduceMotion;
    face.showsWarning = warning.has_value();
    // Pause and stop share the same conditions; restart and delete are also refused during a
    // countdown, even while capturing.
    face.pauseEnabled = accepts(activity, RecordingRequest::pauseOrResume);
    face.restartEnabled = accepts(activity, RecordingRequest::restart);
    face.deleteEnabled = accepts(activity, RecordingRequest::deleteRecording);
    face.stopEnabled = accepts(activity, RecordingRequest::stop);
    return face;
}

} // namespace tavren
