#pragma once
// The export's copy of the open project, taken from the editor's view model on the main
// thread when an export starts.

#include "editor/EditorViewModel.h"
#include "export/ExportProject.h"

namespace tavren {

// Camera and microphone files count only when the project has the recording and the file
// is in the project folder; the microphone also not while the project mutes it. The face
// tracking is handed over (unfinished, perhaps) only when the camera follows the face.
ExportProject makeExportProject(const EditorViewModel& viewModel);

} // namespace tavren
