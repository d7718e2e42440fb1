#pragma once
// What opening a project folder found: where it is, the screen recording's facts, which
// optional recordings and logs it holds, and why it could not be opened. The editor fills
// it while the folder loads and shows it in one step when loading ends; afterwards only a
// player that fails changes it (loadError). Views read it and never write it.
//
// The logs are shared, never copied: every reader (the preview, an export, an undo step
// that outlives the editor) holds the same events.

#include "models/CursorData.h"
#include "models/KeyboardData.h"
#include "models/PauseTimeline.h"
#include "models/RecordingMetadata.h"
#include "platform/Geometry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tavren {

struct LoadedProject {
    // Loading ended with the screen recording playable and the edit document applied.
    bool isLoaded = false;
    std::optional<std::filesystem::path> projectURL;
    std::optional<std::filesystem::path> videoURL;
    std::shared_ptr<const CursorData> cursorData;
    std::optional<RecordingMetadata> metadata;
    // Why the project cannot be shown; none while it loads or once it shows.
    std::optional<std::string> loadError;
    // The screen recording's length, paused spans included.
    double duration = 0;
    // The screen recording's shown size, in pixels.
    Size videoSize;
    double sourceVideoBitrate = 0;
    bool hasSystemAudio = false;
    // Of the display the pointer log was recorded on.
    double displayScaleFactor = 1.0;
    bool hasCameraRecording = false;
    bool hasMicrophoneRecording = false;
    std::optional<std::filesystem::path> microphoneAudioURL;
    std::shared_ptr<const KeyboardData> keyboardData;
    // The shortcut log holds at least one event.
    bool hasKeyboardData = false;

    // The recording's paused spans, in time order.
    PauseTimeline pauseTimeline() const;
    // The recording's length without its paused spans.
    double sourceDuration() const;
    // Frames a second the recording was made at; 60 when the metadata does not say.
    double frameRate() const;
};

} // namespace tavren
