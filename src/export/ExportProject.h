#pragma once
// Everything one export reads of the open project, taken from the editor on the main
// thread when the export starts and never re-read: the recordings, the logs, the edits and
// the settings. The edits and the logs are shared with the editor, which never changes
// either in place: an edit makes a new value beside the old one. Frame assembly and the
// compositor run on worker threads and read only these, so an edit made while the export
// runs cannot reach a frame half-way.

#include "models/CursorData.h"
#include "models/EditorStateSnapshot.h"
#include "models/KeyboardData.h"
#include "models/PauseTimeline.h"
#include "models/VideoSegment.h"
#include "rendering/FaceDetector.h"
#include "rendering/FaceTrack.h"

#include <QSizeF>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tavren {

struct ExportProject {
    // ---- Files ---------------------------------------------------------------------------
    std::optional<std::filesystem::path> videoURL;      // the screen recording
    std::optional<std::filesystem::path> projectURL;
    // Present only when the project has the recording and its file exists in the folder.
    std::optional<std::filesystem::path> cameraURL;
    // Also absent while the whole project's microphone is muted.
    std::optional<std::filesystem::path> microphoneURL;
    bool hasSystemAudio = false;

    // ---- Sizes ---------------------------------------------------------------------------
    QSizeF videoSize{0, 0};        // screen video pixels; zero while unknown
    double sourceVideoBitrate = 0; // bits per second; zero while unknown
    double aspectRatio = 16.0 / 9.0; // output width / height the user chose
    double maxZoomLevel = 1;       // largest zoom the export shows; 1 with zooming off

    // ---- Logs ----------------------------------------------------------------------------
    // Shared with the editor and never written: a project made for every edit copies no
    // event of them. None when the recording has no such log.
    std::shared_ptr<const CursorData> cursorData;
    std::shared_ptr<const KeyboardData> keyboardData;

    // ---- Edits ---------------------------------------------------------------------------
    // The edit document as the editor showed it: the settings records and the zoom frames
    // are read from it. Shared and never written; never null.
    std::shared_ptr<const EditorStateSnapshot> edits = std::make_shared<const EditorStateSnapshot>();
    // The slices as they play, or one slice over the whole recording when there are none.
    std::vector<VideoSegment> slices;
    PauseTimeline pauseTimeline;
    // Recording time after which the pointer stands still and clicks no longer count.
    double pointerStopTime = std::numeric_limits<double>::infinity();

    // ---- Face ----------------------------------------------------------------------------
    // Only while the camera follows the face: the editor's tracking, which may still run.
    std::shared_ptr<FaceTrackTask> faceTrackTask;
    std::optional<FaceTrack> faceTrack;

    // Gives the project edits of its own: a copy of the ones it held with `change` applied.
    // Whoever shared the old edits keeps them as they were.
    void changeEdits(const std::function<void(EditorStateSnapshot&)>& change);

    // Waits for the face tracking (blocking: call it off the main thread, before the first
    // frame) and keeps its result. Without a task the face track stays absent.
    void awaitFaceTrack();
};

} // namespace tavren
