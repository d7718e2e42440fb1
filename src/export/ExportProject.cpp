#include "export/ExportProject.h"

namespace tavren {

void ExportProject::awaitFaceTrack()
{
    if (faceTrackTask) {
        faceTrack = faceTrackTask->value();
    }
}

} // namespace tavren
