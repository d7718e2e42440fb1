#pragma once
// Prepares the face track of a camera recording once per project: samples the recording
// every 0.125 s, finds the largest face in each sample and smooths the result into a
// FaceTrack. Tracking runs off the main thread at utility priority; its owner hands the
// result back to the main thread.

#include "platform/BackgroundTask.h"
#include "platform/vision/FaceRectangleDetector.h"
#include "rendering/FaceTrack.h"

#include <QImage>
#include <QPointF>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tavren {

using FaceTrackTask = BackgroundTask<std::optional<FaceTrack>>;

class FaceDetector {
public:
    // On the platform's frontal-face cascade.
    FaceDetector();
    // On the Haar cascade in `cascadeFile`. When it is missing or unreadable the detector
    // finds no face (so the camera keeps its centred crop); that is logged once per process.
    explicit FaceDetector(const std::optional<std::filesystem::path>& cascadeFile);
    // On `detector`; none behaves like a missing cascade without the log line.
    explicit FaceDetector(std::unique_ptr<FaceRectangleDetector> detector);

    bool canDetectFaces() const { return detector_ != nullptr; }

    // The centre of the largest face in `image`, normalized with the origin at the top-left
    // corner; none when no face is found.
    std::optional<QPointF> detectFace(const QImage& image) const;

    // Samples the camera recording at `path` on the calling thread. None when the recording
    // cannot be read (logged), has no video or no length, holds no face, or when a stop of
    // `cancellation` is requested before a sample.
    std::optional<FaceTrack> trackFaces(const std::filesystem::path& path, std::stop_token cancellation) const;

    using Factory = std::function<FaceDetector()>;
    // Starts tracking on the worker pool. The detector is made there by `makeDetector`;
    // `completion` runs on the thread that tracked, with the result.
    static std::shared_ptr<FaceTrackTask> computeFaceTrack(std::filesystem::path path,
                                                           FaceTrackTask::Completion completion = {},
                                                           Factory makeDetector = [] { return FaceDetector(); });

private:
    std::unique_ptr<FaceRectangleDetector> detector_;
};

} // namespace tavren
