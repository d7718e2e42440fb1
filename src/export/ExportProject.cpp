#include "export/ExportProject.h"

namespace tavren {

void ExportProject::awaitFaceTrack()
{
    if (faceTrackTask) {
        faceTrack = faceTrackTask->get();
    }
}

} // namespace tavren
