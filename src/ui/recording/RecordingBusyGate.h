#pragma once
// Which requests the shell takes in each phase of a recording. A recording is busy from the
// moment a countdown starts until its stop has finished: while it is, nothing may start a
// second recording, open a project or show the control bar, and requests that would end the
// recording only pass when there is a running recording that is not already ending.

namespace tavren {

struct RecordingActivity {
    bool isCountingDown = false;      // a countdown (or the start that replaces it) is under way
    bool isStarting = false;          // the recording manager is starting a recording
    bool isCapturing = false;         // the screen recorder captures
    bool isStoppingRecording = false; // a stop, restart or delete waits for the recording to end

    bool operator==(const RecordingActivity&) const = default;
};

enum class RecordingRequest {
    showControlBar,
    startCountdown,
    openProject,
    stop,
    restart,
    deleteRecording,
    pauseOrResume,
    // A device menu's choice or a camera or microphone switch: it would stop or restart the
    // camera session or the microphone a recording is using.
    changeDevice,
};

bool isRecordingBusy(const RecordingActivity& activity);

bool accepts(const RecordingActivity& activity, RecordingRequest request);

} // namespace tavren
