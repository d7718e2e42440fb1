#pragma once
// What the export sheet shows, worked out without a widget: the face and width for the
// export's phase, where it hangs on the editor window, every text of the four faces, the pixel line under the size picker, the
// estimates and the long-GIF warning. The sheet widget paints exactly this.

#include "export/ExportPhase.h"
#include "export/ExportSettings.h"
#include "models/PauseTimeline.h"
#include "models/VideoSegment.h"

#include <QRect>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

class EditorViewModel;
class ExportProgress;

enum class ExportSheetFace { form, progress, completion, failure };

// The form while idle or after a cancel, the progress face while an export works, and the
// completion or failure face once it ended.
ExportSheetFace exportSheetFace(const ExportPhase& phase);
// 760 points for the MP4 form with its quality column, 460 for the GIF form, which has
// none, and 340 for the other faces.
int exportSheetWidth(ExportSheetFace face, ExportFormat format);
// The sheet hangs from the top of the editor window's inside, `below` points down (under
// its toolbar), centred across it; a window narrower than the sheet has it at its left edge.
QPoint exportSheetPosition(const QRect& window, QSize sheet, int below);
// Escape and closing the window dismiss the sheet on every face but the progress face,
// whose Cancel is the only way out (it cancels the export first).
bool exportSheetDismissable(ExportSheetFace face);

// What the sheet reads of the open project for its estimates and its pixel line.
struct ExportSheetProject {
    std::vector<VideoSegment> slices; // as they play, or one over the whole recording
    PauseTimeline pauses;
    QSizeF videoSize{0, 0};
    double sourceBitrate = 0;
    double aspectRatio = 16.0 / 9.0;
    bool hasAudio = false;
    double maxZoomLevel = 1;

    static ExportSheetProject of(const EditorViewModel& viewModel);
};

// The estimates' input for `settings`: the output duration is the output timeline's frames
// at the frame rate in effect.
ExportEstimateInput exportEstimateInput(const ExportSettings& settings, const ExportSheetProject& project);

namespace exportSheetText {

// "30 FPS".
std::string frameRate(ExportFrameRate rate);
// "1920px × 1080px": the output size for the canvas's proportions and the source size.
std::string pixelSize(const ExportSettings& settings, double aspectRatio, QSizeF sourceSize);
std::string qualityDescription(MP4Quality quality);
inline constexpr const char* qualityNote = "Quality setting does not impact export speed.";

// Bytes in megabytes or gigabytes of 1,000,000 and 1,000,000,000 bytes: "34.9 MB", "1.25 GB".
std::string byteCount(std::int64_t bytes);
// "Estimated export time — about 43 seconds".
std::string estimatedTime(const ExportSettings& settings, const ExportEstimateInput& input);
// "Estimated output size — about …, up to … if the video is very busy" (MP4) or
// "…, more if the video is very busy" (GIF).
std::string estimatedSize(const ExportSettings& settings, const ExportEstimateInput& input);
// Only a GIF longer than a minute warns; exactly 60 seconds does not.
bool showsLongGIFWarning(const ExportSettings& settings, const ExportEstimateInput& input);
inline constexpr const char* longGIFWarning =
    "GIFs over a minute can use many gigabytes of memory while exporting. A shorter clip or MP4 is safer.";

inline constexpr const char* exporting = "Exporting...";
// The phase's fraction as a whole percentage, the fraction dropped: "42%".
std::string percent(const ExportPhase& phase);
// "About 1:30 left"; none while the progress has no estimate.
std::optional<std::string> timeLeft(const ExportProgress& progress);
inline constexpr const char* completed = "Export Complete";
inline constexpr const char* failed = "Export Failed";
inline constexpr const char* showInFolder = "Show in Folder";
inline constexpr const char* done = "Done";
inline constexpr const char* tryAgain = "Try Again";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* exportButton = "Export";

} // namespace exportSheetText

} // namespace tavren
