#include "editor/EditorExportProject.h"

#include "rendering/TimeAxes.h"

#include <system_error>

namespace tavren {
namespace {

// The file of that name in the project folder, when the folder is known and the file is there.
std::optional<std::filesystem::path> projectFile(const LoadedProject& opened, const char* name)
{
    if (!opened.projectURL) {
        return std::nullopt;
    }
    std::filesystem::path file = *opened.projectURL / name;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return std::nullopt;
    }
    return file;
}

} // namespace

ExportProject makeExportProject(const EditorViewModel& viewModel)
{
    const LoadedProject& opened = viewModel.project();
    ExportProject project;
    project.videoURL = opened.videoURL;
    project.projectURL = opened.projectURL;
    if (opened.hasCameraRecording) {
        project.cameraURL = projectFile(opened, "camera.mov");
    }
    if (!viewModel.document().value().isMicrophoneMuted && opened.hasMicrophoneRecording) {
        project.microphoneURL = projectFile(opened, "microphone.m4a");
    }
    project.hasSystemAudio = opened.hasSystemAudio;

    project.videoSize = QSizeF(opened.videoSize.width, opened.videoSize.height);
    project.sourceVideoBitrate = opened.sourceVideoBitrate;
    const Size aspect = viewModel.aspectDimensions();
    project.aspectRatio = aspect.width / aspect.height;
    project.maxZoomLevel = viewModel.maxZoomLevel();

    project.cursorData = opened.cursorData;
    project.keyboardData = opened.keyboardData;

    project.edits = viewModel.document().shared();
    project.slices = viewModel.effectiveSegments();
    project.pauseTimeline = opened.pauseTimeline();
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
