/*
 * Computes the export sheet's face, size, position, estimate input and texts as free functions
 * without state. ExportSheetProject::of() copies what the estimates need out of the view model,
 * exportEstimateInput() joins that copy with the chosen settings, and the text functions format
 * the result. The numbers behind the time and size lines come from ExportSettings; only rounding
 * and wording happen here.
 */
#include "ui/editor/export/ExportSheetModel.h"

#include "editor/EditorViewModel.h"
#include "export/ExportProgress.h"
#include "export/ExportTimelineCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavren {

ExportSheetFace exportSheetFace(const ExportPhase& phase)
{
    switch (phase.phaseCase()) {
    case ExportPhase::Case::idle:
    // A cancelled export shares the idle face, so the form is ready again without a reset.
    case ExportPhase::Case::cancelled:
        return ExportSheetFace::form;
    case ExportPhase::Case::preparing:
    case ExportPhase::Case::encoding:
    case ExportPhase::Case::generatingGIF:
    case ExportPhase::Case::finalizing:
        return ExportSheetFace::progress;
    case ExportPhase::Case::completed:
        return ExportSheetFace::completion;
    case ExportPhase::Case::failed:
        // Failure leaves the switch for the return below, which also gives a value outside the
        // listed cases a face.
        break;
    }
    return ExportSheetFace::failure;
}

int exportSheetWidth(ExportSheetFace face, ExportFormat format)
{
    if (face != ExportSheetFace::form) {
        return 340;
    }
    return format == ExportFormat::gif ? 460 : 760;
}

QPoint exportSheetPosition(const QRect& window, QSize sheet, int below)
{
    // In a window at x 100 and 1000 wide, a 760 wide sheet gets 100 + 240 / 2 = 220. At 600 wide
    // the half difference is -80, which max() raises to 0, so the sheet starts at 100 and not left
    // of the window.
    return {window.x() + std::max((window.width() - sheet.width()) / 2, 0), window.y() + below};
}

bool exportSheetDismissable(ExportSheetFace face) { return face != ExportSheetFace::progress; }

ExportSheetProject ExportSheetProject::of(const EditorViewModel& viewModel)
{
    const LoadedProject& opened = viewModel.project();
    ExportSheetProject project;
    project.slices = viewModel.effectiveSegments();
    project.pauses = opened.pauseTimeline();
    project.videoSize = QSizeF(opened.videoSize.width, opened.videoSize.height);
    project.sourceBitrate = opened.sourceVideoBitrate;
    const Size aspect = viewModel.aspectDimensions();
    // A canvas without a height would divide by zero, so it counts as 16:9.
    project.aspectRatio = aspect.height > 0 ? aspect.width / aspect.height : 16.0 / 9.0;
    // System audio counts whenever it was recorded, the microphone only while the edits leave it
    // unmuted. A muted microphone alone therefore gives a silent export in the estimates.
    project.hasAudio =
        opened.hasSystemAudio || (opened.hasMicrophoneRecording && !viewModel.document().value().isMicrophoneMuted);
    project.maxZoomLevel = viewModel.maxZoomLevel();
    return project;
}

ExportEstimateInput exportEstimateInput(const ExportSettings& settings, const ExportSheetProject& project)
{
    const int fps = framesPerSecond(settings.frameRateInEffect());
    const ExportTimelineCalculator timeline(project.slices, project.pauses, fps);
    ExportEstimateInput input;
    // Counting output frames makes the estimate follow the slices and pauses: 450 frames at 30 FPS
    // are 15 seconds. The cast keeps the fraction, so 460 frames give 15.33 and not 15.
    input.duration = static_cast<double>(timeline.totalFrames) / fps;
    input.sourceSize = project.videoSize;
    input.sourceBitrate = project.sourceBitrate;
    input.aspectRatio = project.aspectRatio;
    input.hasAudio = project.hasAudio;
    input.maxZoomLevel = project.maxZoomLevel;
    return input;
}

namespace exportSheetText {

std::string frameRate(ExportFrameRate rate) { return std::to_string(framesPerSecond(rate)) + " FPS"; }

std::string pixelSize(const ExportSettings& settings, double aspectRatio, QSizeF sourceSize)
{
    const QSize size = settings.outputDimensions(aspectRatio, sourceSize);
    return std::to_string(size.width()) + "px \u00D7 " + std::to_string(size.height()) + "px";
}

std::string qualityDescription(MP4Quality quality)
{
    switch (quality) {
    case MP4Quality::studio:
        return "Highest quality. Best for archival or further editing.";
    case MP4Quality::socialMedia:
        return "Good for sharing on social media, etc. Compression is noticeable when taking a good look. Keep in "
               "mind that social media servers might further compress the video.";
    case MP4Quality::web:
        return "Optimized for web. Good balance of quality and file size.";
    case MP4Quality::webLow:
        // The lowest quality leaves the switch for the return below, so every path returns a text.
        break;
    }
    return "Smallest file size. Visible compression artifacts.";
}

std::string byteCount(std::int64_t bytes)
{
    char text[64];
    const double value = static_cast<double>(bytes);
    // Gigabytes from the point where megabytes would round to a thousand.
    if (value >= 999.95e6) {
        std::snprintf(text, sizeof text, "%.2f GB", value / 1e9);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
    }
    return text;
}

std::string estimatedTime(const ExportSettings& settings, const ExportEstimateInput& input)
{
    return "Estimated export time \u2014 about " +
           ExportSettings::formatDuration(settings.estimatedExportTime(input).seconds);
}

std::string estimatedSize(const ExportSettings& settings, const ExportEstimateInput& input)
{
    const std::string typical = "Estimated output size \u2014 about " + byteCount(settings.typicalFileSize(input));
    // Without a maximum the text promises no upper limit and only says that the file may grow.
    if (const std::optional<std::int64_t> maximum = settings.maximumFileSize(input)) {
        return typical + ", up to " + byteCount(*maximum) + " if the video is very busy";
    }
    return typical + ", more if the video is very busy";
}

bool showsLongGIFWarning(const ExportSettings& settings, const ExportEstimateInput& input)
{
    return settings.format == ExportFormat::gif && input.duration > 60;
}

std::string percent(const ExportPhase& phase)
{
    // The cast cuts instead of rounding, so 0.999 shows 99% and 100% appears only when the
    // fraction is full.
    return std::to_string(static_cast<int>(phase.progressFraction() * 100)) + "%";
}

std::optional<std::string> timeLeft(const ExportProgress& progress)
{
    const std::optional<double> seconds = progress.estimatedTimeRemaining();
    if (!seconds) {
        // No text at all, rather than an empty one, tells the caller to hide the line.
        return std::nullopt;
    }
    return "About " + ExportProgress::formatTimeRemaining(*seconds) + " left";
}

} // namespace exportSheetText

} // namespace tavren
