#include "editor/FaceTracking.h"

#include "platform/ChangeValue.h"
#include "platform/MainThread.h"

#include <QPointer>

namespace tavren {

FaceTracking::FaceTracking(FaceDetector::Factory makeDetector, QObject* parent)
    : QObject(parent), makeDetector_(std::move(makeDetector))
{
}

void FaceTracking::start(const std::filesystem::path& cameraFile)
{
    if (task_) {
        return;
    }
    setIsFinding(true);
    // The task touches no field: the result comes back through the event loop, and only
    // while this object still exists.
    auto handBack = [self = QPointer<FaceTracking>(this)](const std::optional<FaceTrack>& track) {
        postTo<FaceTracking>(self, [track](FaceTracking& tracking) { tracking.finish(track); });
    };
    task_ = FaceDetector::computeFaceTrack(cameraFile, std::move(handBack), makeDetector_);
}

void FaceTracking::finish(std::optional<FaceTrack> track)
{
    if (changeValue(track_, std::move(track))) {
        emit changed();
    }
    setIsFinding(false);
}

void FaceTracking::setIsFinding(bool value)
{
    if (changeValue(isFinding_, value)) {
        emit changed();
    }
}

} // namespace tavren
