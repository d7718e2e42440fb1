#pragma once
// The face the camera follows: found once per project in its camera recording, off the main
// thread, and handed back to the main thread while this object lives. Every real change of
// whether it is being found and of the track found is announced (changed); the preview and
// the camera panel draw from it, and the export waits for the task.
//
// Main thread only.

#include "rendering/FaceDetector.h"
#include "rendering/FaceTrack.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>

namespace tavren {

class FaceTracking final : public QObject {
    Q_OBJECT

public:
    explicit FaceTracking(FaceDetector::Factory makeDetector, QObject* parent = nullptr);

    bool isFinding() const { return isFinding_; }
    // None while it is being found, and when the recording shows no face.
    const std::optional<FaceTrack>& track() const { return track_; }
    // The running or finished tracking; the export waits for its result. Its last owner
    // cancels it and waits for its thread.
    const std::shared_ptr<FaceTrackTask>& task() const { return task_; }

    // Starts finding the face in the camera recording, unless it was started before.
    void start(const std::filesystem::path& cameraFile);
    // The tracking's result, on the main thread: the track, and the finding is over.
    void finish(std::optional<FaceTrack> track);

signals:
    void changed();

private:
    void setIsFinding(bool value);

    FaceDetector::Factory makeDetector_;
    bool isFinding_ = false;
    std::optional<FaceTrack> track_;
    std::shared_ptr<FaceTrackTask> task_;
};

} // namespace tavren
