/*
 * Replaces shared edits with a changed copy and stores the awaited face track.
 */
#include "export/ExportProject.h"

namespace tavren {

void ExportProject::changeEdits(const std::function<void(EditorStateSnapshot&)>& change)
{
    auto own = std::make_shared<EditorStateSnapshot>(*edits);
    change(*own);
    // Swapped in last, so a change that throws leaves the old edits.
    edits = std::move(own);
}

void ExportProject::awaitFaceTrack()
{
    if (faceTrackTask) {
        faceTrack = faceTrackTask->value();
    }
}

} // namespace tavren
