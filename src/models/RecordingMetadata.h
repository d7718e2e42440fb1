#pragma once
// The description of one recording (metadata.json): what was captured, at which size
// and frame rate, when it started, how long it ran, which inputs were on and when it was
// paused.

#include "models/PausePeriod.h"
#include "platform/Date.h"
#include "platform/EnumText.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavren {

enum class CaptureMode { display, window, area };

template <>
struct EnumCases<CaptureMode> {
    using C = EnumCase<CaptureMode>;
    static constexpr std::array cases{
        C{CaptureMode::display, "display"},
        C{CaptureMode::window, "window"},
        C{CaptureMode::area, "area"},
    };
};

struct RecordingMetadata {
    static constexpr std::string_view fileName = "metadata.json";
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    Date recordingStartTime; // stored to the whole second
    double duration = 0;     // recording time, paused spans included
    std::int64_t width = 0;  // of the captured picture as configured
    std::int64_t height = 0;
    std::int64_t frameRate = 60;
    CaptureMode captureMode = CaptureMode::display;
    std::optional<std::uint32_t> displayID; // display and area recordings
    std::optional<std::uint32_t> windowID;  // window recordings
    std::optional<std::string> windowTitle;
    std::optional<std::string> appName;
    std::optional<std::string> appBundleID;
    std::optional<double> areaX; // area recordings
    std::optional<double> areaY;
    std::optional<double> areaWidth;
    std::optional<double> areaHeight;
    bool microphoneEnabled = false;
    bool cameraEnabled = false;
    bool systemAudioEnabled = false;
    std::vector<PausePeriod> pausePeriods; // in the order they ended

    // Whole-document readers: any breach of the format throws FormatError.
    static RecordingMetadata fromJson(const Json& document);
    static RecordingMetadata parse(std::string_view text);
    // Also throws FileError when the file cannot be read.
    static RecordingMetadata read(const std::filesystem::path& file);

    Json toJson() const;
    // One plain write; a non-finite number throws FormatError before any file is touched.
    void write(const std::filesystem::path& file) const;

    bool operator==(const RecordingMetadata&) const = default;
};

} // namespace tavren
