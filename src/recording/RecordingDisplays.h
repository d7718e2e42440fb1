#pragma once
// The screens as the recording manager needs them: where each lies, its scale factor and
// its current mode, and where a recorded window is now. The application reads them from
// the desktop; tests hand in a layout of their own.

#include "platform/Geometry.h"
#include "platform/ScreenLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavren {

struct DisplayMode {
    int pixelWidth = 0;
    int pixelHeight = 0;
    double width = 0;   // points
    double height = 0;

    bool operator==(const DisplayMode&) const = default;
};

struct RecordingScreen {
    Screen screen;                      // frame in bottom-left global points
    double backingScaleFactor = 1.0;
    std::optional<DisplayMode> mode;    // none when the display reports no current mode

    bool operator==(const RecordingScreen&) const = default;
};

struct RecordingDisplayLayout {
    std::vector<RecordingScreen> screens;   // the primary screen first
    std::uint32_t mainDisplayID = 0;

    // The screens as the screen lookups take them.
    ScreenLayout screenLayout() const;
    // The screen showing the display, if any.
    const RecordingScreen* screenOf(std::uint32_t displayID) const;
    // The display's bounds in top-left global points; an empty rectangle for an unknown display.
    Rect displayBounds(std::uint32_t displayID) const;
    // The primary screen, or none without screens.
    const RecordingScreen* mainScreen() const;
    // The screen holding the largest part of `rect` (top-left global points), if any.
    const RecordingScreen* screenForRect(const Rect& rect) const;
};

class RecordingDisplays {
public:
    virtual ~RecordingDisplays() = default;
    // Main thread.
    virtual RecordingDisplayLayout layout() = 0;
    // The window's bounds now (top-left global points); none when it is gone or cannot be read.
    virtual std::optional<Rect> windowBounds(std::uint32_t windowID) = 0;
};

// The running desktop: Qt's screens with their XRandR outputs, and the X window list.
std::unique_ptr<RecordingDisplays> makeDesktopDisplays();

} // namespace tavren
