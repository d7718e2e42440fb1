#include "ui/recording/RecordingBusyGate.h"

namespace tavren {

bool isRecordingBusy(const RecordingActivity& activity)
{
    return activity.isCountingDown || activity.isStarting || activity.isCapturing || activity.isStoppingRecording;
}

bool accepts(const RecordingActivity& activity, RecordingRequest request)
{
    switch (request) {
    case RecordingRequest::showControlBar:
    case RecordingRequest::startCountdown:
    case RecordingRequest::openProject:
        return !isRecordingBusy(activity);
    case RecordingRequest::stop:
        return !activity.isStoppingRecording && !activity.isStarting && activity.isCapturing;
    case RecordingRequest::restart:
    case RecordingRequest::deleteRecording:
        // Only a running recording may be discarded: with none, the session folder at hand is
        // the last saved recording's, and a late click on a fading panel would delete it.
        return !activity.isStoppingRecording && !activity.isCountingDown && !activity.isStarting
               && activity.isCapturing;
    case RecordingRequest::pauseOrResume:
        return !activity.isStarting && !activity.isStoppingRecording && activity.isCapturing;
    case RecordingRequest::changeDevice:
        return !activity.isStarting && !activity.isCapturing && !activity.isStoppingRecording;
    }
    return false;
}

} // namespace tavren
