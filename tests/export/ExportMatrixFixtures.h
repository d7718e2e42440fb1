#pragma once
// Recordings and projects for exporting zoomed pictures at every size: a screen recording
// whose every frame is one flat colour of its own (support/FlatRecording.h), and a pointer
// log that visits all four corners and the middle of each edge and clicks at the corners,
// with one zoom frame that follows it. A zoomed picture that misses a row or a column at the edge of the recording shows
// there as a stripe of the background or of an earlier frame's colour.

#include "export/ExportProject.h"
#include "rendering/RenderingFixtures.h"
#include "support/FlatRecording.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>

namespace tavren::testing {

struct MatrixRecording {
    const char* name;
    int width;
    int height;
    int frameRate;
};

inline void PrintTo(const MatrixRecording& recording, std::ostream* out)
{
    *out << recording.name;
}

// As the recorder writes a whole display, and an area of an odd size.
inline constexpr MatrixRecording kDisplayRecording{"display", 1920, 1080, 60};
inline constexpr MatrixRecording kAreaRecording{"area", 1097, 731, 60};

// The kept clip (seconds) and the zoom frame inside it: the zoom eases in, follows the
// pointer to every corner and edge and eases out before the clip ends.
inline constexpr double kClipSeconds = 2.0;
inline constexpr double kRecordedSeconds = 2.2;
inline constexpr double kZoomStart = 0.1;
inline constexpr double kZoomEnd = 1.9;

inline const QColor kBackground{0, 0, 0x80};

inline int recordedFrames(const MatrixRecording& recording)
{
    return static_cast<int>(std::lround(kRecordedSeconds * recording.frameRate));
}

// The recording, written into `folder` unless a run made it before (test::flatRecording).
inline std::filesystem::path matrixRecording(const std::filesystem::path& folder, const MatrixRecording& recording)
{
    return test::flatRecording(folder, recording.width, recording.height, recording.frameRate,
                               recordedFrames(recording));
}

// Corners (with a click each) and the middle of every edge, a few frames apart; the pointer
// rests at each place long enough for the zoom's pan to reach it.
struct PointerStop {
    double time;
    double x; // fractions of the recorded area
    double y;
    bool click;
};
inline const std::vector<PointerStop>& pointerStops()
{
    static const std::vector<PointerStop> stops{
        {0.00, 0.5, 0.5, false}, {0.20, 0.0, 0.0, true},  {0.40, 0.5, 0.0, false}, {0.60, 1.0, 0.0, true},
        {0.80, 1.0, 0.5, false}, {1.00, 1.0, 1.0, true},  {1.20, 0.5, 1.0, false}, {1.40, 0.0, 1.0, true},
        {1.60, 0.0, 0.5, false}, {1.80, 0.5, 0.5, false},
    };
    return stops;
}

inline CursorData cornerVisitingLog(const MatrixRecording& recording)
{
    std::vector<CursorEvent> events;
    const double right = recording.width - 1;
    const double bottom = recording.height - 1;
    for (const PointerStop& stop : pointerStops()) {
        const double x = stop.x * right;
        const double y = stop.y * bottom;
        events.push_back(pointerEvent(stop.time, x, y));
        if (stop.click) {
            events.push_back(pointerEvent(stop.time + 0.02, x, y, CursorEventType::leftClickDown));
            events.push_back(pointerEvent(stop.time + 0.06, x, y, CursorEventType::leftClickUp));
        }
    }
    // Points are pixels: a recording at a scale of one.
    return CursorData(CursorData::currentVersion, Date{700000000}, 0, 0, recording.width, recording.height, 1,
                      recording.frameRate, std::move(events));
}

// Nothing drawn over the recording but the recording itself: no pointer, click marks,
// camera, shadow or rounded corners, on a flat background.
inline ExportProject zoomedProject(const std::filesystem::path& screen, const MatrixRecording& recording,
                                   double zoom, double padding)
{
    ExportProject project;
    project.videoURL = screen;
    project.projectURL = screen.parent_path();
    project.videoSize = QSizeF(recording.width, recording.height);
    project.aspectRatio = static_cast<double>(recording.width) / recording.height;
    project.maxZoomLevel = zoom;
    project.cursorData = std::make_shared<const CursorData>(cornerVisitingLog(recording));
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.cursorSettings.isVisible = false;
        edits.cursorSettings.clickEffect = ClickEffectStyle::none;
        edits.cameraSettings.isHidden = true;
        edits.backgroundSettings.backgroundType = BackgroundType::color;
        edits.backgroundSettings.solidColor = kBackground.name().toStdString();
        edits.backgroundSettings.padding = padding;
        edits.backgroundSettings.cornerRadius = 0;
        edits.backgroundSettings.shadow.intensity = 0;
        edits.zoomSettings.isEnabled = true;
        edits.zoomKeyframes = {zoomFrame(kZoomStart, kZoomEnd, zoom)};
    });
    project.slices = {slice(0, kClipSeconds)};
    return project;
}

// The whole pixels inside `videoRect`, `inset` pixels further in, as test::edgeStripe checks them.
inline std::string edgeStripe(const QImage& frame, const QRectF& videoRect, int inset, int tolerance)
{
    const int left = static_cast<int>(std::ceil(videoRect.left() - 1e-6)) + inset;
    const int top = static_cast<int>(std::ceil(videoRect.top() - 1e-6)) + inset;
    const int right = static_cast<int>(std::floor(videoRect.right() + 1e-6)) - 1 - inset;
    const int bottom = static_cast<int>(std::floor(videoRect.bottom() + 1e-6)) - 1 - inset;
    return test::edgeStripe(frame, QRect(QPoint(left, top), QPoint(right, bottom)), tolerance);
}

} // namespace tavren::testing
