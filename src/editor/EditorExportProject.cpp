#include "editor/EditorExportProject.h"

#include "rendering/TimeAxes.h"

#include <system_error>

namespace tavren {
namespace {

// The file of that name in the project folder, when the folder is known and the file is there.
std::optional<std::filesystem::path> projectFile(const EditorViewModel& viewModel, const char* name)
{
    if (!viewModel.projectURL()) {
        return std::nullopt;
    }
    std::filesystem::path file = *viewModel.projectURL() / name;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return std::nullopt;
    }
    return file;
}

} // namespace

ExportProject makeExportProject(const EditorViewModel& viewModel)
{
    ExportProject project;
    project.videoURL = viewModel.videoURL();
    project.projectURL = viewModel.projectURL();
    if (viewModel.hasCameraRecording()) {
        project.cameraURL = projectFile(viewModel, "camera.mov");
    }
    if (!viewModel.document().value().isMicrophoneMuted && viewModel.hasMicrophoneRecording()) {
        project.microphoneURL = projectFile(viewModel, "microphone.m4a");
    }
    project.hasSystemAudio = viewModel.hasSystemAudio();

    project.videoSize = QSizeF(viewModel.videoSize().width, viewModel.videoSize().height);
    project.sourceVideoBitrate = viewModel.sourceVideoBitrate();
    const Size aspect = viewModel.aspectDimensions();
    project.aspectRatio = aspect.width / aspect.height;
    project.maxZoomLevel = viewModel.maxZoomLevel();

    project.cursorData = viewModel.cursorData();
    project.keyboardData = viewModel.keyboardData();

    project.edits = viewModel.document().shared();
    project.slices = viewModel.effectiveSegments();
    project.pauseTimeline = viewModel.pauseTimeline();
    // The same stop as the preview's, so the pointer freezes at the same moment in both: the
    // slices as they play keep what the slices keep, and without slices it never stops.
    if (!viewModel.videoSegments().empty()) {
        project.pointerStopTime = recordingTimeBeforeKeptEnd(project.slices, project.pauseTimeline.pauses,
                                                             project.edits->cursorSettings.stopBeforeEnd);
    }
    if (project.edits->cameraSettings.followsFace) {
        project.faceTrackTask = viewModel.faceTracking().task();
    }
    return project;
}

} // namespace tavren
